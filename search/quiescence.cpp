// Capture search: stand pat on the static score, then captures (or every evasion in check) in heap order.
#include "search/quiescence.h"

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
    ComputeCheckAndPins();
    const bool hasMove = SideHasLegalMove();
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
    int eval = StaticEval();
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

int16_t Quiescence(int alpha, int beta, PathMove** slot, int ttDepth, int ttValueIn, int ttFlag, uint32_t ttNodes) {
    // Stack guard: near the end of the per-ply stacks the node is scored statically (unreachable in practice).
    if (pos.ply >= PlyStackSize - StackGuardMargin) {
        leafNodes++;
        nodes++;
        ReleasePath(*slot);
        *slot = nullptr;
        return StaticEval();
    }

    // 1. and 2. Stand pat.
    const int standPat = StandPat(ttDepth, ttValueIn, ttFlag, ttNodes);
    if (standPat >= beta || (searchNodeCap != 0 && nodes >= searchNodeCap)) {
        leafNodes++;
        nodes++;
        ReleasePath(*slot);
        *slot = nullptr;
        return static_cast<int16_t>(standPat);
    }

    // 3. Captures, or every evasion in check.
    if (standPat > alpha) alpha = standPat;
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateCaptures(&list, &count);
    if (count == 0) {
        leafNodes++;
        nodes++;
        ReleasePath(*slot);
        *slot = nullptr;
        return static_cast<int16_t>(standPat);
    }

    // 4.
    interiorNodes++;
    quiesNodes++;
    nodes++;
    int best = standPat;

    // 5. Refutation move of the previous iteration, its text left as it is.
    bool hasRef = false;
    Move refMove = Move{0, 0, 0, 0, 0};
    if (ref && *slot != nullptr) {
        PathMove* record = *slot;
        refMove = record->move;
        hasRef = true;
        MakeSearchMove(refMove);
        const int v = -Quiescence(-beta, -alpha, &record->next, -2, 0, 0, 0);
        UnmakeMove();
        if (v > standPat) {
            best = v;
            if (v >= beta) {
                ReleaseMoveList(list);
                return static_cast<int16_t>(v);
            }
            if (v > alpha) alpha = v;
        } else {
            ReleasePath(record);
            *slot = nullptr;
        }
    } else {
        ReleasePath(*slot);
        *slot = nullptr;
    }

    // 6. Heap; the top is left to the first extraction.
    for (int k = count / 2 - 1; k >= 1; k--) SiftDownBest(list, k, count - 1);

    // 7. Lazy extraction, every child with the full window.
    for (int w = count - 1; w >= 0; w--) {
        if (w > 0) SiftDownBest(list, 0, w);
        const Move m = list[0];
        if (!(hasRef && MoveEquals(m, refMove))) {
            MakeSearchMove(m);
            PathMove* child = nullptr;
            const int v = -Quiescence(-beta, -alpha, &child, -2, 0, 0, 0);
            UnmakeMove();
            if (v > best) {
                best = v;
                char text[8];
                FormatMove(m, text);
                ReleasePath(*slot);
                *slot = NewPathMove(text, m);
                (*slot)->next = child;
                if (v >= beta) break;
                if (v > alpha) alpha = v;
            } else {
                ReleasePath(child);
            }
        }
        if (w > 0) list[0] = list[w];
    }

    // 8.
    ReleaseMoveList(list);
    return static_cast<int16_t>(best);
}
