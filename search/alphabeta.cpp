// Node search: negamax alpha-beta with principal-variation windows, table, refutation line and check extension.
#include "search/alphabeta.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "frontend/moveformat.h"
#include "gamecontrol.h"
#include "search/ordering.h"
#include "searchinput.h"
#include "search/quiescence.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "settings.h"

uint16_t allocatedPathMoves = 0;
uint32_t nodes, nodeBase, interiorNodes, leafNodes, quiesNodes, illegalTtMoves;
uint16_t startPly = 0;
uint16_t deepestPly = 0;
int searchStoppedByInput = 0;

// Interior nodes between two looks at the clock and the input (a few milliseconds of search); a UCI
// session looks more often, so that "stop" is answered within a few milliseconds.
static constexpr int InputPollInterval = 1024;
static constexpr int UciInputPollInterval = 128;
static int inputPollCountdown = InputPollInterval;

void ResetInputPoll() { inputPollCountdown = InputPollInterval; }

bool InputStopsSearch() {
    if (searchInputCheck == nullptr || searchInputCheck() != InputVerdict::Stop) return false;
    searchStoppedByInput = 1;
    return true;
}

// Released records kept for reuse, chained through next: the search allocates and releases a record at
// almost every node it improves, and the pool spares the heap that traffic. allocatedPathMoves still
// counts the records handed out.
static PathMove* freeRecords = nullptr;

PathMove* NewPathMove(const char* text, const Move& move) {
    PathMove* record = freeRecords;
    if (record != nullptr) {
        freeRecords = record->next;
    } else {
        record = static_cast<PathMove*>(malloc(sizeof(PathMove)));
        if (record == nullptr) {
            fputs("ERROR: malloc van ptr mislukt\n", stdout);
            exit(0);
        }
    }
    // At most seven characters, the rest of the field zero-filled.
    int i = 0;
    for (; i < 7 && text[i] != '\0'; i++) record->text[i] = text[i];
    for (; i < 8; i++) record->text[i] = '\0';
    record->move = move;
    record->next = nullptr;
    allocatedPathMoves++;
    return record;
}

void ReleasePath(PathMove* record) {
    while (record != nullptr) {
        PathMove* next = record->next;
#ifdef VELMORA_NO_POOLS
        // The fuzz build pools nothing, so that AddressSanitizer sees a use after release.
        free(record);
#else
        record->next = freeRecords;
        freeRecords = record;
#endif
        allocatedPathMoves--;
        record = next;
    }
}

void ReleasePathPool() {
    while (freeRecords != nullptr) {
        PathMove* next = freeRecords->next;
        free(freeRecords);
        freeRecords = next;
    }
}

void FormatSearchMove(const Move& m, char out[8]) {
    captureMark = (game.engineSide == pos.sideToMove && !game.forceMode) ? 'x' : '-';
    FormatMove(m, out);
}

bool TableMoveFitsBoard(const Move& m) {
    const int side = pos.sideToMove;
    const Piece mover = pos.board[m.from];
    if (mover == 0 || (mover & OffBoard) || (mover & 1) != side) return false;
    const Piece target = pos.board[m.to];
    if (!(m.flags & Capture)) return target == 0;
    if (target == 0) return (m.flags & EnPassant) != 0;
    return !(target & OffBoard) && (target & 1) != side;
}

void PrintPath(int from, int to) {
    for (int i = from; i <= to; i++) {
        if (i % 2 == 0) printf("%3d.", i / 2 + 1);
        printf(" %s", pos.moveText[i]);
        if (i % 8 == 7) fputs("\n", stdout);
    }
    fputs("\n", stdout);
}

// Sets abortSearch once the nodes counted since nodeBase reach the node limit (all ones: no limit).
static inline void NodeLimitTest() {
    if (nodeLimit != 0xffffffffu && nodes - nodeBase >= nodeLimit) game.abortSearch = 1;
}

// True when the position repeats an earlier one since the last irreversible move, or 100 plies have passed.
static inline bool IsDraw() {
    const int ply = pos.ply;
    const int irreversible = pos.irreversiblePly[ply];
    if (ply - irreversible >= 100) return true;
    const HashKey key = pos.hashKeyHistory[ply];
    for (int i = ply - 2; i >= irreversible; i -= 2) {
        if (pos.hashKeyHistory[i].low == key.low && pos.hashKeyHistory[i].high == key.high) return true;
    }
    return false;
}

// Replaces the slot's line by a one-record line holding move.
static void SetOneRecordLine(PathMove** slot, const Move& move) {
    char text[8];
    FormatSearchMove(move, text);
    ReleasePath(*slot);
    *slot = NewPathMove(text, move);
}

int16_t AlphaBeta(int depth, int alpha, int beta, PathMove** slot) {
    const int alphaEntry = alpha;
    const int side = pos.sideToMove;
    const bool tracing = pos.ply - startPly <= tracePly;

    // 1. Entry.
    uint32_t startCount = nodes;
    if (tracing) {
        PrintPath(startPly, pos.ply - 1);
        printf("%lu (%ld, %ld), (%x, %x)\n", static_cast<unsigned long>(nodes), static_cast<long>(alpha),
               static_cast<long>(beta), pos.hashKeyHistory[pos.ply].low, pos.hashKeyHistory[pos.ply].high);
    }

    // 2. Draw by repetition or the 100-ply rule: the slot and the table stay untouched.
    if (IsDraw()) {
        leafNodes++;
        nodes = startCount + 1;
        NodeLimitTest();
        return 0;
    }

    // Stack guard: near the end of the per-ply stacks the node is scored statically (unreachable in practice).
    if (pos.ply >= PlyStackSize - StackGuardMargin) {
        leafNodes++;
        nodes = startCount + 1;
        return StaticEval();
    }

    // 3. Table probe, with a board check of the stored move.
    TtResult tt = TtResult{-1, 0, 0, 0, Move{0, 0, 0, 0, 0}};
    if (transpo) {
        TtProbe(&tt);
        if (tt.depth != -1) {
            char text[8];
            if (tracing) {
                FormatSearchMove(tt.move, text);
                printf("From table: %s (val:%d, depth:%d, flag:%d)\n", text, tt.value, tt.depth, tt.flag);
            }
            if (!TableMoveFitsBoard(tt.move)) {
                FormatSearchMove(tt.move, text);
                // The marks keep the interface from reading these lines as a claim about the opponent's move.
                printf("# Illegal move: %s\n", text);
                printf("# Error (Illegal move): %s\n", text);
                illegalTtMoves++;
                tt.depth = -1;
            }
        }
    }

    // 4. Table cut-off or window narrowing.
    if (ttValue && tt.depth != -1 && depth <= tt.depth) {
        if (keepMethod == KeepBigAll) {
            nodeBase += tt.nodes;
            nodes += tt.nodes;
            startCount += tt.nodes;
        }
        bool cutOff = false;
        if (tt.flag == TtExact) {
            cutOff = true;
            if (tracing) fputs("TT (valid) cut-off\n", stdout);
        } else {
            if (tt.flag == TtLowerBound) {
                if (tt.value > alpha) alpha = tt.value;
            } else if (tt.value < beta) {
                beta = tt.value;
            }
            if (alpha >= beta) {
                cutOff = true;
                if (tracing) fputs("TT cut-off\n", stdout);
            }
        }
        if (cutOff) {
            leafNodes++;
            nodes = startCount + 1;
            NodeLimitTest();
            SetOneRecordLine(slot, tt.move);
            return tt.value;
        }
    }

    // 5. Horizon: the capture search takes this node's probe result; its line gets the '.' mark.
    if (depth <= 0) {
        const int16_t value = Quiescence(alpha, beta, slot, tt.depth, tt.value, tt.flag, tt.nodes);
        PathMove* record = *slot;
        if (record != nullptr && record->text[0] != '.') {
            memmove(record->text + 1, record->text, 6);
            record->text[0] = '.';
            record->text[7] = '\0';
        }
        return value;
    }

    // 6. Interior node; the hard deadline, or a line the front end must handle, stops the search.
    interiorNodes++;
    nodes = startCount + 1;
    NodeLimitTest();
    if (game.abortSearch) return -ScoreInfinite;
    if (--inputPollCountdown <= 0) {
        inputPollCountdown = game.uciMode ? UciInputPollInterval : InputPollInterval;
        if (HardDeadlineReached() || InputStopsSearch()) {
            game.abortSearch = 1;
            return -ScoreInfinite;
        }
    }

    int best = 0;
    Move bestMove = Move{0, 0, 0, 0, 0};
    bool searchedAny = false;

    // 7. Refutation move: this node's best move of the previous iteration, played without a legality check.
    bool hasRef = false;
    Move refMove = Move{0, 0, 0, 0, 0};
    if (ref && *slot != nullptr) {
        PathMove* record = *slot;
        if (record->text[0] == '.') {
            memmove(record->text, record->text + 1, 6);
            record->text[6] = ' ';
            record->text[7] = '\0';
        }
        refMove = record->move;
        hasRef = true;
        MakeMove(refMove);
        best = -AlphaBeta(depth - 1, -beta, -alpha, &record->next);
        UnmakeMove();
        bestMove = refMove;
        if (game.abortSearch) return -ScoreInfinite;
        searchedAny = true;
        if (best >= beta) goto endOfNode;
        if (best > alpha) alpha = best;
    } else {
        ReleasePath(*slot);
        *slot = nullptr;
    }

    {
        // 8. Table move, searched like a generated move.
        bool hasTtMove = false;
        Move ttMoveValue = Move{0, 0, 0, 0, 0};
        Move* list = nullptr;
        uint8_t count = 0;
        int w = -1;
        for (int stage = 0; stage < 2; stage++) {
            Move m = Move{0, 0, 0, 0, 0};
            if (stage == 0) {
                if (!(ttMove && tt.depth >= 0 && !(hasRef && MoveEquals(tt.move, refMove)))) continue;
                ttMoveValue = tt.move;
                hasTtMove = true;
                m = ttMoveValue;
            }
            if (stage == 1) {
                // 9. Generation; no legal move is mate or stalemate, neither stored.
                GenerateMoves(&list, &count);
                if (count == 0) {
                    leafNodes++;
                    interiorNodes--;
                    if (IsAttacked(pos.kingSquare[side], side ^ 1)) return static_cast<int16_t>((pos.ply - startPly) - MateValue);
                    return 0;
                }
                if (pos.checkCount != 0) depth++;
                for (int k = count / 2 - 1; k >= 1; k--) SiftDownBest(list, k, count - 1);
                w = count - 1;
            }
            // 10. Move loop (a single pass for the table move).
            for (;;) {
                if (stage == 1) {
                    if (w < 0) break;
                    if (w > 0) SiftDownBest(list, 0, w);
                    m = list[0];
                    if ((hasRef && MoveEquals(m, refMove)) || (hasTtMove && MoveEquals(m, ttMoveValue))) {
                        if (w > 0) list[0] = list[w];
                        w--;
                        continue;
                    }
                }
                MakeMove(m);
                bool improved = false;
                PathMove* child = nullptr;
                if (!searchedAny) {
                    ReleasePath(*slot);
                    *slot = NewPathMove("", m);
                    best = -AlphaBeta(depth - 1, -beta, -alpha, &(*slot)->next);
                    improved = true;
                    searchedAny = true;
                } else {
                    const int v = -AlphaBeta(depth - 1, -alpha - 1, -alpha, &child);
                    if (v > best && !game.abortSearch) {
                        ReleasePath((*slot)->next);
                        (*slot)->next = child;
                        child = nullptr;
                        // Quirk: the re-search window reaches up to 16000, not beta.
                        if (v < beta) best = -AlphaBeta(depth - 1, -ScoreInfinite, -v, &(*slot)->next);
                        else best = v;
                        improved = true;
                    }
                }
                UnmakeMove();
                if (game.abortSearch) {
                    if (list != nullptr) ReleaseMoveList(list);
                    ReleasePath(child);
                    return -ScoreInfinite;
                }
                if (improved) {
                    FormatSearchMove(m, (*slot)->text);
                    (*slot)->move = m;
                    bestMove = m;
                    if (best >= beta) {
                        if (list != nullptr) ReleaseMoveList(list);
                        goto endOfNode;
                    }
                    if (best > alpha) alpha = best;
                } else {
                    ReleasePath(child);
                }
                if (stage == 0) break;
                if (w > 0) list[0] = list[w];
                w--;
            }
        }
        // 11. Release the move list.
        if (list != nullptr) ReleaseMoveList(list);
    }

endOfNode:
    // 12. History bonus for a quiet best move, then the store.
    {
        if (!(bestMove.flags & Capture) && depth < 16) {
            uint16_t& counter = history[side][bestMove.from][bestMove.to];
            counter = static_cast<uint16_t>(counter + (1u << depth));
        }
        int flag;
        if (best <= alphaEntry) flag = TtUpperBound;
        else if (best >= beta) flag = TtLowerBound;
        else flag = TtExact;
        if (transpo) TtStore(depth, flag, best, bestMove, nodes - startCount);
        if (tracing) {
            char text[8];
            FormatSearchMove(bestMove, text);
            printf("To table: %s (val:%d, depth:%d, flag:%d)\n", text, best, depth, flag);
        }
        return static_cast<int16_t>(best);
    }
}
