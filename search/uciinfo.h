// UCI search output: the scores and "info" lines of a search.
#pragma once

#include "alphabeta.h"

// What a reported score is: the exact value, or a bound from a window the score fell outside.
enum ScoreBound { BoundExact = 0, BoundLower = 1, BoundUpper = 2 };

// Writes the score as "cp X" (hundredths of a pawn) or "mate N" (mate given d plies away: (d + 1) / 2;
// mated: -(d / 2)).
void FormatUciScore(int value, char* out, int size);
// Prints one "info" line for iteration depth with the given score and the variation that starts at line, the
// variation up to its first move that is not legal where it is played; lineNumber > 0 adds "multipv N".
void PrintUciInfo(SearchWorker& w, int depth, int value, int bound, const PathMove* line, int lineNumber = 0);
// "info currmove M currmovenumber N" for a root move, once the search has run for more than a second.
void PrintUciCurrentMove(const Move& move, int number);
// The nodes, time and table fill, when no line has shown the fill for a second (the voice's polls).
void PrintUciProgress(SearchWorker& w);
// At an iteration's end: prints its line unless the last line printed already showed the same depth, exact
// score and first move.
void PrintUciIterationEnd(SearchWorker& w, int depth, int value, const PathMove* line);
