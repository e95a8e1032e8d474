// The hard deadline: a deep iteration cannot run past the clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/fen.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/alphabeta.h"
#include "search/timecontrol.h"

#include "search/worker.h"

namespace {

// The search record the tests search with: the one of the front ends' searches.
SearchWorker& w = mainWorker;

struct HardDeadlineCase {
    const char* name;
    int fixedTime;
    int32_t budget;    // milliseconds
    int32_t clock;     // centiseconds, 0: none reported
    int64_t allowed;   // expected milliseconds from the start of the search
};

// The node search may run to the fixed time per move, else two budgets less a reserve of 25 ms for
// announcing the move, never past half the clock, never short of the budget.
TEST(SearchClock, HardDeadlineFollowsTheBudgetAndTheClock) {
    const HardDeadlineCase cases[] = {
        {"fixed time per move", 1, 5000, 0, 5000},
        {"fixed time capped by the clock earlier", 1, 900, 1000, 900},
        {"clock budget, two times less the reserve", 0, 220, 0, 415},
        {"two budgets just within half the clock", 0, 220, 84, 415},
        {"two budgets just past half the clock", 0, 220, 82, 410},
        {"a budget shorter than the reserve", 0, 20, 0, 20},
        {"half the clock is the limit", 0, 3000, 1000, 5000},
        {"budget above half the clock stays", 0, 6000, 1000, 6000},
        {"no budget", 0, 0, 0, 0},
    };
    const GameControl saved = game;
    for (const HardDeadlineCase& c : cases) {
        game.analyzeMode = 0;
        game.fixedTimeMode = c.fixedTime;
        game.moveTimeBudget = c.budget;
        game.engineClock = c.clock;
        StartSearchClock();
        EXPECT_EQ(searchHardDeadline - searchStartMs, c.allowed) << c.name;
        EXPECT_GE(searchHardDeadline, searchDeadline) << c.name;
    }
    game.analyzeMode = 1;
    StartSearchClock();
    EXPECT_EQ(searchHardDeadline, INT64_MAX) << "analysis has no deadline";
    game = saved;
}

// Every clock keeps the move overhead and 5 % of itself: a move of the last one to the time control plans at
// most the rest.
TEST(SearchClock, UsableClockKeepsTheOverheadAndFivePercent) {
    const struct {
        int64_t clockMs, overheadMs, usable;
    } cases[] = {
        {2000, 30, 2000 - 30 - 100},
        {60000, 30, 60000 - 30 - 3000},
        {2000, 100, 2000 - 100 - 100},
        {19, 0, 19},
        {0, 30, -30},
        {100, 5000, 100 - 5000 - 5},
    };
    for (const auto& c : cases) EXPECT_EQ(UsableClockMs(c.clockMs, c.overheadMs), c.usable) << c.clockMs;
}

// Past the hard deadline the node search stops itself within a bounded number of nodes.
TEST(SearchClock, NodeSearchStopsAtTheHardDeadline) {
    testing::internal::CaptureStdout();
    InitAll();
    char error[128] = "";
    ASSERT_TRUE(SetupFromFen(w.pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", error,
                             sizeof error))
        << error;
    game.analyzeMode = 0;
    searchStop.store(0);
    w.startPly = w.pos.ply;
    searchHardDeadline = ReadClockMs() - 1;
    w.nodes = w.nodeBase = w.interiorNodes = 0;
    PathMove* slot = nullptr;
    EXPECT_EQ(AlphaBeta(w, 12, -16000, 16000, &slot), -16000);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(searchStop.load(), 1);
    // The clock is looked at every 1024 node-search nodes; a depth-12 search would take many millions.
    EXPECT_LT(w.nodes, 200000u);
    ReleasePath(w.paths, slot);
    searchStop.store(0);
    searchHardDeadline = INT64_MAX;
}

}   // namespace
