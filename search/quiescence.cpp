// Capture search: stand pat on the static score, then captures (or every evasion in check) in heap order.
#include "search/quiescence.h"
#include "frontend/gamesetup.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "eval/evaltables.h"
#include "eval/geometry.h"
#include "search/counters.h"
#include "search/ordering.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "settings.h"

int16_t StandPat(int ttDepth, int ttValueIn, int ttFlag, uint32_t ttNodes) {
    // 2. and 3. Check and pins, then the legal-move test without generating moves. Neither reads the
    // table, and running them ahead of the probe gives the slots that MakeMove began to load time to arrive.
    ComputeCheckAndPins(pos);
    const bool hasMove = SideHasLegalMove(pos);
    // 1. Probe unless the caller handed its result over.
    if (ttDepth == -2) {
        if (transpo) {
            TtResult tt;
            TtProbe(&tt);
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
        return pos.checkCount != 0 ? static_cast<int16_t>((pos.ply - startPly) - MateValue) : 0;
    }
    // 5. In check the node cannot stand pat: every evasion is searched.
    if (pos.checkCount != 0) return -ScoreInfinite;
    // 6. Static evaluation.
    int eval = StaticEval(pos);
    // 7. Refinement by a table entry of any depth.
    if (ttValue && ttDepth != -1) {
        if (keepMethod == KeepBigAll) {
            // Quirk: a depth-0 node whose entry passed the node search's depth test credits it twice.
            nodeBase += ttNodes;
            nodes += ttNodes;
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
static inline int16_t QuiescenceLeaf(PathMove** slot, int value) {
    leafNodes++;
    nodes++;
    ReleasePath(*slot);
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
static bool SearchCaptureRefutation(CaptureNode& node, PathMove** slot) {
    if (!ref || *slot == nullptr) {
        ReleasePath(*slot);
        *slot = nullptr;
        return false;
    }
    PathMove* record = *slot;
    node.refMove = record->move;
    node.hasRef = true;
    MakeSearchMove(node.refMove);
    const int v = -Quiescence(-node.beta, -node.alpha, &record->next, -2, 0, 0, 0);
    UnmakeMove(pos);
    if (v <= node.best) {
        ReleasePath(record);
        *slot = nullptr;
        return false;
    }
    node.best = v;
    if (v >= node.beta) return true;
    if (v > node.alpha) node.alpha = v;
    return false;
}

// The captures (or evasions) of list best first, every child with the full window, the refutation passed
// over; an improving move heads the slot's line.
static void SearchCaptureList(CaptureNode& node, Move* list, int count, PathMove** slot) {
    // A heap whose top is left to the first extraction, then lazy extraction.
    OrderedMove heap[256];
    BuildMoveHeap(heap, list, count);
    for (int w = count - 1; w >= 0; w--) {
        const Move m = list[NextBestMove(heap, w)];
        // The next capture's child slot starts loading while this one is searched.
        if (w > 0) TtPrefetchChild(list[LikelyNextMove(heap, w)]);
        if (!(node.hasRef && MoveEquals(m, node.refMove))) {
            MakeSearchMove(m);
            PathMove* child = nullptr;
            const int v = -Quiescence(-node.beta, -node.alpha, &child, -2, 0, 0, 0);
            UnmakeMove(pos);
            if (v > node.best) {
                node.best = v;
                char text[8];
                FormatMove(pos, m, text);
                ReleasePath(*slot);
                *slot = NewPathMove(text, m);
                (*slot)->next = child;
                if (v >= node.beta) return;
                if (v > node.alpha) node.alpha = v;
            } else {
                ReleasePath(child);
            }
        }
        heap[0] = heap[w];
    }
}

int16_t Quiescence(int alpha, int beta, PathMove** slot, int ttDepth, int ttValueIn, int ttFlag, uint32_t ttNodes) {
    // Stack guard: near the end of the per-ply stacks the node is scored statically (unreachable in practice).
    if (pos.ply >= PlyStackSize - StackGuardMargin) return QuiescenceLeaf(slot, StaticEval(pos));
    if (pos.ply > deepestPly) deepestPly = pos.ply;

    // 1. and 2. Stand pat.
    const int standPat = StandPat(ttDepth, ttValueIn, ttFlag, ttNodes);
    if (standPat >= beta || (searchNodeCap != 0 && nodes >= searchNodeCap)) return QuiescenceLeaf(slot, standPat);

    // 3. Captures, or every evasion in check.
    if (standPat > alpha) alpha = standPat;
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateCaptures(pos, &list, &count);
    if (count == 0) return QuiescenceLeaf(slot, standPat);

    // 4. An interior node of the capture search.
    interiorNodes++;
    quiesNodes++;
    nodes++;

    // 5. to 7. The refutation move, then the list.
    CaptureNode node{alpha, beta, standPat, false, Move{0, 0, 0, 0, 0}};
    if (!SearchCaptureRefutation(node, slot)) SearchCaptureList(node, list, count, slot);

    // 8.
    ReleaseMoveList(list);
    return static_cast<int16_t>(node.best);
}
