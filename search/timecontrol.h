// Search deadline and clock checks.
#pragma once

#include <cstdint>

extern int64_t searchDeadline;    // milliseconds on the ReadClockMs scale
extern double searchStartTime;    // seconds

// Milliseconds of a steady clock.
int64_t ReadClockMs();
// Seconds of the same clock, as a double.
double ReadClockSeconds();
// Sets the deadline from moveTimeBudget (start of a search).
void StartSearchClock();
// Clears moveNowRequested and abortSearch before the deadline, sets both after it.
void CheckTime();
// True once the deadline has been reached.
bool DeadlineReached();
// Seconds since the search started.
double ElapsedSeconds();
