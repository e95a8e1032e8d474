// The report interface of a running search: the lines a protocol with words of its own shows for a search.
// The front end that speaks that protocol supplies it; the search calls it from its main thread only.
#pragma once

#include "positionrecord.h"
#include "search/variation.h"
#include "search/worker.h"

// What a reported score is: the exact value, or a bound from a window the score fell outside.
enum ScoreBound { BoundExact = 0, BoundLower = 1, BoundUpper = 2 };

struct SearchReport {
    // One line for iteration depth with the given score and bound and the variation that starts at line;
    // lineNumber > 0 is the line's rank when several lines are searched.
    void (*line)(SearchWorker& w, int depth, int value, int bound, const PathMove* line, int lineNumber);
    // The root move being searched and its number, once the search has run for a while.
    void (*currentMove)(const Move& move, int number);
    // The nodes, time and table fill, at the search's input polls.
    void (*progress)(SearchWorker& w);
    // The iteration's end: its line, unless the last line already showed the same depth, score and move.
    void (*iterationEnd)(SearchWorker& w, int depth, int value, const PathMove* line);
};

// The session's report; null where the search prints xboard's thinking lines itself.
extern const SearchReport* searchReport;   // owned by search/report.cpp
