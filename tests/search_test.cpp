// Root search, node search and capture search: mates, draws, deadlines, output layout and record ownership.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/hashkeys.h"
#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/alphabeta.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/think.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "search/worker.h"
#include "settings.h"

namespace {

// The search record the tests search with: the one of the front ends' searches.
SearchWorker& w = mainWorker;

// A freshly initialised game with the given position, thinking output on and no time limit.
class SearchTest : public ::testing::Test {
protected:
    // Several tests call this again inside their case loops to start each case from a new game.
    // The text printed by InitAll is captured and dropped. Google Test allows one stdout capture
    // at a time, so this must not run while a capture is open.
    void SetUp() override {
        testing::internal::CaptureStdout();
        InitAll();
        testing::internal::GetCapturedStdout();
        game.postThinking = 1;
        game.forceMode = 0;
        game.analyzeMode = 0;
        game.icsMode = 0;
        game.positionEdited = 0;
        game.moveNowRequested = 0;
        searchStop.store(0);
        game.moveTimeBudget = UnlimitedBudgetMs;
        settings.showHashStats = 0;
    }
    // The node limit is global, so it is lifted here even when a test returned early. Both
    // allocation counts must be back at 0, so each test has to release every path and move list it
    // took, including the slot it handed to AlphaBeta.
    void TearDown() override {
        nodeLimit = 0xffffffffu;
        EXPECT_EQ(mainWorker.paths.allocated, 0) << "a path record leaked";
        EXPECT_EQ(mainWorker.lists.allocated, 0) << "a move list leaked";
    }
    // A failed ASSERT returns from this helper only. The failure is recorded, but the calling test
    // runs on with whatever position it has.
    void Setup(const char* fen) {
        char error[128] = "";
        ASSERT_TRUE(SetupFromFen(w.pos, fen, error, sizeof error)) << fen << ": " << error;
    }
    // Runs Think and returns what it printed.
    std::string RunThink(int depth, Move* move, int16_t* score) {
        testing::internal::CaptureStdout();
        SearchRoot(w, depth, move, score);
        return testing::internal::GetCapturedStdout();
    }
    // Plays the legal move from -> to (the first one generated).
    void Play(Square from, Square to) {
        Move* list = nullptr;
        uint8_t count = 0;
        // The list stays null when no move is generated, which is why the release at the end
        // depends on the count.
        GenerateMoves(w.pos, w.lists, &list, &count);
        for (int i = 0; i < count; i++) {
            // Promotions to different pieces share both squares, so a test that needs a particular
            // one cannot select it through this helper.
            if (list[i].from == from && list[i].to == to) {
                // The move is copied out first, because its list goes back to the pool before
                // MakeMove uses it.
                const Move m = list[i];
                ReleaseMoveList(w.lists, list);
                testing::internal::CaptureStdout();
                MakeMove(w.pos, m);
                testing::internal::GetCapturedStdout();
                return;
            }
        }
        if (count != 0) ReleaseMoveList(w.lists, list);
        FAIL() << "no move " << from << "-" << to;
    }
};

// Files count from 1, so "a8" becomes MakeSquare(1, 8). No real square is 0, which lets the tests
// read a from-square of 0 as "no move".
Square Sq(const char* name) { return MakeSquare(name[0] - 'a' + 1, name[1] - '0'); }

// A mate found among the later root moves ends the search without a line of its own.
TEST_F(SearchTest, MateInOneStopsAfterTheFirstIteration) {
    Setup("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    Move move{};
    int16_t score = 0;
    const std::string out = RunThink(10, &move, &score);
    EXPECT_EQ(move.from, Sq("a1"));
    EXPECT_EQ(move.to, Sq("a8"));
    // The rook mates on a8 because Black's own pawns shut the king in. The mate is one ply from
    // the root, hence one point below the mate value.
    EXPECT_EQ(score, 9999);
    EXPECT_NE(out.find("\n 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("--> Shortest mate found, stop searching\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n 2 "), std::string::npos) << "searched past depth 1:\n" << out;
}

TEST_F(SearchTest, MateInTwoIsShortestAtDepthThree) {
    // One line is Ra7 Kg8 Rb8 mate: three plies, so the score is MateValue - 3. Depth 3 is the
    // first iteration that can see it, and of the ten requested it must also be the last.
    Setup("7k/8/8/8/8/8/R7/1R5K w - - 0 1");
    Move move{};
    int16_t score = 0;
    const std::string out = RunThink(10, &move, &score);
    EXPECT_EQ(score, MateValue - 3);
    EXPECT_NE(out.find("\n 3 "), std::string::npos) << out;
    EXPECT_NE(out.find("--> Shortest mate found, stop searching\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n 4 "), std::string::npos) << out;
}

TEST_F(SearchTest, NoMoveAtTheRootAnnouncesTheResult) {
    struct Case {
        const char* fen;
        const char* lines;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "[Velmora] Mate\nopponent mates\n1-0 {White mates}\n"},
        {"7k/8/6Q1/8/8/8/8/6K1 b - - 0 1", "[Velmora] Stalemate\ngame is a draw\n1/2-1/2 {Stalemate}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Setup(c.fen);
        // Both results start with values no search would give here. Afterwards the from-square
        // must be 0, so the move was cleared, while 1234 must survive, so the score was left
        // alone.
        Move move{1, 1, 0, 0, 0};
        int16_t score = 1234;
        const std::string out = RunThink(5, &move, &score);
        EXPECT_NE(out.find(c.lines), std::string::npos) << out;
        EXPECT_EQ(out.find("computer mates"), std::string::npos);
        EXPECT_EQ(move.from, 0);
        EXPECT_EQ(score, 1234) << "the score is not written";
        EXPECT_EQ(game.forceMode, 1);
        // Black is to move in both positions, and the search takes the side to move as the
        // engine's side. That is why the mated side reports that the opponent mates.
        EXPECT_EQ(game.engineSide, Black);
        EXPECT_EQ(game.moveNowRequested, 1);
        // Setup replaces only the position. Without this reset the second case would pass on flags
        // left by the first.
        game.forceMode = 0;
        game.moveNowRequested = 0;
    }
}

TEST_F(SearchTest, DepthZeroSearchesCapturesOnlyAndReportsNothing) {
    Setup("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3");
    Move move{1, 1, 0, 0, 0};
    int16_t score = 1234;
    const std::string out = RunThink(0, &move, &score);
    // The search may print line feeds but nothing else. The test also holds for empty output, as
    // nothing is found there either.
    EXPECT_EQ(out.find_first_not_of('\n'), std::string::npos) << out;
    EXPECT_EQ(move.from, 0);
    EXPECT_EQ(score, 1234);
    EXPECT_GT(w.quiesNodes, 0u);
}

// With no iteration run, the answer is the first root move after ordering, with score 0.
TEST_F(SearchTest, NoIterationReturnsTheFirstOrderedMove) {
    struct Case {
        const char* name;
        int depth;
        int32_t budget;
    } cases[] = {
        {"deadline passed", 6, 0},
        {"negative depth byte", 200, UnlimitedBudgetMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp also restores the unlimited budget, so the case's own budget has to be assigned
        // after it. A budget of 0 is used up before the first iteration; a depth of 200 read as a
        // signed byte is 200 - 256 = -56, so no iteration qualifies.
        SetUp();
        Setup("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3");
        game.moveTimeBudget = c.budget;
        // SortMoves is run here by hand to predict the search's answer. The history is emptied
        // first so that the prediction does not depend on scores left from elsewhere.
        ClearHistory(w);
        Move* list = nullptr;
        uint8_t count = 0;
        GenerateMoves(w.pos, w.lists, &list, &count);
        // With a single move the test would prove nothing about ordering.
        ASSERT_GT(count, 1);
        SortMoves(w, list, count);
        const Move expected = list[0];
        ReleaseMoveList(w.lists, list);
        Move move{};
        int16_t score = 1234;
        const std::string out = RunThink(c.depth, &move, &score);
        EXPECT_TRUE(MoveEquals(move, expected));
        EXPECT_EQ(score, 0);
        EXPECT_EQ(out.find_first_not_of('\n'), std::string::npos) << out;
    }
}

// The only root move repeats an earlier position, so every iteration is one draw test: depth 100 runs the
// 80 iterations it is cut to, each line showing its own depth.
TEST_F(SearchTest, DepthIsCutToEighty) {
    Setup("4k3/8/8/8/8/p1p5/P7/K7 w - - 0 1");
    // The king on a1 can only go to b1: b2 is covered by the black pawns and the a-pawn is
    // blocked. These four plies bring the start position back, so a1-b1 now leads to a position
    // that has already occurred.
    Play(Sq("a1"), Sq("b1"));
    Play(Sq("e8"), Sq("e7"));
    Play(Sq("b1"), Sq("a1"));
    Play(Sq("e7"), Sq("e8"));
    Move move{};
    int16_t score = 1;
    const std::string out = RunThink(100, &move, &score);
    // The groups are the line start and the depth; the literal 0 after the depth is the draw
    // score. Lines with another score or another first move do not match and would leave the count
    // short.
    const std::regex line("(^|\n) ?([0-9]+) 0 [0-9]+ [0-9]+  a1-b1 ");
    int expected = 1;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
        EXPECT_EQ(std::stoi((*it)[2]), expected++) << out;
    }
    // The counter starts at 1 and rises once per matching line, so 80 lines leave it at 81.
    // Comparing each depth on the way also catches a skipped or repeated iteration.
    EXPECT_EQ(expected, 81) << out;
    EXPECT_EQ(score, 0);
    EXPECT_EQ(move.to, Sq("b1"));
}

TEST_F(SearchTest, ThinkingLineForms) {
    struct Case {
        const char* name;
        int ics, edited, analyze;
        const char* pattern;
    } cases[] = {
        {"normal", 0, 0, 0, "(^|\n) 1 100001 [0-9]+ [0-9]+  a1xa8  {41}\n"},
        {"ics", 1, 0, 0,
         "(^|\n)tellics whisper kibitz  1 tellics whisper kibitz 100001 tellics whisper kibitz [0-9]+ "
         "tellics whisper kibitz [0-9]+  a1xa8  {41}\n"},
        {"edited analysis after a mate", 0, 1, 1,
         "\n 2 100001 [0-9]+ [0-9]+  a1xa8  {41} \\(--> Shortest mate found!\\)\n"},
    };
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The real standard input is kept as a duplicate to be put back later. The write end of the
    // pipe stays open through the loop: once closed, the read end would be at end of file, which
    // select and poll report as readable.
    const int savedStdin = dup(0);
    dup2(pipeFds[0], 0);   // an empty pipe: no input waiting while analysing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Setup("r5k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");   // the mating capture is ordered first
        game.icsMode = c.ics;
        game.positionEdited = c.edited;
        game.analyzeMode = c.analyze;
        Move move{};
        int16_t score = 0;
        // Analysis gets depth 2 because the mate is already found at depth 1. The second line then
        // shows that the search went on and that the line carries the mate remark.
        const std::string out = RunThink(c.analyze ? 2 : 5, &move, &score);
        EXPECT_TRUE(std::regex_search(out, std::regex(c.pattern))) << out;
        // The printed 100001 and the returned 9999 describe the same mate; the thinking line uses
        // a scale of its own.
        EXPECT_EQ(score, 9999);
        if (c.analyze) {
            EXPECT_EQ(out.find("stop searching"), std::string::npos) << "analysis goes on after a mate";
            EXPECT_EQ(analyzeMateFound, 1);
        }
    }
    game.analyzeMode = 0;
    dup2(savedStdin, 0);
    close(savedStdin);
    close(pipeFds[0]);
    close(pipeFds[1]);
}

TEST_F(SearchTest, AnalysisStopsForWaitingInput) {
    Setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const int savedStdin = dup(0);
    dup2(pipeFds[0], 0);
    game.analyzeMode = 1;
    game.moveTimeBudget = 0;   // no deadline while analysing, whatever the budget
    // The delay leaves time for the iterations checked at the end. The thread uses pipeFds by
    // reference, so it must be joined before the descriptors are closed or the array goes out of
    // scope.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(write(pipeFds[1], "exit\n", 5), 5);
    });
    Move move{};
    int16_t score = 0;
    const std::string out = RunThink(80, &move, &score);
    writer.join();
    game.analyzeMode = 0;
    dup2(savedStdin, 0);
    close(savedStdin);
    close(pipeFds[0]);
    close(pipeFds[1]);
    EXPECT_EQ(searchStoppedByInput, 1);
    EXPECT_NE(move.from, 0);
    EXPECT_NE(out.find("\n 3 "), std::string::npos) << "searched a few iterations first:\n" << out;
}

TEST(SearchLayout, PrintVariationBreaksAfterSixMovesAndPads) {
    const char* texts[8] = {" e2-e4 ", " e7-e5 ", " g1-f3 ", " b8-c6 ", " f1-b5 ", " a7-a6 ", " b5-a4 ", " g8-f6 "};
    struct Case {
        int n;
        std::string expected;
    } cases[] = {
        {0, ""},
        {2, " e2-e4   e7-e5  " + std::string(32, ' ')},
        {6, " e2-e4   e7-e5   g1-f3   b8-c6   f1-b5   a7-a6  "},
        {8, " e2-e4   e7-e5   g1-f3   b8-c6   f1-b5   a7-a6  \n" + std::string(21, ' ') + " b5-a4   g8-f6  " +
                std::string(32, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        PathMove* head = nullptr;
        // Records are linked from the last move back to the first, so the head ends up at
        // texts[0]. For n = 0 the head stays null, and both PrintVariation and ReleasePath receive
        // it that way.
        for (int i = c.n - 1; i >= 0; i--) {
            PathMove* record = NewPathMove(w.paths, texts[i], Move{0, 0, 0, 0, 0});
            record->next = head;
            head = record;
        }
        testing::internal::CaptureStdout();
        PrintVariation(head);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected);
        ReleasePath(w.paths, head);
    }
    // This test does not use the fixture, so it has to make the leak check itself.
    EXPECT_EQ(mainWorker.paths.allocated, 0);
}

// Draws score 0 before anything else: the slot keeps its line and the table is not touched.
TEST_F(SearchTest, RepetitionScoresZeroUntouched) {
    Setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Play(Sq("e1"), Sq("d1"));
    Play(Sq("e8"), Sq("d8"));
    Play(Sq("d1"), Sq("e1"));
    Play(Sq("d8"), Sq("e8"));   // the set-up position again, White to move
    // The search start is set one ply back, so the node counts as a child of the root and not as
    // the root itself.
    w.startPly = static_cast<uint16_t>(w.pos.ply - 1);
    game.engineSide = White;
    PathMove* slot = NewPathMove(w.paths, " x1-x2 ", Move{0, 0, 0, 0, 0});
    // Unchanged counters show that the draw test comes before the table probe as well as before
    // any store.
    const uint32_t writes = w.ttWrites, reads = w.ttReads;
    EXPECT_EQ(AlphaBeta(w, 3, -ScoreInfinite, ScoreInfinite, &slot), 0);
    EXPECT_EQ(w.ttWrites, writes);
    EXPECT_EQ(w.ttReads, reads);
    EXPECT_STREQ(slot->text, " x1-x2 ");
    EXPECT_EQ(slot->next, nullptr);
    ReleasePath(w.paths, slot);
}

// The 100-ply rule: the set-up position is moved up to ply 100 with distinct keys below it.
TEST_F(SearchTest, HundredPliesScoreZeroUntouched) {
    Setup("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    game.engineSide = White;
    const int top = 100;
    // Setup leaves the position at ply 0, so the per-ply entries for the new ply are copied by
    // hand. This must happen before the loop below, which overwrites the key at index 0.
    w.pos.hashKeyHistory[top] = w.pos.hashKeyHistory[0];
    w.pos.castlingRights[top] = w.pos.castlingRights[0];
    w.pos.epSquare[top] = w.pos.epSquare[0];
    // Multiplying by an odd constant gives a different low word for each index, so no earlier ply
    // can pass for a repetition and hide which draw rule fired.
    for (int i = 0; i < top; i++) w.pos.hashKeyHistory[i] = HashKey{0x9e3779b9u * (i + 1), 0x7f4a7c15u + i};
    w.pos.ply = top;
    w.startPly = top - 1;
    struct Case {
        uint16_t irreversible;
        bool draw;
    } cases[] = {{0, true}, {4, false}};   // 4: no node of a depth-3 search reaches 100 plies
    for (const Case& c : cases) {
        SCOPED_TRACE(c.irreversible);
        // With 0 the count is 100 - 0 = 100 plies, a draw. With 4 it is 96, and three more plies
        // reach only 99.
        w.pos.irreversiblePly[top] = c.irreversible;
        PathMove* slot = nullptr;
        const uint32_t writes = w.ttWrites;
        testing::internal::CaptureStdout();
        const int16_t value = AlphaBeta(w, 3, -ScoreInfinite, ScoreInfinite, &slot);
        testing::internal::GetCapturedStdout();
        if (c.draw) {
            EXPECT_EQ(value, 0);
            EXPECT_EQ(slot, nullptr);
            EXPECT_EQ(w.ttWrites, writes);
        } else {
            EXPECT_GT(value, 300) << "the rook up is no draw 96 plies after the last capture";
            EXPECT_NE(slot, nullptr);
        }
        ReleasePath(w.paths, slot);
    }
    // The search record is shared by all tests, so the artificial ply is taken back.
    w.pos.ply = 0;
}

// An abort from the node limit unwinds every node: a move comes back and nothing leaks.
TEST_F(SearchTest, NodeLimitAbortsCleanly) {
    // The limits run from a stop at the very first node to one deep inside a later iteration. Even
    // a limit of 1 must give a move.
    const uint32_t limits[] = {1, 200, 5000, 60000};
    for (uint32_t limit : limits) {
        SCOPED_TRACE(limit);
        SetUp();
        Setup("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
        nodeLimit = limit;
        Move move{};
        int16_t score = 0;
        RunThink(30, &move, &score);
        nodeLimit = 0xffffffffu;
        EXPECT_NE(move.from, 0);
        EXPECT_EQ(searchStop.load(), 1);
        // Checked for every limit, since TearDown would see only the state after the last one.
        EXPECT_EQ(mainWorker.paths.allocated, 0);
        EXPECT_EQ(mainWorker.lists.allocated, 0);
    }
}

// A pending move-now request only cuts short the first search at depth 1; the clock check clears it.
TEST_F(SearchTest, PendingMoveNowIsClearedByTheClockCheck) {
    Setup("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3");
    game.moveNowRequested = 1;
    Move move{};
    int16_t score = 0;
    const std::string out = RunThink(3, &move, &score);
    // A line for depth 3 proves that the request left pending did not end the whole search.
    EXPECT_NE(out.find("\n 3 "), std::string::npos) << out;
    EXPECT_EQ(game.moveNowRequested, 0);
    EXPECT_NE(move.from, 0);
}

TEST_F(SearchTest, CheckTimeSetsOrClearsBothFlags) {
    struct Case {
        int64_t deadlineOffset;
        int expected;
    } cases[] = {{60000, 0}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deadlineOffset);
        // Both flags start at the opposite of the expected value, so CheckTime has to write them
        // in either direction. An offset of 0 counts as reached: the deadline itself is already
        // too late.
        game.moveNowRequested = 1 - c.expected;
        searchStop.store(1 - c.expected);
        searchDeadline = ReadClockMs() + c.deadlineOffset;
        CheckTime(w);
        EXPECT_EQ(game.moveNowRequested, c.expected);
        EXPECT_EQ(searchStop.load(), c.expected);
        EXPECT_EQ(DeadlineReached(), c.expected == 1);
    }
    searchStop.store(0);
    game.moveNowRequested = 0;
}

// Next to the end of the per-ply stacks a node is scored statically instead of searched.
TEST_F(SearchTest, StackGuardScoresStatically) {
    Setup("r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq - 0 3");
    const int top = PlyStackSize - StackGuardMargin;
    w.pos.hashKeyHistory[top] = w.pos.hashKeyHistory[0];
    w.pos.castlingRights[top] = w.pos.castlingRights[0];
    w.pos.epSquare[top] = w.pos.epSquare[0];
    // With the last irreversible ply at the node itself, no reversible plies are counted.
    // Otherwise a draw score of 0 could come back before the guard is tested.
    w.pos.irreversiblePly[top] = static_cast<uint16_t>(top);
    w.pos.ply = static_cast<uint16_t>(top);
    w.startPly = static_cast<uint16_t>(top - 1);
    PathMove* slot = nullptr;
    EXPECT_EQ(AlphaBeta(w, 6, -ScoreInfinite, ScoreInfinite, &slot), StaticEval(w.pos));
    EXPECT_EQ(Quiescence(w, -ScoreInfinite, ScoreInfinite, &slot, -2, 0, 0, 0), StaticEval(w.pos));
    EXPECT_EQ(slot, nullptr);
    w.pos.ply = 0;
}

// A search stopped at an iteration's start answers with the move and score of the last completed iteration.
TEST_F(SearchTest, StopAtIterationStartKeepsTheLastIterationsScore) {
    const char* fen = "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9";
    // The seed must be fixed before SetUp runs InitAll. With equal hash keys both searches visit
    // the same nodes, which makes the node count of the first usable as a limit for the second.
    hashSeedFixed = 1;
    hashSeedValue = 777;
    // Both searches must see the same tables: set-up scales the tables of the side the engine plays,
    // and the first search makes the engine White.
    game.engineSide = White;
    SetUp();
    Setup(fen);
    Move full{};
    int16_t fullScore = 0;
    RunThink(4, &full, &fullScore);
    const uint32_t fullNodes = w.nodes;

    SetUp();
    Setup(fen);
    nodeLimit = fullNodes + 1;   // reached by the root count of iteration 5
    Move cut{};
    int16_t cutScore = 0;
    // Depth 9 is more than the limit allows, so the node limit ends the search and not the depth.
    // The results must then equal those of the full depth-4 search.
    const std::string out = RunThink(9, &cut, &cutScore);
    hashSeedFixed = 0;
    EXPECT_EQ(out.find("\n 5 "), std::string::npos) << out;
    EXPECT_TRUE(MoveEquals(cut, full));
    EXPECT_EQ(cutScore, fullScore);
}

// Long games: mate distances still count from the search's own start past ply 455.
TEST_F(SearchTest, MateIsFoundFarIntoAGame) {
    Setup("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");
    const int top = 600;
    w.pos.hashKeyHistory[top] = w.pos.hashKeyHistory[0];
    w.pos.castlingRights[top] = w.pos.castlingRights[0];
    w.pos.epSquare[top] = w.pos.epSquare[0];
    // As the last irreversible move is placed at ply 600, the long history cannot make the
    // position a draw.
    w.pos.irreversiblePly[top] = top;
    for (int i = 0; i < top; i++) w.pos.hashKeyHistory[i] = HashKey{0x9e3779b9u * (i + 1), 0x7f4a7c15u + i};
    w.pos.ply = top;
    Move move{};
    int16_t score = 0;
    const std::string out = RunThink(6, &move, &score);
    EXPECT_NE(out.find("Warning: startPly too big!\n"), std::string::npos) << out;
    // The same score as at ply 0. A distance counted from the start of the game would lower it by
    // 600.
    EXPECT_EQ(score, 9999);
    EXPECT_NE(out.find("--> Shortest mate found, stop searching\n"), std::string::npos) << out;
    EXPECT_EQ(move.to, Sq("a8"));
    w.pos.ply = 0;
}

}   // namespace
