// Time control.
#include "search/timecontrol.h"

int64_t searchDeadline = 0;
double searchStartTime = 0.0;

int64_t ReadClockMs() { return 0; }
double ReadClockSeconds() { return 0.0; }
void StartSearchClock() {}
void CheckTime() {}
bool DeadlineReached() { return true; }
double ElapsedSeconds() { return 0.0; }
