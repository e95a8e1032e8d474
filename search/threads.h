// The search threads: helpers that search the voice's root beside it over the shared table (Lazy SMP).
#pragma once

#include <cstdint>

#include "search/worker.h"

// Thread counts a search can use, the voice included.
constexpr int MinSearchThreads = 1;
constexpr int MaxSearchThreads = 256;

// The thread count the next search uses (the voice included).
int SearchThreadCount();
// Makes the pool hold threads - 1 helpers (threads already bounded to MinSearchThreads .. MaxSearchThreads);
// returns the count in effect afterwards: the old one when the system refuses a thread or its memory.
int SetSearchThreadCount(int threads);
// Starts every helper on a copy of the voice's root position (its evaluation tables built) to depth.
void StartHelpers(const SearchWorker& voice, int depth);
// Stops the helpers of the current search and waits until each has finished its root store.
void StopHelpers();
// Publishes a helper's nodes searched so far for the voice's sums.
void PublishHelperNodes(SearchWorker& w);
// The thread count asked for; a search in progress keeps its own, the next search starts with this one.
void RequestSearchThreads(int threads);
// The thread count asked for last.
int RequestedSearchThreads();
// Brings the pool to the count asked for (called between searches); when the system cannot start them all,
// says so and keeps the old count. Returns the count in effect.
int ApplyRequestedThreads();
// Ends and joins every helper (process exit).
void ShutDownHelpers();
