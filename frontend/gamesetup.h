// The game's position record and the new-game initialisation sequence.
#pragma once

#include "board/movegen.h"
#include "positionrecord.h"

extern Position pos;          // the game's record, which the front ends hand to the search
extern MoveLists gameLists;   // the list blocks of the front ends' own move generation

// Reads the configuration, draws the keys, builds every table, sets up the start position and the
// transposition table, and resets the game's loop settings.
void InitAll();
// InitAll as a fresh process runs it: the evaluation, the configured values and the game rules' state go back
// to their process-start values first, so that nothing of earlier games carries over.
void InitFreshGame();
