// The new-game initialisation sequence.
#pragma once

// Reads the configuration, draws the keys, builds every table, sets up the start position and the
// transposition table, and resets the game's loop settings.
void InitAll();
// InitAll as a fresh process runs it: the evaluation, the configured values and the game rules' state go back
// to their process-start values first, so that nothing of earlier games carries over.
void InitFreshGame();
