// Search records: searches that run at the same time in one process, each on its own record, table and stop
// signal, give exactly what each gives alone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/think.h"
#include "search/ttable.h"
#include "search/worker.h"
#include "settings.h"

namespace {

constexpr int SearchDepth = 6;

// What a search gives: its move, its score and its node counts.
struct Outcome {
    Move move;
    int16_t score;
    uint32_t nodes, interiorNodes, leafNodes, quiesNodes;
    uint16_t deepestPly;
};

// A silent search of fen on a record, table and stop signal of its own; the table has as many entries as the
// process's.
struct OwnSearch {
    std::unique_ptr<SearchWorker> worker = std::make_unique<SearchWorker>();
    std::vector<TtEntry> entries = std::vector<TtEntry>(static_cast<size_t>(2) << nrTtBits);
    std::atomic<int> stop{0};
    Outcome outcome{};

    explicit OwnSearch(const char* fen) {
        SearchWorker& w = *worker;
        char error[128] = "";
        testing::internal::CaptureStdout();
        EXPECT_TRUE(SetupFromFen(w.pos, fen, error, sizeof error)) << fen << ": " << error;
        testing::internal::GetCapturedStdout();
        w.table = TtTable{entries.data(), nrTtBits};
        w.stop = &stop;
        w.silent = 1;
    }
    ~OwnSearch() {
        ReleasePooledLists(worker->lists);
        ReleasePathPool(worker->paths);
    }
    void Run() {
        SearchWorker& w = *worker;
        SearchRoot(w, SearchDepth, &outcome.move, &outcome.score);
        outcome.nodes = w.nodes;
        outcome.interiorNodes = w.interiorNodes;
        outcome.leafNodes = w.leafNodes;
        outcome.quiesNodes = w.quiesNodes;
        outcome.deepestPly = w.deepestPly;
    }
};

// Each search of fens, one after the other.
std::vector<std::unique_ptr<OwnSearch>> SearchesOf(const std::vector<const char*>& fens) {
    std::vector<std::unique_ptr<OwnSearch>> searches;
    for (const char* fen : fens) searches.push_back(std::make_unique<OwnSearch>(fen));
    return searches;
}

// Two middlegames and a mate in one (which ends its own search at depth 1 and no other), searched alone and
// then at once.
TEST(SearchWorker, SearchesAtOnceGiveWhatEachGivesAlone) {
    testing::internal::CaptureStdout();
    InitAll();
    BuildEvalTables(pos);
    testing::internal::GetCapturedStdout();
    game.analyzeMode = 0;
    game.moveNowRequested = 0;
    game.moveTimeBudget = 33554432;
    settings.showHashStats = 0;
    const std::vector<const char*> fens = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
        "6k1/5ppp/8/8/8/8/1Q3PPP/1R4K1 w - - 0 1",
    };
    std::vector<std::unique_ptr<OwnSearch>> alone = SearchesOf(fens);
    for (auto& s : alone) s->Run();

    std::vector<std::unique_ptr<OwnSearch>> searches = SearchesOf(fens);
    testing::internal::CaptureStdout();
    std::vector<std::thread> threads;
    for (auto& s : searches) threads.emplace_back([&s] { s->Run(); });
    for (std::thread& t : threads) t.join();
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(printed, "") << "a silent search printed";
    EXPECT_EQ(searchStop.load(), 0) << "a silent search set the front ends' stop signal";
    for (size_t i = 0; i < searches.size(); i++) {
        const Outcome& a = alone[i]->outcome;
        const Outcome& b = searches[i]->outcome;
        EXPECT_TRUE(MoveEquals(a.move, b.move)) << fens[i];
        EXPECT_EQ(a.score, b.score) << fens[i];
        EXPECT_EQ(a.nodes, b.nodes) << fens[i];
        EXPECT_EQ(a.interiorNodes, b.interiorNodes) << fens[i];
        EXPECT_EQ(a.leafNodes, b.leafNodes) << fens[i];
        EXPECT_EQ(a.quiesNodes, b.quiesNodes) << fens[i];
        EXPECT_EQ(a.deepestPly, b.deepestPly) << fens[i];
        EXPECT_EQ(searches[i]->worker->paths.allocated, 0) << fens[i];
        EXPECT_EQ(searches[i]->worker->lists.allocated, 0) << fens[i];
    }
    EXPECT_GT(alone[0]->outcome.nodes, 100000u);
    EXPECT_EQ(alone[2]->outcome.score, MateValue - 1) << "the mate in one";

    // The front ends' search (the voice, on the process's table) searches the same tree.
    char error[128] = "";
    Outcome voice{};
    testing::internal::CaptureStdout();
    ASSERT_TRUE(SetupFromFen(pos, fens[0], error, sizeof error)) << error;
    ClearTranspositionTable();
    Think(pos, SearchDepth, &voice.move, &voice.score);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(MoveEquals(voice.move, alone[0]->outcome.move));
    EXPECT_EQ(voice.score, alone[0]->outcome.score);
    EXPECT_EQ(mainWorker.nodes, alone[0]->outcome.nodes);
}

}   // namespace
