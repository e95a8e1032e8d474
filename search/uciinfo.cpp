// UCI search output: the scores and "info" lines of a search.
#include "search/uciinfo.h"

#include <cstdio>
#include <cstring>

#include "board/moveformat.h"
#include "coreoutput.h"
#include "search/timecontrol.h"
#include "search/ttable.h"

// The last line printed: depth, score, bound and first move; the iteration's end skips a repeat of it.
static int lastDepth = -1;
static int lastValue = 0;
static int lastBound = BoundExact;
static Move lastFirstMove = Move{0, 0, 0, 0, 0};

// The engine's score of a pawn, and the centipawns UCI reports for it.
static const int EnginePawnScore = 80;
static const int CentipawnsPerPawn = 100;

// The engine's score in hundredths of a pawn, rounded half away from zero.
static int Centipawns(int value) {
    const int scaled = value * CentipawnsPerPawn;
    const int half = EnginePawnScore / 2;
    return (scaled >= 0 ? scaled + half : scaled - half) / EnginePawnScore;
}

void FormatUciScore(int value, char* out, int size) {
    if (value > MateThreshold || value < -MateThreshold) {
        snprintf(out, static_cast<size_t>(size), "mate %d", MateDistanceMoves(value));
    } else {
        snprintf(out, static_cast<size_t>(size), "cp %d", Centipawns(value));
    }
}

void PrintUciInfo(SearchWorker& w, int depth, int value, int bound, const PathMove* line) {
    char score[32];
    FormatUciScore(value, score, sizeof score);
    const int64_t elapsed = ReadClockMs() - searchStartMs;
    const unsigned long searched = static_cast<unsigned long>(SearchNodes(w) - w.nodeBase);
    const unsigned long perSecond = static_cast<unsigned long>(static_cast<double>(searched) * 1000.0 /
                                                               static_cast<double>(elapsed > 0 ? elapsed : 1));
    int selective = static_cast<int>(w.deepestPly) - static_cast<int>(w.startPly);
    if (selective < depth) selective = depth;
    // The line is built whole, the variation included, and written at once.
    char text[160 + 6 * 128];
    size_t length = static_cast<size_t>(
        snprintf(text, sizeof text, "info depth %d seldepth %d score %s%s nodes %lu nps %lu time %lld hashfull %d",
                 depth, selective, score,
                 bound == BoundLower   ? " lowerbound"
                 : bound == BoundUpper ? " upperbound"
                                       : "",
                 searched, perSecond, static_cast<long long>(elapsed), SampleFillPermille()));
    int shown = 0;
    for (const PathMove* record = line; record != nullptr && shown < 128; record = record->next, shown++) {
        if (record->move.from == NoSquare || length + 8 >= sizeof text) break;
        char move[6];
        FormatUciMove(record->move, move);
        length +=
            static_cast<size_t>(snprintf(text + length, sizeof text - length, "%s%s", shown == 0 ? " pv " : " ", move));
    }
    CorePrint(text);
    CorePrint("\n");
    lastDepth = depth;
    lastValue = value;
    lastBound = bound;
    lastFirstMove = line != nullptr ? line->move : Move{0, 0, 0, 0, 0};
}

void PrintUciIterationEnd(SearchWorker& w, int depth, int value, const PathMove* line) {
    const Move first = line != nullptr ? line->move : Move{0, 0, 0, 0, 0};
    if (lastDepth == depth && lastBound == BoundExact && lastValue == value && MoveEquals(lastFirstMove, first)) return;
    PrintUciInfo(w, depth, value, BoundExact, line);
}
