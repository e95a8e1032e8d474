// Principal variations: the pooled records of a line and their printing.
#pragma once

#include "positionrecord.h"

// One record of a principal variation.
struct PathMove {
    char text[8];
    Move move;
    PathMove* next;
};

// Released records kept for reuse, chained through next: the search allocates and releases a record at
// almost every node it improves, and the pool spares the heap that traffic. Each search has its own.
struct PathPool {
    PathMove* freeRecords;
    uint16_t allocated;   // records handed out and not yet released
};

// Allocates a record with the given text and move and no next; ends the process on failure.
PathMove* NewPathMove(PathPool& pool, const char* text, const Move& move);
// Releases a record and the whole line below it.
void ReleasePath(PathPool& pool, PathMove* record);
// Returns the records kept for reuse to the heap (a fresh process keeps none).
void ReleasePathPool(PathPool& pool);
// Prints the display texts of a variation, six to a line, padded to a whole line.
void PrintVariation(const PathMove* record);
// Trace output of the moves played from ply `from` to ply `to`.
void PrintPath(const Position& pos, int from, int to);
