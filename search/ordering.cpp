// Move ordering: one comparison on demand, heap sift-downs built on it, and the history table.
#include "search/ordering.h"

#include <cstring>

// CompareMoves with the last destination and the mover's history rows read once by the caller: the
// sift-downs store moves, whose byte fields may alias the position, so fields read inside the loop would
// be reloaded at every comparison.
static inline int Compare(SearchWorker& w, const Move& a, const Move& b, Square last,
                          const uint16_t (*rows)[SquareCount]) {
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
    const Piece aMover = w.pos.board[a.from];
    const Piece bMover = w.pos.board[b.from];
    if (aMover != bMover) return aMover < bMover ? -1 : 1;
    // 5. The higher history counter.
    const uint16_t aHistory = rows[a.from][a.to];
    const uint16_t bHistory = rows[b.from][b.to];
    if (aHistory != bHistory) return aHistory > bHistory ? -1 : 1;
    // 6. Equal.
    return 0;
}

// -1 when a is better than b, +1 when b is better, 0 when no rule separates them.
int CompareMoves(SearchWorker& w, const Move& a, const Move& b) {
    return Compare(w, a, b, w.pos.lastToSquare, w.history[w.pos.sideToMove]);
}

// Restores heap order below start within 0..last, a child rising while Compare gives it rises (-1: the
// better move, +1: the worse one); a tie never moves a move.
template <int rises>
static inline void SiftDown(SearchWorker& w, Move* list, int start, int last) {
    const Square lastTo = w.pos.lastToSquare;
    const uint16_t(*rows)[SquareCount] = w.history[w.pos.sideToMove];
    const Move x = list[start];
    int i = start;
    for (;;) {
        int c = 2 * i + 1;
        if (c > last) break;
        if (c < last && Compare(w, list[c + 1], list[c], lastTo, rows) == rises) c++;
        if (Compare(w, list[c], x, lastTo, rows) != rises) break;
        list[i] = list[c];
        i = c;
    }
    list[i] = x;
}

// Restores heap order below start within 0..last, the better move rising; a tie never moves a move.
void SiftDownBest(SearchWorker& w, Move* list, int start, int last) { SiftDown<-1>(w, list, start, last); }

// Restores heap order below start within 0..last, the worse move rising.
void SiftDownWorst(SearchWorker& w, Move* list, int start, int last) { SiftDown<1>(w, list, start, last); }

// Heap sort of list[0..count-1], best move first; count at least 1.
void SortMoves(SearchWorker& w, Move* list, int count) {
    // 1. Build a worst-at-top heap; the root is sifted by the first pass of step 2.
    for (int k = count / 2 - 1; k >= 1; k--) SiftDownWorst(w, list, k, count - 1);
    // 2. Move the worst remaining move to the end of the unsorted part, one at a time.
    for (int e = count - 1; e >= 1; e--) {
        SiftDownWorst(w, list, 0, e);
        const Move worst = list[0];
        list[0] = list[e];
        list[e] = worst;
    }
}

// Rules 1 to 4 of CompareMoves as one number, lastTo being the last destination, higher for the better move:
// a recapture sets bit 24 and keeps only the mover (rule 1 skips promotion and victim between two
// recaptures); other moves hold promotion, victim and mover in falling weight. The mover's code is
// inverted, the lesser piece being better.
static inline uint32_t KeyOf(SearchWorker& w, const Move& m, Square lastTo) {
    const uint32_t mover = 255u - w.pos.board[m.from];
    if (m.to == lastTo) return (1u << 24) | mover;
    return (static_cast<uint32_t>(m.promotion) << 16) | (static_cast<uint32_t>(m.captured) << 8) | mover;
}

uint32_t OrderingKey(SearchWorker& w, const Move& m) { return KeyOf(w, m, w.pos.lastToSquare); }

// A heap entry's full rank, rule 5's live history counter in the low 16 bits: a > b exactly when
// CompareMoves ranks a before b.
static inline uint64_t RankOf(const OrderedMove& e, const uint16_t* rows) {
    return (static_cast<uint64_t>(e.key) << 16) | rows[e.historyIndex];
}

// The history rows of the side to move as one flat array indexed by from * SquareCount + to.
static inline const uint16_t* HistoryRows(SearchWorker& w) { return &w.history[w.pos.sideToMove][0][0]; }

// SiftDown<-1> over heap entries: the better child rises, the left one on a tie; a tie never moves an entry.
static inline void SiftDownOrdered(OrderedMove* heap, int start, int last, const uint16_t* rows) {
    const OrderedMove x = heap[start];
    const uint64_t xRank = RankOf(x, rows);
    int i = start;
    for (;;) {
        int c = 2 * i + 1;
        if (c > last) break;
        uint64_t cRank = RankOf(heap[c], rows);
        if (c < last) {
            const uint64_t rightRank = RankOf(heap[c + 1], rows);
            if (rightRank > cRank) {
                c++;
                cRank = rightRank;
            }
        }
        if (cRank <= xRank) break;
        heap[i] = heap[c];
        i = c;
    }
    heap[i] = x;
}

// True when heap place a comes before heap place b (a != b) in preorder: a node, then its left subtree, then
// its right one. With both places taken to the deeper one's level (1-based numbering, a node's leftmost
// descendant there), the earlier is the one further left, or the ancestor.
static inline bool PreorderBefore(int a, int b) {
    const uint32_t na = static_cast<uint32_t>(a) + 1u;
    const uint32_t nb = static_cast<uint32_t>(b) + 1u;
    const int levelA = 31 - __builtin_clz(na);
    const int levelB = 31 - __builtin_clz(nb);
    if (levelA <= levelB) return (na << (levelB - levelA)) <= nb;
    return na < (nb << (levelA - levelB));
}

// The heap's first extraction is the highest rank, and among equal ranks the first in preorder: a node's
// sift keeps it on a tie with its children and a left child rises on a tie with the right one, so every
// subtree's top is its first best entry in preorder.
int FillMoveHeap(SearchWorker& w, OrderedMove* heap, const Move* list, int count) {
    const Square lastTo = w.pos.lastToSquare;
    const uint16_t* rows = HistoryRows(w);
    int best = 0;
    uint64_t bestRank = 0;
    for (int k = 0; k < count; k++) {
        const Move& m = list[k];
        OrderedMove& e = heap[k];
        e.key = KeyOf(w, m, lastTo);
        e.historyIndex = static_cast<uint16_t>(m.from * SquareCount + m.to);
        e.index = static_cast<uint8_t>(k);
        e.unused = 0;
        const uint64_t rank = RankOf(e, rows);
        if (k == 0 || rank > bestRank || (rank == bestRank && PreorderBefore(k, best))) {
            best = k;
            bestRank = rank;
        }
    }
    return best;
}

void OrderMoveHeap(SearchWorker& w, OrderedMove* heap, int count) {
    const uint16_t* rows = HistoryRows(w);
    for (int k = count / 2 - 1; k >= 1; k--) SiftDownOrdered(heap, k, count - 1, rows);
}

void BuildMoveHeap(SearchWorker& w, OrderedMove* heap, const Move* list, int count) {
    FillMoveHeap(w, heap, list, count);
    OrderMoveHeap(w, heap, count);
}

// Sifts the root within 0..last and returns the list index of the best move.
int NextBestMove(SearchWorker& w, OrderedMove* heap, int last) {
    if (last > 0) SiftDownOrdered(heap, 0, last, HistoryRows(w));
    return heap[0].index;
}

// The best of heap[last] and the root's children within 0..last-1: the next extraction's likely move.
int LikelyNextMove(SearchWorker& w, const OrderedMove* heap, int last) {
    if (last == 0) return -1;
    const uint16_t* rows = HistoryRows(w);
    int best = last;
    uint64_t bestRank = RankOf(heap[last], rows);
    for (int c = 1; c <= 2 && c < last; c++) {
        const uint64_t rank = RankOf(heap[c], rows);
        if (rank > bestRank) {
            best = c;
            bestRank = rank;
        }
    }
    return heap[best].index;
}

// Clears both colours' history counters.
void ClearHistory(SearchWorker& w) { memset(w.history, 0, sizeof(w.history)); }
