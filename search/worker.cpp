// The search record of the front ends' searches, and the reset of a record's counters.
#include "search/worker.h"

std::atomic<int> searchStop{0};
SearchWorker mainWorker;

void ResetWorkerCounters(SearchWorker& w) {
    w.nodes = w.nodeBase = w.interiorNodes = w.leafNodes = w.quiesNodes = w.illegalTtMoves = 0;
    w.ttReads = w.ttHits = w.ttWrites = w.ttCollisions = 0;
}
