// Search deadline and clock checks.
#pragma once

#include <cstdint>

struct SearchWorker;

extern int64_t searchDeadline;       // milliseconds on the ReadClockMs scale
extern int64_t searchHardDeadline;   // the node search stops itself here, so that no iteration loses on time
extern double searchStartTime;       // seconds
extern int64_t searchStartMs;        // milliseconds on the ReadClockMs scale, start of the current search
// Limits for a harness that runs many short searches (0: none); the engine itself never sets them.
extern int32_t searchTimeCapMs;   // every search's time, milliseconds, analysis included
extern int32_t searchDepthCap;    // every search's depth limit
extern uint32_t searchNodeCap;    // nodes after which capture searches stand pat

// The share of the clock that every move leaves untouched, besides the overhead of sending the move.
constexpr int64_t ClockReservePercent = 5;
// The most of a clock of clockMs that one move may plan to use: the clock less the overhead and
// ClockReservePercent of the clock (below zero on a clock shorter than that reserve).
int64_t UsableClockMs(int64_t clockMs, int64_t overheadMs);

// Milliseconds of a steady clock.
int64_t ReadClockMs();
// Seconds of the same clock, as a double.
double ReadClockSeconds();
// Sets the start time and the deadline from moveTimeBudget (start of a search); no deadline while analysing.
void StartSearchClock();
// Sets both deadlines from moveTimeBudget, counted from the current search's start (a UCI "ponderhit" calls it
// again, so that the time spent pondering counts as spent).
void SetSearchDeadlines();
// Clears moveNowRequested and the worker's stop signal before the deadline, sets both after it.
void CheckTime(SearchWorker& w);
// True once the deadline has been reached.
bool DeadlineReached();
// True once the hard deadline has been reached.
bool HardDeadlineReached();
// Seconds since the search started.
double ElapsedSeconds();
// Hundredths of a second since the search started, truncated.
int32_t ElapsedCentiseconds();
