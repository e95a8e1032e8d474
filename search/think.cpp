// Root search: iterative deepening with an aspiration window, thinking lines, statistics and the root store.
#include "search/think.h"

#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "board/position.h"
#include "coreoutput.h"
#include "eval/evaltables.h"
#include "gamecontrol.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/report.h"
#include "search/strength.h"
#include "search/threads.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "searchinput.h"
#include "settings.h"

int analyzeMateFound = 0;
SearchProgress searchProgress = {};
Move expectedReply = Move{0, 0, 0, 0, 0};
Move rootMoveFilter[RootSlots];
int rootMoveFilterCount = 0;
int multiPvLines = MinMultiPvLines;

// Start plies above this draw a warning.
static constexpr int StartPlyWarningLimit = 455;

// The score field of a thinking line: a mate in N moves as 100000 + N, being mated in N moves as
// -100000 - N (the protocol's form, which interfaces read as mate), other scores in centipawns.
static int ThinkingScore(int score) {
    if (score > MateThreshold && score <= MateValue) return 100000 + MateDistanceMoves(score);
    if (score < -MateThreshold && score >= -MateValue) return -100000 + MateDistanceMoves(score);
    return score;
}

// One thinking line for iteration d with the given score and the first root record's variation; in a UCI
// session the report's line, which also tells whether the score is a bound and, when lineNumber > 0, the
// line's rank among several.
static void PrintThinkingLine(SearchWorker& w, int d, int score, const PathMove* line, int bound = BoundExact,
                              int lineNumber = 0) {
    if (w.silent) return;
    if (game.uciMode) {
        if (searchReport != nullptr) searchReport->line(w, d, score, bound, line, lineNumber);
        return;
    }
    if (!game.postThinking) return;
    const int value = ThinkingScore(score);
    const int centiseconds = ElapsedCentiseconds();
    const unsigned long nodeCount = SearchNodes(w);
    if (game.positionEdited && analyzeMateFound) {
        CorePrintf("%2d %d %d %lu ", d, value, centiseconds, nodeCount);
        PrintVariation(line);
        CorePrintf(" (%s)\n", "--> Shortest mate found!");
    } else if (game.icsMode) {
        CorePrintf(
            "tellics whisper kibitz %2d tellics whisper kibitz %d tellics whisper kibitz %d tellics whisper kibitz %lu ",
            d, value, centiseconds, nodeCount);
        PrintVariation(line);
        CorePrint("\n");
    } else {
        CorePrintf("%2d %d %d %lu ", d, value, centiseconds, nodeCount);
        PrintVariation(line);
        CorePrint("\n");
    }
}

// Starts the progress record of a search: nothing searched yet.
static void StartProgress() { searchProgress = SearchProgress{}; }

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
static bool SearchLaterRootMove(SearchWorker& w, int d, int best, PathMove* record, int* kept, int* shown) {
    const int v = -AlphaBeta(w, d - 1, -best - 1, -best, &record->next);
    if (v <= best || StopRequested(w)) return false;
    const int r = -AlphaBeta(w, d - 1, -ScoreInfinite, -v, &record->next);
    *shown = StopRequested(w) ? v : r;
    if (!StopRequested(w)) *kept = r;   // an aborted re-search's score means nothing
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

GameOutcome MateBy(uint8_t winner) { return winner == White ? GameOutcome::WhiteMates : GameOutcome::BlackMates; }

void PrintResultLine(GameOutcome outcome) {
    // UCI has no result lines, and an analysis is no game to end: a result line would end xboard's analysis.
    if (game.uciMode || game.analyzeMode) return;
    static const char* const lines[] = {"1-0 {White mates}\n", "0-1 {Black mates}\n", "1/2-1/2 {Stalemate}\n",
                                        "1/2-1/2 {Insufficient material}\n"};
    CorePrint(lines[static_cast<int>(outcome)]);
}

// The engine has no legal move: announce mate or stalemate with its result line and go into force mode.
static void ReportNoMove(SearchWorker& w, Move* resultMove) {
    resultMove->from = 0;
    if (w.silent) return;
    if (IsAttacked(w.pos, w.pos.kingSquare[w.pos.sideToMove], w.pos.sideToMove ^ 1)) {
        // The engine itself is mated: "computer mates" would claim the win for it.
        CorePrint("[Velmora] Mate\n");
        CorePrint("opponent mates\n");
        PrintResultLine(MateBy(static_cast<uint8_t>(w.pos.sideToMove ^ 1)));
    } else {
        CorePrint("[Velmora] Stalemate\n");
        CorePrint("game is a draw\n");
        PrintResultLine(GameOutcome::Stalemate);
    }
    game.engineSide = Black;
    game.moveNowRequested = 1;
    game.forceMode = 1;
}

// Keeps the root moves that rootMoveFilter names (UCI "searchmoves"), in their order; all when none is named.
static uint8_t FilterRootMoves(Move* list, uint8_t count) {
    uint8_t kept = 0;
    for (int i = 0; i < count; i++) {
        for (int k = 0; k < rootMoveFilterCount; k++) {
            if (MoveEquals(list[i], rootMoveFilter[k])) {
                list[kept++] = list[i];
                break;
            }
        }
    }
    return kept > 0 ? kept : count;
}

// The evaluation at the root: the voice builds the tables (with the output of its sums' rebuild), every
// search rebuilds its position's piece-square sums from them.
static void BuildRootEval(SearchWorker& w) {
    if (w.silent) RecomputePsqSums(w.pos, w.pos.psqSum);
    else BuildEvalTables(w.pos);
}

// Capture search of the root position only: no move, no output, no score.
static void QuiescenceOnlySearch(SearchWorker& w, Move* resultMove) {
    BuildRootEval(w);
    PathMove* slot = nullptr;
    Quiescence(w, -ScoreInfinite, ScoreInfinite, &slot, -2, 0, 0, 0);
    if (!w.silent) CheckTime(w);
    ReleasePath(w.paths, slot);
    resultMove->from = 0;
}

// Steps 1 to 4 of a search: the clock, the counters, the pending move-now request and the engine's side.
static void StartThinking(SearchWorker& w) {
    if (!w.silent) {
        StartSearchClock();
        analyzeMateFound = 0;
        searchStoppedByInput = 0;
        StartProgress();
        if (game.moveNowRequested) {
            game.moveNowRequested = 0;
            SetStop(w, 1);
        } else {
            SetStop(w, 0);
        }
        game.engineSide = w.pos.sideToMove;
        expectedReply = Move{0, 0, 0, 0, 0};
    }
    w.lists.generateCalls = 0;
    w.lists.generatedMoveTotal = 0;
    ResetWorkerCounters(w);
    w.deepestPly = w.pos.ply;
}

// Steps 6 to 9: the search's start ply, the table's stale entries, the history and the evaluation tables.
static void PrepareRootSearch(SearchWorker& w) {
    w.startPly = w.pos.ply;
    ClearHistory(w);
    if (w.silent) {
        BuildRootEval(w);
        return;
    }
    // Mate distances count from the real ply however long the game; the warning marks a long one.
    if (w.pos.ply > StartPlyWarningLimit) {
        CorePrint(game.uciMode ? "info string Warning: startPly too big!\n" : "Warning: startPly too big!\n");
    }
    if (transpo) {
        if (!timeStamp) ClearStaleEntries(w.startPly);
        if (settings.showHashStats) {
            CorePrintf("[%lu positions remaining in transposition table]\n",
                       static_cast<unsigned long>(CountFilledEntries()));
        }
    }
    BuildRootEval(w);
}

// Steps 11 and 12: the root moves best first, then the table's move at the front when it fits the board.
static void OrderRootMoves(SearchWorker& w, Move* list, int count) {
    SortMoves(w, list, count);
    if (!transpo) return;
    TtResult tt;
    TtProbe(w, &tt);
    if (tt.depth == -1) return;
    if (!TableMoveFitsBoard(w.pos, tt.move)) {
        char text[8];
        FormatMove(w.pos, tt.move, text);
        if (!w.silent)
            CorePrintf(game.uciMode ? "info string table move %s does not fit the board\n" : "# Illegal move: %s\n",
                       text);
        w.illegalTtMoves = 1;
        return;
    }
    if (!ttMove) return;
    for (int i = 0; i < count; i++) {
        if (MoveEquals(list[i], tt.move)) {
            MoveToFront(list, nullptr, i);
            return;
        }
    }
}

// The root of a search, or the part of it one line of a several-line search covers: its moves in order, one
// line record per move, and the best score so far.
struct RootSearch {
    Move* list;
    PathMove** records;
    int count;
    int offset;       // index of list[0] in the whole root list (a later line starts after the earlier lines)
    int current;      // score of the best root move so far
    int pawnValue;    // half the width of the aspiration window
    bool mateEnds;    // a shortest mate ends a search that sets no stop signal of its own
    bool lineQuiet;   // one line of several: no thinking line while it is searched, and a mate ends nothing
};

// The first root move of iteration d (already played): an aspiration window around the last score, searched
// again with an open bound when the score falls outside it; each result gets its thinking line.
static void SearchFirstRootMove(SearchWorker& w, RootSearch& root, int d) {
    const int best = root.current;
    const int lo = d == 1 ? -ScoreInfinite : static_cast<int16_t>(best - root.pawnValue);
    const int hi = d == 1 ? ScoreInfinite : static_cast<int16_t>(best + root.pawnValue);
    PathMove* record = root.records[0];
    const int v = -AlphaBeta(w, d - 1, -hi, -lo, &record->next);
    if (!w.silent) CheckTime(w);
    bool stopNow = StopRequested(w);
    if (!stopNow && !w.silent && InputStopsSearch()) {
        SetStop(w, 1);
        stopNow = true;
    }
    if (stopNow) {
        if (d == 1) root.current = 0;
        if (!root.lineQuiet) PrintThinkingLine(w, d, root.current, record);
    } else if (v >= hi) {
        if (!root.lineQuiet) PrintThinkingLine(w, d, v, record, BoundLower);
        const int r = -AlphaBeta(w, d - 1, -ScoreInfinite, -v, &record->next);
        if (!StopRequested(w)) root.current = r;   // an aborted re-search's score means nothing
    } else if (v <= lo) {
        if (!root.lineQuiet) PrintThinkingLine(w, d, v, record, BoundUpper);
        const int r = -AlphaBeta(w, d - 1, -v, ScoreInfinite, &record->next);
        if (!StopRequested(w)) root.current = r;
    } else {
        root.current = v;
        if (!root.lineQuiet) PrintThinkingLine(w, d, v, record);
    }
}

// One iteration: the root moves in order, a new best one moved to the front with its thinking line; a
// shortest mate ends the search unless analysing.
static void SearchRootMoves(SearchWorker& w, RootSearch& root, int d) {
    for (int i = 0; i < root.count; i++) {
        const int best = root.current;
        bool newBest = false;
        int shown = 0;
        if (!w.silent) {
            NoteRootMove(d, root.offset + i, root.offset + root.count, root.records[i]);
            if (searchReport != nullptr) searchReport->currentMove(root.list[i], root.offset + i + 1);
        }
        MakeSearchMove(w, root.list[i]);
        if (i == 0) SearchFirstRootMove(w, root, d);
        else newBest = SearchLaterRootMove(w, d, best, root.records[i], &root.current, &shown);
        UnmakeMove(w.pos);
        if (newBest) {
            // The new best move shows its line at once, so the last line is always the move's to play.
            MoveToFront(root.list, root.records, i);
            if (!root.lineQuiet)
                PrintThinkingLine(w, d, shown, root.records[0], StopRequested(w) ? BoundLower : BoundExact);
        }
        if (StopRequested(w)) return;
        if (root.current == MateValue - d && !root.lineQuiet) {
            if (game.analyzeMode) {
                if (!w.silent) analyzeMateFound = 1;
            } else if (w.silent) {
                root.mateEnds = true;
                return;
            } else {
                if (game.postThinking) CorePrint("--> Shortest mate found, stop searching\n");
                SetStop(w, 1);
                return;
            }
        }
    }
}

// The lines of a several-line search: the last completed iteration's first moves and scores, best first.
struct RootLines {
    int count;        // lines searched: MultiPV's count, at most the root moves
    bool completed;   // an iteration has completed every line
    int depth;        // the last such iteration
    Move move[RootSlots];
    int score[RootSlots];
};

// The lines a search searches and shows: MultiPV's count for the voice of a UCI search or an xboard analysis.
// A helper searches one line over the whole root: below the root every line meets the same positions, so the
// table entries it leaves serve them all. An xboard game keeps one: its last line before "move" is the move.
// A weakened search searches at least the lines it picks from.
static int LinesRequested(const SearchWorker& w, const Weakening& weak) {
    if (w.silent) return 1;
    const int shown = game.uciMode || game.analyzeMode ? multiPvLines : 1;
    return weak.active && weak.lines > shown ? weak.lines : shown;
}

// The weakening of the voice's game search at the strength the settings ask for; an analysis and a helper's
// search are not weakened.
static Weakening SearchWeakening(const SearchWorker& w) {
    if (w.silent || game.analyzeMode) return Weakening{false, 1, 0, 0, false};
    return WeakeningFor(w.pos, RequestedLevel(settings.strength));
}

// A weakened search's move: one of the last completed iteration's first lines, picked by ChooseLine, put in
// front of the root list with its score. Outside UCI its thinking line follows, as the last before "move".
static void PickWeakenedMove(SearchWorker& w, RootSearch& root, const RootLines& lines, const Weakening& weak) {
    if (lines.completed) {
        const int count = lines.count < weak.lines ? lines.count : weak.lines;
        const uint32_t seed = hashSeedFixed ? hashSeedValue : 0;
        const int k = ChooseLine(lines.score, count, weak.margin, w.pos.hashKeyHistory[w.pos.ply], seed);
        for (int i = 0; i < root.count; i++) {
            if (!MoveEquals(root.list[i], lines.move[k])) continue;
            MoveToFront(root.list, root.records, i);
            root.current = lines.score[k];
            break;
        }
    }
    if (!game.uciMode) PrintThinkingLine(w, lines.completed ? lines.depth : 1, root.current, root.records[0]);
}

// The last iteration's score of the line that move led (index j's line when move led none).
static int PreviousLineScore(const RootLines& lines, const Move& move, int j) {
    for (int k = 0; k < lines.count; k++) {
        if (MoveEquals(lines.move[k], move)) return lines.score[k];
    }
    return lines.score[j];
}

// Sorts the first n root entries with their scores best first, keeping the order of equal scores.
static void SortLines(RootSearch& root, int* scores, int n) {
    for (int i = 1; i < n; i++) {
        int k = i;
        while (k > 0 && scores[k - 1] < scores[k]) {
            const int s = scores[k];
            scores[k] = scores[k - 1];
            scores[k - 1] = s;
            const Move m = root.list[k];
            root.list[k] = root.list[k - 1];
            root.list[k - 1] = m;
            PathMove* r = root.records[k];
            root.records[k] = root.records[k - 1];
            root.records[k - 1] = r;
            k--;
        }
    }
}

// The first n lines of iteration d together, best first: UCI lines "multipv 1" .. n, or thinking lines.
static void PrintRootLines(SearchWorker& w, const RootSearch& root, const int* scores, int n, int d) {
    for (int j = 0; j < n; j++) {
        PrintThinkingLine(w, d, scores[j], root.records[j], BoundExact, j + 1);
    }
}

// One iteration of a several-line search: line j searches the root moves after the first j (the earlier
// lines' moves), its first move in a window around that move's last score; then the lines sorted and printed
// together. A stop in line 0 leaves the last iteration's best move in front, a later stop prints the lines
// done; a shortest mate in line 0 ends the search once every line is done, unless analysing.
static void SearchRootLines(SearchWorker& w, RootSearch& root, RootLines& lines, int d) {
    int scores[RootSlots];
    int done = 0;
    RootSearch line = root;
    for (; done < lines.count; done++) {
        line = root;
        line.list = root.list + done;
        line.records = root.records + done;
        line.count = root.count - done;
        line.offset = done;
        line.lineQuiet = true;
        line.current = lines.completed ? PreviousLineScore(lines, line.list[0], done) : 0;
        SearchRootMoves(w, line, d);
        if (StopRequested(w)) break;
        scores[done] = line.current;
    }
    if (done == 0) {
        root.current = line.current;   // the first iteration's cut-short score
        if (!lines.completed) return;
        for (int i = 0; i < root.count; i++) {
            if (!MoveEquals(root.list[i], lines.move[0])) continue;
            MoveToFront(root.list, root.records, i);
            break;
        }
        root.current = lines.score[0];
        return;
    }
    SortLines(root, scores, done);
    root.current = scores[0];
    PrintRootLines(w, root, scores, done, d);
    if (done < lines.count) return;
    lines.completed = true;
    lines.depth = d;
    for (int j = 0; j < done; j++) {
        lines.move[j] = root.list[j];
        lines.score[j] = scores[j];
    }
    if (root.current != MateValue - d) return;
    if (game.analyzeMode) analyzeMateFound = 1;
    else SetStop(w, 1);
}

// History credit of iteration d for a quiet best root move.
static void CreditBestRootMove(SearchWorker& w, const Move& m, int d) {
    if (m.flags & Capture) return;
    const int shift = d % 32;
    if (shift >= 16) return;
    uint16_t& counter = w.history[w.pos.sideToMove][m.from][m.to];
    counter = static_cast<uint16_t>(counter + (1u << shift));
}

// The node statistics line, with the speed of the iterations that completed.
static void PrintNodeStatistics(SearchWorker& w, double iterationSeconds) {
    const unsigned long perSecond = (SearchNodes(w) != 0 && iterationSeconds > 0.0)
                                        ? static_cast<unsigned long>(SearchNodes(w) / iterationSeconds)
                                        : 0;
    CorePrintf("%lu nodes (int:%lu, leaf:%lu, quies:%lu), %lu n/s\n", static_cast<unsigned long>(SearchNodes(w)),
               static_cast<unsigned long>(w.interiorNodes), static_cast<unsigned long>(w.leafNodes),
               static_cast<unsigned long>(w.quiesNodes), perSecond);
}

// The table's fill, reads, hits, writes and collisions.
static void PrintTableStatistics(SearchWorker& w) {
    const uint32_t filled = CountFilledEntries();
    const double hitRate = w.ttReads != 0 ? w.ttHits * 100.0 / w.ttReads : 0.0;
    CorePrintf("%lu filled (%5.2f%%), %lu reads, %lu hits (%5.2f%%) %lu writes\n", static_cast<unsigned long>(filled),
               FillPercentage(), static_cast<unsigned long>(w.ttReads), static_cast<unsigned long>(w.ttHits), hitRate,
               static_cast<unsigned long>(w.ttWrites));
    CorePrintf("%lu collisions, %lu expected\n", static_cast<unsigned long>(w.ttCollisions),
               static_cast<unsigned long>(ExpectedCollisions(filled + w.ttCollisions)));
}

// Step 15: the result, the release of the root's records, the statistics and the root store.
static void FinishThinking(SearchWorker& w, RootSearch& root, int endIteration, double iterationSeconds,
                           Move* resultMove, int16_t* score) {
    *resultMove = root.list[0];
    *score = static_cast<int16_t>(root.current);
    if (!w.silent) {
        searchProgress.running = 0;
        searchProgress.finalCentiseconds = ElapsedCentiseconds();
        if (root.records[0] != nullptr && root.records[0]->next != nullptr) expectedReply = root.records[0]->next->move;
    }
    ReleaseMoveList(w.lists, root.list);
    for (int i = 0; i < root.count; i++) ReleasePath(w.paths, root.records[i]);
    w.nodes -= w.nodeBase;
    if (w.silent) {
        // A helper that skipped iterations stores nothing before it has finished one.
        const bool finished = w.depthOffset == 0 || endIteration > 1 + w.depthOffset;
        if (transpo && finished) TtStore(w, endIteration - 1, TtExact, root.current, *resultMove, w.nodes + w.nodeBase);
        return;
    }
    if (settings.showHashStats) PrintNodeStatistics(w, iterationSeconds);
    if (transpo) TtStore(w, endIteration - 1, TtExact, root.current, *resultMove, w.nodes + w.nodeBase);
    if (settings.showHashStats) PrintTableStatistics(w);
    if (w.illegalTtMoves != 0) {
        CorePrintf(
            game.uciMode ? "info string %d table moves did not fit the board\n" : "# Error (illegal moves): %d\n",
            static_cast<int>(w.illegalTtMoves));
    }
    if (settings.showHashStats) {
        const double average =
            w.lists.generateCalls != 0 ? static_cast<double>(w.lists.generatedMoveTotal) / w.lists.generateCalls : 0.0;
        CorePrintf("%lu moves in %lu times (%5.2f)\n", static_cast<unsigned long>(w.lists.generatedMoveTotal),
                   static_cast<unsigned long>(w.lists.generateCalls), average);
    }
}

void SearchRoot(SearchWorker& w, int depth, Move* resultMove, int16_t* score) {
    depth = static_cast<int8_t>(depth);   // the depth limit is a signed byte
    if (searchDepthCap > 0 && depth > searchDepthCap) depth = searchDepthCap;

    // 1. to 4. Clock, counters, the pending move-now request.
    StartThinking(w);

    // 5. Depth 0: the capture search alone.
    if (depth == 0) {
        QuiescenceOnlySearch(w, resultMove);
        return;
    }

    // 6. to 9. Depth limit, start ply, table, history and evaluation tables.
    const int maxDepth = depth < MaxIterationDepth ? depth : MaxIterationDepth;
    PrepareRootSearch(w);

    // 10. Root moves; none is mate or stalemate.
    RootSearch root;
    PathMove* records[RootSlots];
    uint8_t count = 0;
    root.list = nullptr;
    root.records = records;
    root.offset = 0;
    root.lineQuiet = false;
    GenerateMoves(w.pos, w.lists, &root.list, &count);
    if (count == 0) {
        ReportNoMove(w, resultMove);
        return;
    }
    if (rootMoveFilterCount > 0) count = FilterRootMoves(root.list, count);
    root.count = count;

    // 11. to 13. Order them, the table move first, and one root record per move.
    OrderRootMoves(w, root.list, count);
    for (int i = 0; i < count; i++) {
        char text[8];
        FormatMove(w.pos, root.list[i], text);
        root.records[i] = NewPathMove(w.paths, text, root.list[i]);
    }

    // 14. Iterative deepening.
    root.current = 0;
    root.pawnValue = materialValue[Pawn | White];
    root.mateEnds = false;
    RootLines lines;
    const Weakening weak = SearchWeakening(w);
    const int requested = LinesRequested(w, weak);
    lines.count = requested < count ? requested : count;
    lines.completed = false;
    lines.depth = 0;
    int endIteration = maxDepth <= 0 ? 1 : maxDepth + 1;
    double iterationSeconds = -1.0;
    // The drive is set before the helpers start, and cleared once they have stopped, so that all see it.
    if (weak.driveMate) w.mateDriveColour = w.pos.sideToMove;
    // A weakened search runs alone: its strength is that of its node cap, whatever the thread count.
    if (!w.silent && !weak.active) StartHelpers(w, depth);
    w.nodeLimit = nodeLimit;
    const int firstDepth = maxDepth > 1 + w.depthOffset ? 1 + w.depthOffset : 1;
    for (int d = firstDepth; d <= maxDepth; d++) {
        endIteration = d;
        // 1. and 2. The root counts as a node; the node limit, the deadline and input stop here.
        w.nodes++;
        w.interiorNodes++;
        if ((w.nodeLimit != 0xffffffffu && w.nodes - w.nodeBase >= w.nodeLimit) ||
            (!w.silent && (DeadlineReached() || InputStopsSearch()))) {
            // Stopped at an iteration's start: the best move and score of the last iteration stand.
            SetStop(w, 1);
            break;
        }
        // 3. to 5. The root moves, the time for the statistics, the history credit.
        if (requested > 1) SearchRootLines(w, root, lines, d);
        else SearchRootMoves(w, root, d);
        if (!w.silent) {
            if (searchReport != nullptr && !StopRequested(w) && requested == 1)
                searchReport->iterationEnd(w, d, root.current, root.records[0]);
            iterationSeconds = ElapsedSeconds();
        }
        CreditBestRootMove(w, root.list[0], d);
        // A weakened search's node cap counts from the end of its first iteration, so every line gets a score.
        if (weak.active && d == firstDepth && weak.nodeCap < w.nodeLimit) w.nodeLimit = weak.nodeCap;
        // 6. and 7. A lost position or a stop ends the search.
        if (!game.analyzeMode && root.current < -MateThreshold) {
            if (!w.silent && game.postThinking) CorePrint("--> Best value loses, stop searching\n");
            break;
        }
        if (StopRequested(w) || root.mateEnds) break;
        if (d == maxDepth) endIteration = maxDepth + 1;
    }

    // 15. Finish, the helpers stopped first so that the counts are complete.
    if (!w.silent && !weak.active) StopHelpers();
    if (weak.driveMate) w.mateDriveColour = -1;
    if (weak.active) PickWeakenedMove(w, root, lines, weak);
    FinishThinking(w, root, endIteration, iterationSeconds, resultMove, score);
}

void Think(Position& gamePosition, int depth, Move* resultMove, int16_t* score) {
    ApplyRequestedThreads();
    CopyPosition(mainWorker.pos, gamePosition);
    mainWorker.table = ProcessTable();
    SearchRoot(mainWorker, depth, resultMove, score);
    gamePosition.psqSum[White] = mainWorker.pos.psqSum[White];
    gamePosition.psqSum[Black] = mainWorker.pos.psqSum[Black];
}
