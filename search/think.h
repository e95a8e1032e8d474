// The root search: iterative deepening, thinking output and statistics.
#pragma once

#include "alphabeta.h"

extern int analyzeMateFound;

// Searches the current position to the depth limit; fills resultMove (from 0: no move) and score.
void Think(int depth, Move* resultMove, int16_t* score);
// Prints the display texts of a variation.
void PrintVariation(const PathMove* record);
