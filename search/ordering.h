// Move ordering: the comparison, heap sift-downs, the root sort and the history table.
#pragma once

#include "search/worker.h"

// -1 when a is better than b, +1 when b is better, 0 when neither.
int CompareMoves(SearchWorker& w, const Move& a, const Move& b);
// Restores heap order below start within 0..last, the better move rising.
void SiftDownBest(SearchWorker& w, Move* list, int start, int last);
// The same with the worse move rising.
void SiftDownWorst(SearchWorker& w, Move* list, int start, int last);
// Sorts list[0..count-1] best first; count at least 1.
void SortMoves(SearchWorker& w, Move* list, int count);
// One entry of a node's move heap: the move's fixed ordering key, the index of its history counter in the
// mover's rows, and its place in the generated list.
struct OrderedMove {
    uint32_t key;            // OrderingKey of the move
    uint16_t historyIndex;   // from * SquareCount + to
    uint8_t index;           // place in the move list
    uint8_t unused;
};
static_assert(sizeof(OrderedMove) == 8, "a heap entry is one 8-byte word");
static_assert(SquareCount * SquareCount <= 65536, "history indexes fit 16 bits");

// Rules 1 to 4 of CompareMoves as one number, higher for the better move, equal when those rules tie.
uint32_t OrderingKey(SearchWorker& w, const Move& m);
// Fills heap[0..count-1] from list and orders all of it but the root, which the first NextBestMove sifts.
void BuildMoveHeap(SearchWorker& w, OrderedMove* heap, const Move* list, int count);
// BuildMoveHeap in two steps. The fill returns the list index that the first NextBestMove(heap, count - 1)
// will return once the heap is ordered (with the history counters unchanged meanwhile), so that a node can
// search its first move before ordering; count at least 1.
int FillMoveHeap(SearchWorker& w, OrderedMove* heap, const Move* list, int count);
// Orders heap[0..count-1] but the root, as BuildMoveHeap does after the fill.
void OrderMoveHeap(SearchWorker& w, OrderedMove* heap, int count);
// Sifts the root within 0..last (when last > 0) and returns the list index of the best move; the caller then
// moves heap[last] to the root. The same order and ties as SiftDownBest on the moves themselves.
int NextBestMove(SearchWorker& w, OrderedMove* heap, int last);
// The list index of the move that NextBestMove(heap, last - 1) will likely return once heap[last] has been
// moved to the root (unless a history counter changes meanwhile); -1 when last is 0.
int LikelyNextMove(SearchWorker& w, const OrderedMove* heap, int last);
// Clears both colours' history counters.
void ClearHistory(SearchWorker& w);
