// The capture search and its static score.
#pragma once

#include "search/variation.h"
#include "search/worker.h"

// Capture search with the caller's probe result (ttDepth -2: probe here).
int16_t Quiescence(SearchWorker& w, int alpha, int beta, PathMove** slot, int ttDepth, int ttValueIn, int ttFlag,
                   uint32_t ttNodes);
// Static score of a quiescence node, with mate and stalemate found without generation.
int16_t StandPat(SearchWorker& w, int ttDepth, int ttValueIn, int ttFlag, uint32_t ttNodes);
