// Move ordering: one comparison on demand, heap sift-downs built on it, and the history table.
#include "search/ordering.h"

#include <cstring>

uint16_t history[2][SquareCount][SquareCount];

// CompareMoves with the last destination and the mover's history rows read once by the caller: the
// sift-downs store moves, whose byte fields may alias the position, so fields read inside the loop would
// be reloaded at every comparison.
static inline int Compare(const Move& a, const Move& b, Square last, const uint16_t (*rows)[SquareCount]) {
    const bool aRecaptures = a.to == last;
    const bool bRecaptures = b.to == last;
    // 1. Two recaptures are not compared by promotion or victim.
    if (!(aRecaptures && bRecaptures)) {
        // 2. A recapture beats any other move.
        if (aRecaptures != bRecaptures) return aRecaptures ? -1 : 1;
        // 3. The higher promotion piece, then the more valuable victim.
        if (a.promotion != b.promotion) return a.promotion > b.promotion ? -1 : 1;
        if (a.captured != b.captured) return a.captured > b.captured ? -1 : 1;
    }
    // 4. The less valuable moving piece.
    const Piece aMover = pos.board[a.from];
    const Piece bMover = pos.board[b.from];
    if (aMover != bMover) return aMover < bMover ? -1 : 1;
    // 5. The higher history counter.
    const uint16_t aHistory = rows[a.from][a.to];
    const uint16_t bHistory = rows[b.from][b.to];
    if (aHistory != bHistory) return aHistory > bHistory ? -1 : 1;
    // 6. Equal.
    return 0;
}

// -1 when a is better than b, +1 when b is better, 0 when no rule separates them.
int CompareMoves(const Move& a, const Move& b) { return Compare(a, b, pos.lastToSquare, history[pos.sideToMove]); }

// Restores heap order below start within 0..last, a child rising while Compare gives it rises (-1: the
// better move, +1: the worse one); a tie never moves a move.
template <int rises>
static inline void SiftDown(Move* list, int start, int last) {
    const Square lastTo = pos.lastToSquare;
    const uint16_t(*rows)[SquareCount] = history[pos.sideToMove];
    const Move x = list[start];
    int i = start;
    for (;;) {
        int c = 2 * i + 1;
        if (c > last) break;
        if (c < last && Compare(list[c + 1], list[c], lastTo, rows) == rises) c++;
        if (Compare(list[c], x, lastTo, rows) != rises) break;
        list[i] = list[c];
        i = c;
    }
    list[i] = x;
}

// Restores heap order below start within 0..last, the better move rising; a tie never moves a move.
void SiftDownBest(Move* list, int start, int last) { SiftDown<-1>(list, start, last); }

// Restores heap order below start within 0..last, the worse move rising.
void SiftDownWorst(Move* list, int start, int last) { SiftDown<1>(list, start, last); }

// Heap sort of list[0..count-1], best move first; count at least 1.
void SortMoves(Move* list, int count) {
    // 1. Build a worst-at-top heap; the root is sifted by the first pass of step 2.
    for (int k = count / 2 - 1; k >= 1; k--) SiftDownWorst(list, k, count - 1);
    // 2. Move the worst remaining move to the end of the unsorted part, one at a time.
    for (int e = count - 1; e >= 1; e--) {
        SiftDownWorst(list, 0, e);
        const Move worst = list[0];
        list[0] = list[e];
        list[e] = worst;
    }
}

// Clears both colours' history counters.
void ClearHistory() { memset(history, 0, sizeof(history)); }
