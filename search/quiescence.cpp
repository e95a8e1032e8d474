// Capture search: stand pat on the static score, then captures (or every evasion in check) in heap order.
#include "search/quiescence.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "checks.h"
#include "eval/evaltables.h"
#include "search/ordering.h"
#include "search/strength.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "settings.h"

int16_t StandPat(SearchWorker& w, int ttDepth, int ttValueIn, int ttFlag, uint32_t ttNodes) {
    // 2. and 3. Check and pins, then the legal-move test without generating moves. Neither reads the
    // table, and running them ahead of the probe gives the slots that MakeMove began to load time to arrive.
    ComputeCheckAndPins(w.pos);
    const bool hasMove = SideHasLegalMove(w.pos);
    // 1. Probe unless the caller handed its result over.
    if (ttDepth == -2) {
        if (transpo) {
            TtResult tt;
            TtProbe(w, &tt);
            ttDepth = tt.depth;
            ttValueIn = tt.value;
            ttFlag = tt.flag;
            ttNodes = tt.nodes;
        } else {
            ttDepth = -1;
        }
    }
    // 4. Mate and stalemate.
    if (!hasMove) {
        return w.pos.checkCount != 0 ? static_cast<int16_t>((w.pos.ply - w.startPly) - MateValue) : 0;
    }
    // 5. In check the node cannot stand pat: every evasion is searched.
    if (w.pos.checkCount != 0) return -ScoreInfinite;
    // 6. Static evaluation.
    int eval = StaticEval(w.pos);
    if (w.mateDriveColour >= 0) eval += MateDriveBonus(w.pos, w.mateDriveColour);
    // 7. Refinement by a table entry of any depth.
    if (ttValue && ttDepth != -1) {
        if (keepMethod == KeepBigAll) {
            // Quirk: a depth-0 node whose entry passed the node search's depth test credits it twice.
            w.nodeBase += ttNodes;
            w.nodes += ttNodes;
        }
        if (ttFlag == TtUpperBound) {
            if (ttValueIn < eval) eval = ttValueIn;
        } else if (ttFlag == TtLowerBound) {
            if (ttValueIn > eval) eval = ttValueIn;
        } else if (ttFlag == TtExact) {
            eval = ttValueIn;
        }
    }
    // 8.
    return static_cast<int16_t>(eval);
}

// A leaf of the capture search: counted, its line released; returns value.
static inline int16_t QuiescenceLeaf(SearchWorker& w, PathMove** slot, int value) {
    w.leafNodes++;
    w.nodes++;
    ReleasePath(w.paths, *slot);
    *slot = nullptr;
    return static_cast<int16_t>(value);
}

// The state of one capture-search node while its moves are searched.
struct CaptureNode {
    int alpha;
    int beta;
    int best;
    bool hasRef;   // refMove, the node's best capture of the previous iteration, has been searched
    Move refMove;
};

// The refutation move of the previous iteration, its text left as it is; its line is kept only when it
// beats the stand-pat score. True on a beta cut-off. With no refutation the slot's line is released.
static bool SearchCaptureRefutation(SearchWorker& w, CaptureNode& node, PathMove** slot) {
    if (!ref || *slot == nullptr) {
        ReleasePath(w.paths, *slot);
        *slot = nullptr;
        return false;
    }
    PathMove* record = *slot;
    node.refMove = record->move;
    node.hasRef = true;
    MakeSearchMove(w, node.refMove);
    const int v = -Quiescence(w, -node.beta, -node.alpha, &record->next, -2, 0, 0, 0);
    UnmakeMove(w.pos);
    if (v <= node.best) {
        ReleasePath(w.paths, record);
        *slot = nullptr;
        return false;
    }
    node.best = v;
    if (v >= node.beta) return true;
    if (v > node.alpha) node.alpha = v;
    return false;
}

// Searches capture m with the full window; when it beats the best it heads the slot's line. True on a beta
// cut-off.
static inline bool SearchCapture(SearchWorker& w, CaptureNode& node, const Move& m, PathMove** slot) {
    if (node.hasRef && MoveEquals(m, node.refMove)) return false;
    MakeSearchMove(w, m);
    PathMove* child = nullptr;
    const int v = -Quiescence(w, -node.beta, -node.alpha, &child, -2, 0, 0, 0);
    UnmakeMove(w.pos);
    if (v <= node.best) {
        ReleasePath(w.paths, child);
        return false;
    }
    node.best = v;
    char text[8];
    FormatMove(w.pos, m, text);
    ReleasePath(w.paths, *slot);
    *slot = NewPathMove(w.paths, text, m);
    (*slot)->next = child;
    if (v >= node.beta) return true;
    if (v > node.alpha) node.alpha = v;
    return false;
}

// The captures (or evasions) of list best first, every child with the full window, the refutation passed
// over; an improving move heads the slot's line.
static void SearchCaptureList(SearchWorker& w, CaptureNode& node, Move* list, int count, PathMove** slot) {
    // A heap whose top is left to the first extraction, then lazy extraction. No capture search changes a
    // history counter, so the heap ordered after the first capture is the one ordered before it: the fill
    // names the first capture, and a cut-off spares the ordering.
    OrderedMove heap[256];
    const int first = FillMoveHeap(w, heap, list, count);
    if (SearchCapture(w, node, list[first], slot) || count == 1) return;
    OrderMoveHeap(w, heap, count);
    [[maybe_unused]] const int again = NextBestMove(w, heap, count - 1);
    ASSERT(again == first);
    heap[0] = heap[count - 1];
    for (int top = count - 2; top >= 0; top--) {
        const Move m = list[NextBestMove(w, heap, top)];
        // The next capture's child slot starts loading while this one is searched.
        if (top > 0) TtPrefetchChild(w, list[LikelyNextMove(w, heap, top)]);
        if (SearchCapture(w, node, m, slot)) return;
        heap[0] = heap[top];
    }
}

int16_t Quiescence(SearchWorker& w, int alpha, int beta, PathMove** slot, int ttDepth, int ttValueIn, int ttFlag,
                   uint32_t ttNodes) {
    // Stack guard: near the end of the per-ply stacks the node is scored statically (unreachable in practice).
    if (w.pos.ply >= PlyStackSize - StackGuardMargin) return QuiescenceLeaf(w, slot, StaticEval(w.pos));
    if (w.pos.ply > w.deepestPly) w.deepestPly = w.pos.ply;

    // 1. and 2. Stand pat.
    const int standPat = StandPat(w, ttDepth, ttValueIn, ttFlag, ttNodes);
    if (standPat >= beta || (searchNodeCap != 0 && w.nodes >= searchNodeCap)) return QuiescenceLeaf(w, slot, standPat);

    // 3. Captures, or every evasion in check.
    if (standPat > alpha) alpha = standPat;
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateCaptures(w.pos, w.lists, &list, &count);
    if (count == 0) return QuiescenceLeaf(w, slot, standPat);

    // 4. An interior node of the capture search.
    w.interiorNodes++;
    w.quiesNodes++;
    w.nodes++;

    // 5. to 7. The refutation move, then the list.
    CaptureNode node{alpha, beta, standPat, false, Move{0, 0, 0, 0, 0}};
    if (!SearchCaptureRefutation(w, node, slot)) SearchCaptureList(w, node, list, count, slot);

    // 8.
    ReleaseMoveList(w.lists, list);
    return static_cast<int16_t>(node.best);
}
