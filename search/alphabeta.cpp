// Node search: negamax alpha-beta with principal-variation windows, table, refutation line and check extension.
#include "search/alphabeta.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "checks.h"
#include "coreoutput.h"
#include "eval/evaltables.h"
#include "gamecontrol.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/report.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "searchinput.h"
#include "settings.h"

int searchStoppedByInput = 0;

// Interior nodes between two looks at the clock and the input (a few milliseconds of search); a UCI
// session looks more often, so that "stop" is answered within a few milliseconds.
static constexpr int InputPollInterval = 1024;
static constexpr int UciInputPollInterval = 128;
void ResetInputPoll(SearchWorker& w) { w.inputPollCountdown = InputPollInterval; }

bool InputStopsSearch() {
    if (searchInputCheck == nullptr || searchInputCheck() != InputVerdict::Stop) return false;
    searchStoppedByInput = 1;
    return true;
}

// Sets the stop signal once the nodes counted since nodeBase reach the search's node limit (all ones: none).
static inline void NodeLimitTest(SearchWorker& w) {
    if (w.nodeLimit != 0xffffffffu && w.nodes - w.nodeBase >= w.nodeLimit) SetStop(w, 1);
}

// True when the position repeats an earlier one since the last irreversible move, or 100 plies have passed.
static inline bool IsDraw(SearchWorker& w) {
    const int ply = w.pos.ply;
    const int irreversible = w.pos.irreversiblePly[ply];
    if (ply - irreversible >= 100) return true;
    const HashKey key = w.pos.hashKeyHistory[ply];
    for (int i = ply - 2; i >= irreversible; i -= 2) {
        if (KeyEquals(w.pos.hashKeyHistory[i], key)) return true;
    }
    return false;
}

// Replaces the slot's line by a one-record line holding move.
static void SetOneRecordLine(SearchWorker& w, PathMove** slot, const Move& move) {
    char text[8];
    FormatMove(w.pos, move, text);
    ReleasePath(w.paths, *slot);
    *slot = NewPathMove(w.paths, text, move);
}

// Probes the table for the current position; a stored move that does not fit the board is reported and the
// entry treated as a miss.
static TtResult ProbeNode(SearchWorker& w, bool tracing) {
    TtResult tt = TtResult{-1, 0, 0, 0, Move{0, 0, 0, 0, 0}};
    if (!transpo) return tt;
    TtProbe(w, &tt);
    if (tt.depth == -1) return tt;
    char text[8];
    if (tracing) {
        FormatMove(w.pos, tt.move, text);
        CorePrintf("From table: %s (val:%d, depth:%d, flag:%d)\n", text, tt.value, tt.depth, tt.flag);
    }
    if (!TableMoveFitsBoard(w.pos, tt.move)) {
        FormatMove(w.pos, tt.move, text);
        // The marks keep the interface from reading these lines as a claim about the opponent's move; a UCI
        // session gets one "info string" line.
        if (!w.silent && game.uciMode) {
            CorePrintf("info string table move %s does not fit the board\n", text);
        } else if (!w.silent) {
            CorePrintf("# Illegal move: %s\n", text);
            CorePrintf("# Error (Illegal move): %s\n", text);
        }
        w.illegalTtMoves++;
        tt.depth = -1;
    }
    return tt;
}

// Applies a table entry deep enough for the node: credits its subtree with KeepBigAll, narrows the window by
// a bound, and returns true when the entry ends the node (an exact value, or a window closed by the bound).
static bool TableEndsNode(SearchWorker& w, const TtResult& tt, int* alpha, int* beta, uint32_t* startCount,
                          bool tracing) {
    if (keepMethod == KeepBigAll) {
        w.nodeBase += tt.nodes;
        w.nodes += tt.nodes;
        *startCount += tt.nodes;
    }
    if (tt.flag == TtExact) {
        if (tracing) CorePrint("TT (valid) cut-off\n");
        return true;
    }
    if (tt.flag == TtLowerBound) {
        if (tt.value > *alpha) *alpha = tt.value;
    } else if (tt.value < *beta) {
        *beta = tt.value;
    }
    if (*alpha < *beta) return false;
    if (tracing) CorePrint("TT cut-off\n");
    return true;
}

// The capture search at the horizon, with this node's probe result; its line gets the '.' mark.
static int16_t HorizonSearch(SearchWorker& w, int alpha, int beta, PathMove** slot, const TtResult& tt) {
    const int16_t value = Quiescence(w, alpha, beta, slot, tt.depth, tt.value, tt.flag, tt.nodes);
    PathMove* record = *slot;
    if (record != nullptr && record->text[0] != '.') {
        memmove(record->text + 1, record->text, 6);
        record->text[0] = '.';
        record->text[7] = '\0';
    }
    return value;
}

// Counts down to the next look at the hard deadline and the input; true when the search must stop there,
// with the stop signal set.
static inline bool PollStopsSearch(SearchWorker& w) {
    if (--w.inputPollCountdown > 0) return false;
    w.inputPollCountdown = game.uciMode ? UciInputPollInterval : InputPollInterval;
    if (w.silent) {
        PublishHelperNodes(w);
        return false;
    }
    if (searchReport != nullptr) searchReport->progress(w);
    if (!HardDeadlineReached() && !InputStopsSearch()) return false;
    SetStop(w, 1);
    return true;
}

// The state of one interior node while its moves are searched.
struct NodeSearch {
    int depth;   // remaining depth, raised by one when the side to move is in check
    int alpha;
    int beta;
    int best;
    Move bestMove;
    bool searchedAny;
    bool hasRef;   // refMove, the node's best move of the previous iteration, has been searched
    Move refMove;
    bool hasTtMove;   // ttMove, the table's move, has been searched
    Move ttMove;
};

// How the search of a node's move (or moves) ended.
enum MoveOutcome { MovesSearched, BetaCutOff, SearchAborted, NoLegalMove };

// The refutation move: the node's best move of the previous iteration, played without a legality check. With
// none, the slot's line is released.
static MoveOutcome SearchRefutation(SearchWorker& w, NodeSearch& node, PathMove** slot) {
    if (!ref || *slot == nullptr) {
        ReleasePath(w.paths, *slot);
        *slot = nullptr;
        return MovesSearched;
    }
    PathMove* record = *slot;
    if (record->text[0] == '.') {
        memmove(record->text, record->text + 1, 6);
        record->text[6] = ' ';
        record->text[7] = '\0';
    }
    node.refMove = record->move;
    node.hasRef = true;
    MakeSearchMove(w, node.refMove);
    node.best = -AlphaBeta(w, node.depth - 1, -node.beta, -node.alpha, &record->next);
    UnmakeMove(w.pos);
    node.bestMove = node.refMove;
    if (StopRequested(w)) return SearchAborted;
    node.searchedAny = true;
    if (node.best >= node.beta) return BetaCutOff;
    if (node.best > node.alpha) node.alpha = node.best;
    return MovesSearched;
}

// Searches one move: the first of the node with the full window into a new line record, every later one
// with a null window and, when it beats the best, again with a window reaching up from its value.
static MoveOutcome SearchNodeMove(SearchWorker& w, NodeSearch& node, const Move& m, PathMove** slot) {
    MakeSearchMove(w, m);
    bool improved = false;
    PathMove* child = nullptr;
    if (!node.searchedAny) {
        ReleasePath(w.paths, *slot);
        *slot = NewPathMove(w.paths, "", m);
        node.best = -AlphaBeta(w, node.depth - 1, -node.beta, -node.alpha, &(*slot)->next);
        improved = true;
        node.searchedAny = true;
    } else {
        const int v = -AlphaBeta(w, node.depth - 1, -node.alpha - 1, -node.alpha, &child);
        if (v > node.best && !StopRequested(w)) {
            ReleasePath(w.paths, (*slot)->next);
            (*slot)->next = child;
            child = nullptr;
            // Quirk: the re-search window reaches up to 16000, not beta.
            if (v < node.beta) node.best = -AlphaBeta(w, node.depth - 1, -ScoreInfinite, -v, &(*slot)->next);
            else node.best = v;
            improved = true;
        }
    }
    UnmakeMove(w.pos);
    ReleasePath(w.paths, child);
    if (StopRequested(w)) return SearchAborted;
    if (!improved) return MovesSearched;
    FormatMove(w.pos, m, (*slot)->text);
    (*slot)->move = m;
    node.bestMove = m;
    if (node.best >= node.beta) return BetaCutOff;
    if (node.best > node.alpha) node.alpha = node.best;
    return MovesSearched;
}

// SearchNodeMove, passing over the refutation and table moves already searched.
static inline MoveOutcome SearchUnlessSearched(SearchWorker& w, NodeSearch& node, const Move& m, PathMove** slot) {
    if ((node.hasRef && MoveEquals(m, node.refMove)) || (node.hasTtMove && MoveEquals(m, node.ttMove)))
        return MovesSearched;
    return SearchNodeMove(w, node, m, slot);
}

// Generates the node's moves and searches them best first, passing over the refutation and table moves
// already searched. Without a legal move the node's value is mate or stalemate (NoLegalMove).
static MoveOutcome SearchGeneratedMoves(SearchWorker& w, NodeSearch& node, PathMove** slot) {
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(w.pos, w.lists, &list, &count);
    if (count == 0) {
        w.leafNodes++;
        w.interiorNodes--;
        const int side = w.pos.sideToMove;
        node.best = IsAttacked(w.pos, w.pos.kingSquare[side], side ^ 1) ? (w.pos.ply - w.startPly) - MateValue : 0;
        return NoLegalMove;
    }
    // Check extension.
    if (w.pos.checkCount != 0) node.depth++;
    // A heap whose top is left to the first extraction, then lazy extraction.
    OrderedMove heap[256];
    MoveOutcome outcome = MovesSearched;
    int top = count - 1;
    if (node.depth <= 1) {
        // Below depth 1 no node changes a history counter, so the heap ordered after the first move is the one
        // ordered before it: the fill names the first move, and a cut-off spares the ordering.
        const int first = FillMoveHeap(w, heap, list, count);
        outcome = SearchUnlessSearched(w, node, list[first], slot);
        if (outcome == MovesSearched && top > 0) {
            OrderMoveHeap(w, heap, count);
            [[maybe_unused]] const int again = NextBestMove(w, heap, top);
            ASSERT(again == first);
            heap[0] = heap[top];
        }
        top--;
    } else {
        BuildMoveHeap(w, heap, list, count);
    }
    for (; top >= 0 && outcome == MovesSearched; top--) {
        const Move m = list[NextBestMove(w, heap, top)];
        // The next move's child slot starts loading while this one is searched.
        if (top > 0) TtPrefetchChild(w, list[LikelyNextMove(w, heap, top)]);
        outcome = SearchUnlessSearched(w, node, m, slot);
        heap[0] = heap[top];
    }
    ReleaseMoveList(w.lists, list);
    return outcome;
}

// History bonus for a quiet best move, then the store; returns the node's value.
static int16_t FinishNode(SearchWorker& w, const NodeSearch& node, int alphaEntry, uint32_t startCount, bool tracing) {
    if (!(node.bestMove.flags & Capture) && node.depth < 16) {
        uint16_t& counter = w.history[w.pos.sideToMove][node.bestMove.from][node.bestMove.to];
        counter = static_cast<uint16_t>(counter + (1u << node.depth));
    }
    int flag;
    if (node.best <= alphaEntry) flag = TtUpperBound;
    else if (node.best >= node.beta) flag = TtLowerBound;
    else flag = TtExact;
    if (transpo) TtStore(w, node.depth, flag, node.best, node.bestMove, w.nodes - startCount);
    if (tracing) {
        char text[8];
        FormatMove(w.pos, node.bestMove, text);
        CorePrintf("To table: %s (val:%d, depth:%d, flag:%d)\n", text, node.best, node.depth, flag);
    }
    return static_cast<int16_t>(node.best);
}

int16_t AlphaBeta(SearchWorker& w, int depth, int alpha, int beta, PathMove** slot) {
    const int alphaEntry = alpha;
    const bool tracing = w.pos.ply - w.startPly <= tracePly && !w.silent;

    // 1. Entry.
    uint32_t startCount = w.nodes;
    if (tracing) {
        PrintPath(w.pos, w.startPly, w.pos.ply - 1);
        CorePrintf("%lu (%ld, %ld), (%x, %x)\n", static_cast<unsigned long>(w.nodes), static_cast<long>(alpha),
                   static_cast<long>(beta), w.pos.hashKeyHistory[w.pos.ply].low, w.pos.hashKeyHistory[w.pos.ply].high);
    }

    // 2. Draw by repetition or the 100-ply rule: the slot and the table stay untouched.
    if (IsDraw(w)) {
        w.leafNodes++;
        w.nodes = startCount + 1;
        NodeLimitTest(w);
        return 0;
    }

    // Stack guard: near the end of the per-ply stacks the node is scored statically (unreachable in practice).
    if (w.pos.ply >= PlyStackSize - StackGuardMargin) {
        w.leafNodes++;
        w.nodes = startCount + 1;
        return StaticEval(w.pos);
    }

    // 3. and 4. Table probe; an entry deep enough may end the node or narrow its window.
    const TtResult tt = ProbeNode(w, tracing);
    if (ttValue && tt.depth != -1 && depth <= tt.depth && TableEndsNode(w, tt, &alpha, &beta, &startCount, tracing)) {
        w.leafNodes++;
        w.nodes = startCount + 1;
        NodeLimitTest(w);
        SetOneRecordLine(w, slot, tt.move);
        return tt.value;
    }

    // 5. Horizon.
    if (depth <= 0) return HorizonSearch(w, alpha, beta, slot, tt);

    // 6. Interior node; the node limit, a stop, and (at intervals) the hard deadline or a line the front end
    // must handle end it.
    w.interiorNodes++;
    w.nodes = startCount + 1;
    NodeLimitTest(w);
    if (StopRequested(w) || PollStopsSearch(w)) return -ScoreInfinite;

    // 7. to 11. The refutation move, the table move, then the generated moves.
    NodeSearch node{
        depth, alpha, beta, 0, Move{0, 0, 0, 0, 0}, false, false, Move{0, 0, 0, 0, 0}, false, Move{0, 0, 0, 0, 0}};
    MoveOutcome outcome = SearchRefutation(w, node, slot);
    if (outcome == MovesSearched && ttMove && tt.depth >= 0 && !(node.hasRef && MoveEquals(tt.move, node.refMove))) {
        node.hasTtMove = true;
        node.ttMove = tt.move;
        outcome = SearchNodeMove(w, node, tt.move, slot);
    }
    if (outcome == MovesSearched) outcome = SearchGeneratedMoves(w, node, slot);
    if (outcome == SearchAborted) return -ScoreInfinite;
    if (outcome == NoLegalMove) return static_cast<int16_t>(node.best);

    // 12. History and store.
    return FinishNode(w, node, alphaEntry, startCount, tracing);
}
