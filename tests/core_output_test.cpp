// The core's output interface: the set-up, the search and its statistics write through the interface a front
// end puts in place, nothing past it to standard output.
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "coreoutput.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/think.h"
#include "search/worker.h"
#include "settings.h"

namespace {

std::string kept;
int flushes = 0;

// A front end's interface that keeps the text.
void Keep(const char* text) { kept += text; }
void CountFlush() { flushes++; }

// The set-up of a game and a search with thinking lines and statistics: every line reaches the interface in
// order, standard output gets none, and the set-up's report is passed on before the table is allocated.
TEST(CoreOutput, SetUpAndSearchWriteThroughTheInterface) {
    kept.clear();
    flushes = 0;
    testing::internal::CaptureStdout();
    coreOutput = CoreOutput{Keep, CountFlush};
    InitAll();
    const size_t setUpLength = kept.size();
    const int setUpFlushes = flushes;
    game.postThinking = 1;
    game.analyzeMode = 0;
    game.uciMode = 0;
    game.moveNowRequested = 0;
    game.moveTimeBudget = 33554432;
    settings.showHashStats = 1;
    searchStop.store(0);
    char error[128] = "";
    const bool ok = SetupFromFen(pos, "6k1/5ppp/8/8/8/8/1Q3PPP/1R4K1 w - - 0 1", error, sizeof error);
    Move move{};
    int16_t score = 0;
    Think(pos, 3, &move, &score);
    coreOutput = standardOutput;
    settings.showHashStats = 0;
    const std::string printed = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(printed, "");
    const std::string setUp = kept.substr(0, setUpLength);
    EXPECT_NE(setUp.find("Choosing default transpo 1\n"), std::string::npos) << setUp;
    EXPECT_NE(setUp.find("Initializing transposition table"), std::string::npos) << setUp;
    EXPECT_GE(setUpFlushes, 1);
    const std::string search = kept.substr(setUpLength);
    EXPECT_NE(search.find(" 1 100001 "), std::string::npos) << search;   // the mate in one: 100000 + 1
    EXPECT_NE(search.find("b2-b8"), std::string::npos) << search;
    EXPECT_NE(search.find("--> Shortest mate found, stop searching\n"), std::string::npos) << search;
    EXPECT_NE(search.find(" nodes (int:"), std::string::npos) << search;
    EXPECT_NE(search.find(" collisions, "), std::string::npos) << search;
}

}   // namespace
