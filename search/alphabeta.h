// The node search.
#pragma once

#include "positionrecord.h"
#include "search/variation.h"
#include "search/worker.h"

extern int searchStoppedByInput;   // the last search was stopped by a waiting input line

// Node search of the current position; slot holds the node's variation.
int16_t AlphaBeta(SearchWorker& w, int depth, int alpha, int beta, PathMove** slot);
// Starts the count of nodes between two looks at the input afresh (process start).
void ResetInputPoll(SearchWorker& w);
// Asks the front end about waiting input (searchInputCheck); true, with searchStoppedByInput set, when the
// search must stop for it.
bool InputStopsSearch();
