// Making and unmaking moves with incremental key, sums and per-ply state.
#pragma once

#include "board/position.h"

// Plays a legal move of the side to move.
void MakeMove(Position& pos, const Move& m);

// Takes back playedMoves[ply - 1]; requires ply > 0.
void UnmakeMove(Position& pos);
