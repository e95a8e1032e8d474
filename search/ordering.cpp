// Move ordering.
#include "search/ordering.h"

uint16_t history[2][SquareCount][SquareCount];

int CompareMoves(const Move&, const Move&) { return 0; }
void SiftDownBest(Move*, int, int) {}
void SiftDownWorst(Move*, int, int) {}
void SortMoves(Move*, int) {}
void ClearHistory() {}
