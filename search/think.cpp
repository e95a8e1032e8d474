// Root search: iterative deepening with an aspiration window, thinking lines, statistics and the root store.
#include "search/think.h"

#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaltables.h"
#include "gamecontrol.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "searchinput.h"
#include "settings.h"

int analyzeMateFound = 0;
SearchProgress searchProgress = {};
Move expectedReply = Move{0, 0, 0, 0, 0};

// Start plies above this draw a warning.
static constexpr int StartPlyWarningLimit = 455;

void PrintVariation(const PathMove* record) {
    int n = 0;
    for (; record != nullptr; record = record->next) {
        if (n > 0 && n % 6 == 0) fputs("\n                     ", stdout);
        printf("%-8s", record->text);
        n++;
    }
    for (int k = (6 - n % 6) % 6; k > 0; k--) fputs("        ", stdout);
}

// The score field of a thinking line: a mate in N moves as 100000 + N, being mated in N moves as
// -100000 - N (the protocol's form, which interfaces read as mate), other scores in centipawns.
static int ThinkingScore(int score) {
    if (score > MateThreshold && score <= MateValue) return 100000 + (MateValue - score + 1) / 2;
    if (score < -MateThreshold && score >= -MateValue) return -100000 - (MateValue + score) / 2;
    return score;
}

// One thinking line for iteration d with the given score and the first root record's variation.
static void PrintThinkingLine(int d, int score, const PathMove* line) {
    if (!game.postThinking) return;
    const int value = ThinkingScore(score);
    const int depthField = (d >= 1 && d <= 31) ? d : 0;
    const int centiseconds = ElapsedCentiseconds();
    const unsigned long nodeCount = nodes;
    if (game.positionEdited && analyzeMateFound) {
        printf("%2d %d %d %lu ", depthField, value, centiseconds, nodeCount);
        PrintVariation(line);
        printf(" (%s)\n", "--> Shortest mate found!");
    } else if (game.icsMode) {
        printf("tellics whisper kibitz %2d tellics whisper kibitz %d tellics whisper kibitz %d tellics whisper kibitz %lu ",
               depthField, value, centiseconds, nodeCount);
        PrintVariation(line);
        fputs("\n", stdout);
    } else {
        printf("%2d %d %d %lu ", depthField, value, centiseconds, nodeCount);
        PrintVariation(line);
        fputs("\n", stdout);
    }
}

// Starts the progress record of a search: nothing searched yet.
static void StartProgress() {
    searchProgress = SearchProgress{};
}

// Notes the root move being searched: iteration d, index i of count moves.
static void NoteRootMove(int d, int i, int count, const PathMove* record) {
    searchProgress.running = 1;
    searchProgress.depth = d;
    searchProgress.moveIndex = i;
    searchProgress.moveCount = count;
    for (int k = 0; k < 8; k++) searchProgress.moveText[k] = record->text[k];
}

// Searches a later root move with a null window above best and, when it beats best, again with the
// full window; true when it becomes the best move. *kept gets the full-window score (unchanged when the
// clock or input cut that search short), *shown the score of its thinking line: the full-window score,
// or the null-window one that made it best when the full-window search was cut short.
static bool SearchLaterRootMove(int d, int best, PathMove* record, int* kept, int* shown) {
    const int v = -AlphaBeta(d - 1, -best - 1, -best, &record->next);
    if (v <= best || game.abortSearch) return false;
    const int r = -AlphaBeta(d - 1, -ScoreInfinite, -v, &record->next);
    *shown = game.abortSearch ? v : r;
    if (!game.abortSearch) *kept = r;   // an aborted re-search's score means nothing
    return true;
}

// Moves entry i of both root arrays to the front, shifting entries 0 .. i-1 one place back.
static void MoveToFront(Move* list, PathMove** records, int i) {
    const Move m = list[i];
    PathMove* record = records != nullptr ? records[i] : nullptr;
    for (int k = i; k > 0; k--) {
        list[k] = list[k - 1];
        if (records != nullptr) records[k] = records[k - 1];
    }
    list[0] = m;
    if (records != nullptr) records[0] = record;
}

// The engine has no legal move: announce mate or stalemate and go into force mode.
static void ReportNoMove(Move* resultMove) {
    if (IsAttacked(pos.kingSquare[pos.sideToMove], pos.sideToMove ^ 1)) {
        // The engine itself is mated: "computer mates" would claim the win for it.
        fputs("[Velmora] Mate\n", stdout);
        fputs("opponent mates\n", stdout);
    } else {
        fputs("[Velmora] Stalemate\n", stdout);
        fputs("game is a draw\n", stdout);
    }
    game.engineSide = Black;
    game.moveNowRequested = 1;
    game.forceMode = 1;
    resultMove->from = 0;
}

// Capture search of the root position only: no move, no output, no score.
static void QuiescenceOnlySearch(Move* resultMove) {
    BuildEvalTables();
    PathMove* slot = nullptr;
    Quiescence(-ScoreInfinite, ScoreInfinite, &slot, -2, 0, 0, 0);
    CheckTime();
    ReleasePath(slot);
    resultMove->from = 0;
}

void Think(int depth, Move* resultMove, int16_t* score) {
    depth = static_cast<int8_t>(depth);   // the depth limit is a signed byte
    if (searchDepthCap > 0 && depth > searchDepthCap) depth = searchDepthCap;

    // 1. to 3. Clock, counters and the pending move-now request.
    StartSearchClock();
    generateCalls = 0;
    generatedMoveTotal = 0;
    analyzeMateFound = 0;
    searchStoppedByInput = 0;
    StartProgress();
    if (game.moveNowRequested) {
        game.moveNowRequested = 0;
        game.abortSearch = 1;
    } else {
        game.abortSearch = 0;
    }
    game.engineSide = pos.sideToMove;

    // 4. Root records and search counters.
    PathMove* records[RootSlots] = {};
    nodes = nodeBase = interiorNodes = leafNodes = quiesNodes = 0;
    expectedReply = Move{0, 0, 0, 0, 0};
    ttReads = ttHits = ttWrites = ttCollisions = 0;
    illegalTtMoves = 0;

    // 5. Depth 0: the capture search alone.
    if (depth == 0) {
        QuiescenceOnlySearch(resultMove);
        return;
    }

    // 6. Depth limit and the search's start ply.
    const int maxDepth = depth < MaxIterationDepth ? depth : MaxIterationDepth;
    startPly = pos.ply;
    if (pos.ply > StartPlyWarningLimit) {
        // The warning stays, but the search starts at the real ply: a start ply held at 455 would
        // count mate distances from there, misreading mates in long games and flipping their sign
        // past ply 10455.
        fputs("Warning: startPly too big!\n", stdout);
    }

    // 7. to 9. Table clearing, history and evaluation tables.
    if (transpo) {
        if (!timeStamp) ClearStaleEntries();
        if (settings.showHashStats) {
            printf("[%lu positions remaining in transposition table]\n", static_cast<unsigned long>(CountFilledEntries()));
        }
    }
    ClearHistory();
    BuildEvalTables();

    // 10. Root moves; none is mate or stalemate.
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(&list, &count);
    if (count == 0) {
        ReportNoMove(resultMove);
        return;
    }

    // 11. and 12. Order them, the table move first.
    SortMoves(list, count);
    if (transpo) {
        TtResult tt;
        TtProbe(&tt);
        if (tt.depth != -1) {
            if (!TableMoveFitsBoard(tt.move)) {
                char text[8];
                FormatSearchMove(tt.move, text);
                printf("# Illegal move: %s\n", text);
                illegalTtMoves = 1;
            } else if (ttMove) {
                for (int i = 0; i < count; i++) {
                    if (MoveEquals(list[i], tt.move)) {
                        MoveToFront(list, nullptr, i);
                        break;
                    }
                }
            }
        }
    }

    // 13. One root record per move.
    for (int i = 0; i < count; i++) {
        char text[8];
        FormatSearchMove(list[i], text);
        records[i] = NewPathMove(text, list[i]);
    }

    // 14. Iterative deepening.
    int current = 0;            // score of the best root move so far
    int endIteration = maxDepth + 1;
    double iterationSeconds = -1.0;
    const int pawnValue = materialValue[Pawn | White];
    if (maxDepth <= 0) endIteration = 1;
    for (int d = 1; d <= maxDepth; d++) {
        endIteration = d;
        // 1. and 2. The root counts as a node; node limit, deadline and (analysing) input stop here.
        nodes++;
        interiorNodes++;
        if ((nodeLimit != 0xffffffffu && nodes - nodeBase >= nodeLimit) || DeadlineReached() || InputStopsSearch()) {
            // Stopped at an iteration's start: the best move and score of the last iteration stand.
            game.abortSearch = 1;
            break;
        }

        // 3. The root moves in order.
        for (int i = 0; i < count; i++) {
            const int best = current;
            bool newBest = false;
            int shown = 0;
            NoteRootMove(d, i, count, records[i]);
            MakeMove(list[i]);
            if (i == 0) {
                const int lo = d == 1 ? -ScoreInfinite : static_cast<int16_t>(best - pawnValue);
                const int hi = d == 1 ? ScoreInfinite : static_cast<int16_t>(best + pawnValue);
                const int v = -AlphaBeta(d - 1, -hi, -lo, &records[0]->next);
                CheckTime();
                bool stopNow = game.abortSearch != 0;
                if (!stopNow && InputStopsSearch()) {
                    game.abortSearch = 1;
                    stopNow = true;
                }
                if (stopNow) {
                    if (d == 1) current = 0;
                    PrintThinkingLine(d, current, records[0]);
                } else if (v >= hi) {
                    PrintThinkingLine(d, v, records[0]);
                    const int r = -AlphaBeta(d - 1, -ScoreInfinite, -v, &records[0]->next);
                    if (!game.abortSearch) current = r;   // an aborted re-search's score means nothing
                } else if (v <= lo) {
                    PrintThinkingLine(d, v, records[0]);
                    const int r = -AlphaBeta(d - 1, -v, ScoreInfinite, &records[0]->next);
                    if (!game.abortSearch) current = r;
                } else {
                    current = v;
                    PrintThinkingLine(d, v, records[0]);
                }
            } else {
                newBest = SearchLaterRootMove(d, best, records[i], &current, &shown);
            }
            UnmakeMove();
            if (newBest) {
                // The new best move shows its line at once, so the last line is always the move's to play.
                MoveToFront(list, records, i);
                PrintThinkingLine(d, shown, records[0]);
            }
            if (game.abortSearch) break;
            if (current == MateValue - d) {
                if (game.analyzeMode) {
                    analyzeMateFound = 1;
                } else {
                    if (game.postThinking) fputs("--> Shortest mate found, stop searching\n", stdout);
                    game.abortSearch = 1;
                    break;
                }
            }
        }

        // 4. and 5. Time for the statistics; history credit for a quiet best move.
        iterationSeconds = ElapsedSeconds();
        if (!(list[0].flags & Capture)) {
            const int shift = d % 32;
            if (shift < 16) {
                uint16_t& counter = history[pos.sideToMove][list[0].from][list[0].to];
                counter = static_cast<uint16_t>(counter + (1u << shift));
            }
        }

        // 6. and 7. A lost position or a stop ends the search.
        if (!game.analyzeMode && current < -MateThreshold) {
            if (game.postThinking) fputs("--> Best value loses, stop searching\n", stdout);
            break;
        }
        if (game.abortSearch) break;
        if (d == maxDepth) endIteration = maxDepth + 1;
    }

    // 15. Finish: result, release, statistics and the root store.
    searchProgress.running = 0;
    searchProgress.finalCentiseconds = ElapsedCentiseconds();
    *resultMove = list[0];
    *score = static_cast<int16_t>(current);
    if (records[0] != nullptr && records[0]->next != nullptr) expectedReply = records[0]->next->move;
    ReleaseMoveList(list);
    for (int i = 0; i < count; i++) ReleasePath(records[i]);
    nodes -= nodeBase;
    if (settings.showHashStats) {
        const unsigned long perSecond =
            (nodes != 0 && iterationSeconds > 0.0) ? static_cast<unsigned long>(nodes / iterationSeconds) : 0;
        printf("%lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n", static_cast<unsigned long>(nodes),
               static_cast<unsigned long>(interiorNodes), static_cast<unsigned long>(leafNodes),
               static_cast<unsigned long>(quiesNodes), perSecond);
    }
    if (transpo) TtStore(endIteration - 1, TtExact, current, *resultMove, nodes + nodeBase);
    if (settings.showHashStats) {
        const uint32_t filled = CountFilledEntries();
        const double hitRate = ttReads != 0 ? ttHits * 100.0 / ttReads : 0.0;
        printf("%lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", static_cast<unsigned long>(filled),
               FillPercentage(), static_cast<unsigned long>(ttReads), static_cast<unsigned long>(ttHits), hitRate,
               static_cast<unsigned long>(ttWrites));
        printf("%lu collisions, %lu expected\n", static_cast<unsigned long>(ttCollisions),
               static_cast<unsigned long>(ExpectedCollisions(filled + ttCollisions)));
    }
    if (illegalTtMoves != 0) printf("# Error (illegal moves): %d\n", static_cast<int>(illegalTtMoves));
    if (settings.showHashStats) {
        const double average = generateCalls != 0 ? static_cast<double>(generatedMoveTotal) / generateCalls : 0.0;
        printf("%lu moves in %lu times (%5.2f)\n", static_cast<unsigned long>(generatedMoveTotal),
               static_cast<unsigned long>(generateCalls), average);
    }
}
