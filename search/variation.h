// Principal variations: the pooled records of a line and their printing.
#pragma once

#include "types.h"

// One record of a principal variation.
struct PathMove {
    char text[8];
    Move move;
    PathMove* next;
};

extern uint16_t allocatedPathMoves;   // records handed out and not yet released

// Allocates a record with the given text and move and no next; ends the process on failure.
PathMove* NewPathMove(const char* text, const Move& move);
// Releases a record and the whole line below it.
void ReleasePath(PathMove* record);
// Returns the records kept for reuse to the heap (a fresh process keeps none).
void ReleasePathPool();
// Prints the display texts of a variation, six to a line, padded to a whole line.
void PrintVariation(const PathMove* record);
// Trace output of the moves played from ply `from` to ply `to`.
void PrintPath(int from, int to);
