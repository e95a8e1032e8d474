// Time control: one deadline per search, compared with a steady millisecond clock.
#include "search/timecontrol.h"

#include <chrono>

#include "gamecontrol.h"
#include "search/worker.h"

int64_t searchDeadline = 0;
int64_t searchHardDeadline = INT64_MAX;
double searchStartTime = 0.0;
int64_t searchStartMs = 0;
int32_t searchTimeCapMs = 0;
int32_t searchDepthCap = 0;
uint32_t searchNodeCap = 0;

int64_t UsableClockMs(int64_t clockMs, int64_t overheadMs) {
    return clockMs - overheadMs - clockMs * ClockReservePercent / 100;
}

// A 64-bit steady clock: a 32-bit wall-clock millisecond count would wrap and misjudge deadlines,
// and the wall clock can jump; deadlines and elapsed times compare the same way on this scale.
int64_t ReadClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double ReadClockSeconds() { return static_cast<double>(ReadClockMs()) / 1000.0; }

// The node search stops itself at this many budgets (a fixed time per move stops at one), less the
// milliseconds that finishing the search and announcing the move take, so the whole move stays within.
static constexpr int64_t HardStopBudgets = 2;
static constexpr int64_t HardStopReserveMs = 25;

void StartSearchClock() {
    searchStartMs = ReadClockMs();
    searchStartTime = static_cast<double>(searchStartMs) / 1000.0;
    SetSearchDeadlines();
}

void SetSearchDeadlines() {
    // Analysis, and a UCI search that runs until it is stopped, have no deadline.
    const bool unlimited = game.analyzeMode || game.searchUntilStopped;
    searchDeadline = unlimited ? INT64_MAX : searchStartMs + game.moveTimeBudget;
    if (searchTimeCapMs > 0 && searchDeadline > searchStartMs + searchTimeCapMs) {
        searchDeadline = searchStartMs + searchTimeCapMs;
    }
    // The deadline is looked at only between iterations and after an iteration's first move, so one
    // deep iteration can run far past it and lose the game on time. The hard deadline stops the node
    // search itself: at the fixed time per move ("st"), else just short of two budgets, and never later
    // than half the clock that "time" reported (but never before the budget).
    if (unlimited) {
        searchHardDeadline = INT64_MAX;
    } else {
        const int64_t budget = game.moveTimeBudget > 0 ? game.moveTimeBudget : 0;
        int64_t allowed = game.fixedTimeMode ? budget : HardStopBudgets * budget - HardStopReserveMs;
        if (game.engineClock > 0 && allowed > static_cast<int64_t>(game.engineClock) * 5) {
            allowed = static_cast<int64_t>(game.engineClock) * 5;
        }
        searchHardDeadline = searchStartMs + (allowed > budget ? allowed : budget);
        if (searchHardDeadline > searchDeadline && searchTimeCapMs > 0) searchHardDeadline = searchDeadline;
    }
}

void CheckTime(SearchWorker& w) {
    if (ReadClockMs() < searchDeadline) {
        game.moveNowRequested = 0;
        SetStop(w, 0);
    } else {
        game.moveNowRequested = 1;
        SetStop(w, 1);
    }
}

bool DeadlineReached() { return ReadClockMs() >= searchDeadline; }

bool HardDeadlineReached() { return ReadClockMs() >= searchHardDeadline; }

double ElapsedSeconds() { return ReadClockSeconds() - searchStartTime; }

int32_t ElapsedCentiseconds() { return static_cast<int32_t>((ReadClockMs() - searchStartMs) / 10); }
