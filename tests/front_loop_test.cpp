// The command loop run in-process: clock and size commands, "go", the set-up marker, setboard and guards.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstdio>
#include <string>

#include "board/hashkeys.h"
#include "frontend/commandloop.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/startup.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/worker.h"
#include "settings.h"

// Clock lines and the state they leave.
struct ClockCase {
    const char* input;
    int32_t engineClock, levelIncrement, moveTimeBudget;
    int fixedTimeMode;
};

static const ClockCase clockCases[] = {
    // A base in minutes:seconds keeps the fractional increment (milliseconds).
    {"level 0 0:10 0.1\n", 1000, 100, 0, 0},
    {"level 0 0:10 0.1\ntime 1000\n", 1000, 100, 100 + (1000 / 40) * 10, 0},
    {"level 40 5 2\n", 30000, 2000, 0, 0},
    {"level 40 5 2\ntime 30000\n", 30000, 2000, 2000 + 750 * 10, 0},
    // An increment larger than the clock left: the budget stays within the clock, less 100 ms and 5 %.
    {"level 0 1 5\ntime 200\n", 200, 5000, 2000 - 100 - 100, 0},
    // Five minutes on the clock give seven and a half seconds.
    {"time 30000\n", 30000, 0, 7500, 0},
    // Decimal seconds per move.
    {"st 0.5\n", 0, 0, 500, 1},
    {"st 60\n", 0, 0, 60000, 1},
    // Under "st" a clock line caps the fixed budget (less the same reserve) instead of replacing it.
    {"st 2\ntime 30000\n", 30000, 0, 2000, 1},
    {"st 2\ntime 150\n", 150, 0, 1500 - 100 - 75, 1},
    {"st 2\ntime 5\n", 5, 0, 10, 1},
    // "level" ends the fixed time.
    {"st 2\nlevel 0 1 0\ntime 6000\n", 6000, 0, 1500, 0},
    // Missing and malformed numbers change nothing; negative and huge ones are clamped.
    {"time 500\ntime\ntime x\n", 500, 0, 120, 0},
    {"st 3\nst\n", 0, 0, 3000, 1},
    {"time -200\n", 0, 0, 0, 0},
    {"time 99999999999999\n", 2147483647, 0, 33554432, 0},
    {"st -4\n", 0, 0, 0, 1},
    {"st 99999999999999\n", 0, 0, 33554432, 1},
    {"level 0 -5 -1\n", 0, 0, 0, 0},
    {"level 0 99999999999 99999999999\n", 2147483647, 33554432, 0, 0},
    {"sd 7\n", 0, 0, 33554432, 0},
};

TEST(FrontLoop, ClockCommands) {
    for (const ClockCase& c : clockCases) {
        game = GameControl{};
        RunLoop(c.input);
        EXPECT_EQ(game.engineClock, c.engineClock) << c.input;
        EXPECT_EQ(game.levelIncrement, c.levelIncrement) << c.input;
        EXPECT_EQ(game.moveTimeBudget, c.moveTimeBudget) << c.input;
        EXPECT_EQ(game.fixedTimeMode, c.fixedTimeMode) << c.input;
    }
}

TEST(FrontLoop, TimeAdjustOfHundredOrMoreUsesTheBuiltInDivisor) {
    for (int adjust : {100, 250}) {
        game = GameControl{};
        game.timeAdjust = adjust;
        RunLoop("time 4000\n");
        EXPECT_EQ(game.moveTimeBudget, (4000 / 40) * 10) << adjust;
    }
    game = GameControl{};
    game.timeAdjust = 90;
    RunLoop("time 4000\n");
    EXPECT_EQ(game.moveTimeBudget, (4000 / 10) * 10);
    // A divisor of 1 would plan the whole clock: the reserve of 100 ms and 5 % stays.
    game = GameControl{};
    game.timeAdjust = 99;
    RunLoop("time 4000\n");
    EXPECT_EQ(game.moveTimeBudget, 40000 - 100 - 2000);
}

TEST(FrontLoop, DepthTakesTheLowByteSigned) {
    const struct {
        const char* input;
        int32_t depth;
    } cases[] = {{"sd 6\n", 6}, {"sd 200\n", -56}, {"sd -3\n", 0}, {"sd 1000\n", -1}, {"sd\n", 96}};
    for (const auto& c : cases) {
        game = GameControl{};
        RunLoop(c.input);
        EXPECT_EQ(game.searchDepth, c.depth) << c.input;
    }
}

TEST(FrontLoop, IcsAndRelayFlags) {
    game = GameControl{};
    RunLoop("ics freechess.org\n");
    EXPECT_EQ(game.icsMode, 1);
    RunLoop("ics -\n");
    EXPECT_EQ(game.icsMode, 0);
    RunLoop("xboard\npost\n");
    EXPECT_EQ(game.xboardMode, 1);
    EXPECT_EQ(game.postThinking, 1);
    EXPECT_EQ(game.boardAfterMove, 0);
    RunLoop("nopost\n?\n");
    EXPECT_EQ(game.postThinking, 0);
    EXPECT_EQ(game.boardAfterMove, 1);
    EXPECT_EQ(game.moveNowRequested, 1);
    EXPECT_EQ(searchStop.load(), 1);
}

// The start-up options, run in-process on an empty input.
TEST(FrontStartup, SizeAndSeedOptions) {
    const struct {
        std::vector<std::string> args;
        int bits, chosen, seedFixed;
        uint32_t seed;
    } cases[] = {
        {{}, 0, 0, 0, 0},
        {{"-hash-22", "-hash-3"}, 20, 1, 0, 0},
        {{"unknown", "-hash-6"}, 17, 1, 0, 0},
        {{"-hash-12", "x", "-hash-82"}, 22, 1, 0, 0},
        {{"-hash-164"}, 23, 1, 0, 0},
        {{"-Hash-3", "-hash-32x", "-hash-"}, 0, 0, 0, 0},
        {{"-hash-32"}, 19, 1, 0, 0},
        {{"-seed", "12345", "-hash-3"}, 16, 1, 1, 12345},
        {{"-seed", "-hash-3"}, 16, 1, 0, 0},
        {{"-seed", "12x"}, 0, 0, 0, 0},
        {{"-seed", "4294967296"}, 0, 0, 0, 0},
        {{"-seed", "4294967295"}, 0, 0, 1, 4294967295u},
    };
    FILE* empty = tmpfile();
    for (const auto& c : cases) {
        game = GameControl{};
        hashSeedFixed = 0;
        hashSeedValue = 0;
        std::vector<std::string> store = {"velmora"};
        store.insert(store.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& s : store) argv.push_back(&s[0]);
        argv.push_back(nullptr);
        rewind(empty);
        inputStream = empty;
        testing::internal::CaptureStdout();
        int status = EngineMain(static_cast<int>(store.size()), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        inputStream = stdin;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(game.hashSizeBits, c.bits) << store.size();
        EXPECT_EQ(game.hashSizeChosen, c.chosen) << store.size();
        EXPECT_EQ(hashSeedFixed, c.seedFixed) << store.size();
        EXPECT_EQ(hashSeedValue, c.seed) << store.size();
        EXPECT_NE(out.find("Allocated move lists: 0\nAllocated path moves: 0\n"), std::string::npos);
    }
    fclose(empty);
    hashSeedFixed = 0;
}
