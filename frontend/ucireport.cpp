// UCI search output: the scores and "info" lines of a search.
#include "frontend/ucireport.h"

#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "board/position.h"
#include "coreoutput.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

// The last line printed: depth, score, bound and first move; the iteration's end skips a repeat of it.
static int lastDepth = -1;
static int lastValue = 0;
static int lastBound = BoundExact;
static Move lastFirstMove = Move{0, 0, 0, 0, 0};

// Milliseconds of search after which root moves are named, and the longest gap between two lines that show the
// table's fill.
static const int64_t ProgressAfterMs = 1000;
static const int64_t FillLineIntervalMs = 1000;
static int64_t lastFillLineMs = 0;
// Most moves of a variation shown.
static const int MaxShownMoves = 128;

// The position a variation is replayed on, so that a move that is not legal where it stands ends it.
static Position walk;

// The engine's score of a pawn, and the centipawns UCI reports for it.
static const int EnginePawnScore = 80;
static const int CentipawnsPerPawn = 100;

// The engine's score in hundredths of a pawn, rounded half away from zero.
static int Centipawns(int value) {
    const int scaled = value * CentipawnsPerPawn;
    const int half = EnginePawnScore / 2;
    return (scaled >= 0 ? scaled + half : scaled - half) / EnginePawnScore;
}

// Writes the score as "cp X" (hundredths of a pawn) or "mate N" (mate given d plies away: (d + 1) / 2;
// mated: -(d / 2)).
static void FormatUciScore(int value, char* out, int size) {
    if (value > MateThreshold || value < -MateThreshold) {
        snprintf(out, static_cast<size_t>(size), "mate %d", MateDistanceMoves(value));
    } else {
        snprintf(out, static_cast<size_t>(size), "cp %d", Centipawns(value));
    }
}

// Appends the variation from line to text (at length, room for size): its moves while each is legal in the
// position the earlier ones reach from the root of w's search. Returns the new length.
static size_t AppendLegalVariation(const SearchWorker& w, const PathMove* line, char* text, size_t length,
                                   size_t size) {
    CopyPosition(walk, w.pos);
    while (walk.ply > w.startPly) UnmakeMove(walk);
    int shown = 0;
    for (const PathMove* record = line; record != nullptr && shown < MaxShownMoves; record = record->next, shown++) {
        if (record->move.from == NoSquare || length + 8 >= size) break;
        if (walk.ply + 1 >= PlyStackSize || !IsLegalMove(walk, record->move)) break;
        MakeMove(walk, record->move);
        char move[6];
        FormatUciMove(record->move, move);
        length += static_cast<size_t>(snprintf(text + length, size - length, "%s%s", shown == 0 ? " pv " : " ", move));
    }
    return length;
}

// Prints one "info" line for iteration depth with the given score and the variation that starts at line, up to
// its first move that is not legal where it is played; lineNumber > 0 adds "multipv N".
static void PrintUciInfo(SearchWorker& w, int depth, int value, int bound, const PathMove* line, int lineNumber) {
    char score[32];
    FormatUciScore(value, score, sizeof score);
    const int64_t now = ReadClockMs();
    const int64_t elapsed = now - searchStartMs;
    const unsigned long searched = static_cast<unsigned long>(SearchNodes(w) - w.nodeBase);
    const unsigned long perSecond = static_cast<unsigned long>(static_cast<double>(searched) * 1000.0 /
                                                               static_cast<double>(elapsed > 0 ? elapsed : 1));
    int selective = static_cast<int>(w.deepestPly) - static_cast<int>(w.startPly);
    if (selective < depth) selective = depth;
    char number[24] = "";
    if (lineNumber > 0) snprintf(number, sizeof number, " multipv %d", lineNumber);
    // The line is built whole, the variation included, and written at once.
    char text[160 + 6 * MaxShownMoves];
    size_t length = static_cast<size_t>(
        snprintf(text, sizeof text, "info depth %d seldepth %d%s score %s%s nodes %lu nps %lu time %lld hashfull %d",
                 depth, selective, number, score,
                 bound == BoundLower   ? " lowerbound"
                 : bound == BoundUpper ? " upperbound"
                                       : "",
                 searched, perSecond, static_cast<long long>(elapsed), SampleFillPermille()));
    length = AppendLegalVariation(w, line, text, length, sizeof text);
    CorePrint(text);
    CorePrint("\n");
    lastFillLineMs = now;
    lastDepth = depth;
    lastValue = value;
    lastBound = bound;
    lastFirstMove = line != nullptr ? line->move : Move{0, 0, 0, 0, 0};
}

// "info currmove M currmovenumber N" for a root move, once the search has run for more than a second.
static void PrintUciCurrentMove(const Move& move, int number) {
    if (ReadClockMs() - searchStartMs <= ProgressAfterMs) return;
    char text[6];
    FormatUciMove(move, text);
    CorePrintf("info currmove %s currmovenumber %d\n", text, number);
}

// The nodes, time and table fill, when no line has shown the fill for a second.
static void PrintUciProgress(SearchWorker& w) {
    const int64_t now = ReadClockMs();
    const int64_t since = lastFillLineMs > searchStartMs ? lastFillLineMs : searchStartMs;
    if (now - since < FillLineIntervalMs) return;
    lastFillLineMs = now;
    const int64_t elapsed = now - searchStartMs;
    const unsigned long searched = static_cast<unsigned long>(SearchNodes(w) - w.nodeBase);
    const unsigned long perSecond = static_cast<unsigned long>(static_cast<double>(searched) * 1000.0 /
                                                               static_cast<double>(elapsed > 0 ? elapsed : 1));
    CorePrintf("info nodes %lu nps %lu time %lld hashfull %d\n", searched, perSecond, static_cast<long long>(elapsed),
               SampleFillPermille());
}

// Prints the iteration's line unless the last line printed already showed the same depth, exact score and
// first move.
static void PrintUciIterationEnd(SearchWorker& w, int depth, int value, const PathMove* line) {
    const Move first = line != nullptr ? line->move : Move{0, 0, 0, 0, 0};
    if (lastDepth == depth && lastBound == BoundExact && lastValue == value && MoveEquals(lastFirstMove, first)) return;
    PrintUciInfo(w, depth, value, BoundExact, line, 0);
}

const SearchReport uciSearchReport = {PrintUciInfo, PrintUciCurrentMove, PrintUciProgress, PrintUciIterationEnd};
