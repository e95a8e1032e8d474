// One search's record: the position it searches and everything the search writes while it runs.
#pragma once

#include "board/makemove.h"
#include "board/movegen.h"
#include "position.h"
#include "search/ttable.h"
#include "search/variation.h"

// Nodes closer than this to the end of the per-ply stacks are scored statically and not searched.
constexpr int StackGuardMargin = 4;

struct SearchWorker {
    Position pos;                                    // the position searched; back at its root between searches
    MoveLists lists;                                 // the generator's list blocks
    PathPool paths;                                  // the records of the variations
    uint16_t history[2][SquareCount][SquareCount];   // [colour to move][from][to]
    uint32_t nodes, nodeBase, interiorNodes, leafNodes, quiesNodes, illegalTtMoves;
    uint32_t ttReads, ttHits, ttWrites, ttCollisions;
    uint16_t startPly;        // ply of the root of the current search
    uint16_t deepestPly;      // deepest ply the current search has reached (capture search included)
    int inputPollCountdown;   // interior nodes until the next look at the clock and the input
    TtTable table;            // the table this search probes and stores into
};

// The searches the front ends start; owned by search/worker.cpp.
extern SearchWorker mainWorker;

// Zeroes the worker's node and table counters.
void ResetWorkerCounters(SearchWorker& w);

// Plays a move in the search; the child's slot starts loading before the move is made (from a guessed key)
// and again, both levels, from the real key after it.
inline void MakeSearchMove(SearchWorker& w, const Move& m) {
    TtPrefetchChild(w, m);
    MakeMove(w.pos, m);
    TtPrefetch(w.table, w.pos.hashKeyHistory[w.pos.ply]);
}
