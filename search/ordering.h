// Move ordering: the comparison, heap sift-downs, the root sort and the history table.
#pragma once

#include "position.h"

extern uint16_t history[2][SquareCount][SquareCount];   // [colour to move][from][to]

// -1 when a is better than b, +1 when b is better, 0 when neither.
int CompareMoves(const Move& a, const Move& b);
// Restores heap order below start within 0..last, the better move rising.
void SiftDownBest(Move* list, int start, int last);
// The same with the worse move rising.
void SiftDownWorst(Move* list, int start, int last);
// Sorts list[0..count-1] best first; count at least 1.
void SortMoves(Move* list, int count);
// Clears both colours' history counters.
void ClearHistory();
