// The node search.
#pragma once

#include "position.h"
#include "search/counters.h"
#include "search/variation.h"

extern int searchStoppedByInput;   // the last search was stopped by a waiting input line (analysis only)

// Node search of the current position; slot holds the node's variation.
int16_t AlphaBeta(int depth, int alpha, int beta, PathMove** slot);
// Starts the count of nodes between two looks at the input afresh (process start).
void ResetInputPoll();

