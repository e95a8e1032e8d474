// Searches with helper threads: the move played is the main thread's and legal, its last thinking line shows
// it, and the printed node counts are the sum over the threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "search/worker.h"
#include "settings.h"

namespace {

constexpr int32_t UnlimitedBudget = 33554432;

// A fresh game with thinking output and the statistics on, searched with threads threads.
class SearchThreads : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        InitAll();
        testing::internal::GetCapturedStdout();
        game.uciMode = 0;
        game.postThinking = 1;
        game.analyzeMode = 0;
        game.icsMode = 0;
        game.positionEdited = 0;
        game.moveNowRequested = 0;
        game.moveTimeBudget = UnlimitedBudget;
        searchStop.store(0);
        settings.showHashStats = 1;
    }
    void TearDown() override {
        testing::internal::CaptureStdout();
        RequestSearchThreads(1);
        testing::internal::GetCapturedStdout();
        settings.showHashStats = 0;
        EXPECT_EQ(SearchThreadCount(), 1);
        EXPECT_EQ(mainWorker.paths.allocated, 0) << "a path record leaked";
        EXPECT_EQ(mainWorker.lists.allocated, 0) << "a move list leaked";
    }
};

// True when m is among the legal moves of p.
bool IsLegal(Position& p, const Move& m) {
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(p, mainWorker.lists, &list, &count);
    bool found = false;
    for (int i = 0; i < count; i++) found = found || MoveEquals(list[i], m);
    if (count != 0) ReleaseMoveList(mainWorker.lists, list);
    return found;
}

// The last thinking line of out ("depth score time nodes first-move ..."), with its nodes and first move.
struct ThinkingLine {
    unsigned long nodes = 0;
    std::string firstMove;
};
ThinkingLine LastThinkingLine(const std::string& out) {
    ThinkingLine last;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        int depth = 0, score = 0, time = 0;
        unsigned long nodes = 0;
        char first[16] = "";
        if (sscanf(line.c_str(), "%d %d %d %lu %15s", &depth, &score, &time, &nodes, first) == 5) {
            last.nodes = nodes;
            last.firstMove = first;
        }
    }
    return last;
}

// The total of the statistics line "N nodes (int:...".
unsigned long StatisticsNodes(const std::string& out) {
    const size_t at = out.find(" nodes (int:");
    if (at == std::string::npos) return 0;
    const size_t start = out.rfind('\n', at) + 1;
    return std::stoul(out.substr(start, at - start));
}

TEST_F(SearchThreads, MoveIsTheMainThreadsAndNodesAreSummed) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    };
    for (int threads : {2, 4}) {
        for (const char* fen : fens) {
            SCOPED_TRACE(std::string(fen) + " at " + std::to_string(threads) + " threads");
            char error[128] = "";
            testing::internal::CaptureStdout();
            RequestSearchThreads(threads);
            ASSERT_TRUE(SetupFromFen(pos, fen, error, sizeof error)) << error;
            ClearTranspositionTable();
            Move move{};
            int16_t score = 0;
            Think(pos, 6, &move, &score);
            const std::string out = testing::internal::GetCapturedStdout();
            ASSERT_EQ(SearchThreadCount(), threads);
            EXPECT_TRUE(IsLegal(pos, move)) << out;
            char text[8];
            FormatMove(pos, move, text);
            char trimmed[8] = "";
            sscanf(text, "%7s", trimmed);
            const ThinkingLine last = LastThinkingLine(out);
            EXPECT_EQ(last.firstMove, trimmed) << out;
            // Every thread's nodes are in the total; the helpers searched.
            EXPECT_GT(HelperNodes(), 0u);
            EXPECT_EQ(StatisticsNodes(out), static_cast<unsigned long>(mainWorker.nodes) + HelperNodes()) << out;
            EXPECT_LE(last.nodes, StatisticsNodes(out) + mainWorker.nodeBase) << out;
        }
    }
}

// A change of the count between searches resizes the pool; a count the pool already has changes nothing.
TEST_F(SearchThreads, PoolFollowsTheCountBetweenSearches) {
    for (int threads : {3, 3, 8, 1, 2}) {
        testing::internal::CaptureStdout();
        RequestSearchThreads(threads);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "");
        EXPECT_EQ(SearchThreadCount(), threads);
        EXPECT_EQ(RequestedSearchThreads(), threads);
    }
}

}   // namespace
