// One search's record: the position it searches and everything the search writes while it runs.
#pragma once

#include <atomic>

#include "board/makemove.h"
#include "board/movegen.h"
#include "positionrecord.h"
#include "search/ttable.h"
#include "search/variation.h"

// Nodes closer than this to the end of the per-ply stacks are scored statically and not searched.
constexpr int StackGuardMargin = 4;

// The stop signal of the front ends' searches: set by the input, the clock, the node limit or a mate found,
// and looked at by the search at every node. Owned by search/worker.cpp.
extern std::atomic<int> searchStop;

struct SearchWorker {
    Position pos;                                    // the position searched; back at its root between searches
    MoveLists lists;                                 // the generator's list blocks
    PathPool paths;                                  // the records of the variations
    uint16_t history[2][SquareCount][SquareCount];   // [colour to move][from][to]
    uint32_t nodes, nodeBase, interiorNodes, leafNodes, quiesNodes, illegalTtMoves;
    uint32_t ttReads, ttHits, ttWrites, ttCollisions;
    uint16_t startPly;                      // ply of the root of the current search
    uint16_t deepestPly;                    // deepest ply the current search has reached (capture search included)
    int inputPollCountdown;                 // interior nodes until the next look at the clock and the input
    TtTable table;                          // the table this search probes and stores into
    std::atomic<int>* stop = &searchStop;   // the stop signal this search obeys
    // 0: the voice, which reads the input and the clock, prints and keeps the progress record; 1: a search
    // that only searches and counts, stopped by its stop signal alone.
    int silent = 0;
    int depthOffset = 0;                       // iterations skipped at the start of each search (a helper's)
    uint32_t nodeLimit = 0xffffffffu;          // nodes after which this search stops (all ones: none)
    int mateDriveColour = -1;                  // the colour driving a bare king toward mate (MateDriveBonus); -1: none
    std::atomic<uint32_t> publishedNodes{0};   // a helper's nodes searched, as the voice's sums read them
};

// The searches the front ends start; owned by search/worker.cpp.
extern SearchWorker mainWorker;

// True once the worker's search is to stop.
inline bool StopRequested(const SearchWorker& w) { return w.stop->load(std::memory_order_relaxed) != 0; }
// Sets (1) or clears (0) the stop signal the worker obeys.
inline void SetStop(SearchWorker& w, int on) { w.stop->store(on, std::memory_order_relaxed); }

// Nodes the helpers searching beside the voice have searched; owned by search/threads.cpp.
uint32_t HelperNodes();

// The nodes that the lines of the search w voices show: every count the printed lines and the statistics
// give goes through here, with the counts of the helpers searching beside the voice added.
inline uint32_t SearchNodes(const SearchWorker& w) { return w.silent ? w.nodes : w.nodes + HelperNodes(); }

// Zeroes the worker's node and table counters.
void ResetWorkerCounters(SearchWorker& w);

// Plays a move in the search; the child's slot starts loading before the move is made (from a guessed key)
// and again, both levels, from the real key after it.
inline void MakeSearchMove(SearchWorker& w, const Move& m) {
    TtPrefetchChild(w, m);
    MakeMove(w.pos, m);
    TtPrefetch(w.table, w.pos.hashKeyHistory[w.pos.ply]);
}
