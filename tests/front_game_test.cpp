// The loop in games: the engine's move, "go" after force-mode moves, the set-up marker, setboard,
// the search guards and analysis.
#include <gtest/gtest.h>

#include "test_support.h"

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"
#include "frontend/commandloop.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "gamecontrol.h"
#include "positionrecord.h"

TEST(FrontGame, EngineAnswersTheOpponentsMove) {
    EngineRun r = RunEngine({"xboard", "new", "sd 2", "e2e4"}, {"-hash-3", "-seed", "1"});
    std::string out = AfterBanner(r.output);
    size_t move = out.find("move ");
    ASSERT_NE(move, std::string::npos) << out;
    EXPECT_NE(out.find("\nbest move score = ", move), std::string::npos) << out;
    EXPECT_EQ(r.status, 0);
}

TEST(FrontGame, GoTurnsHalfMovesIntoAMoveNumber) {
    const char* tenMoves = "e2e4\ne7e5\ng1f3\nb8c6\nf1c4\nf8c5\nd2d3\nd7d6\nc2c3\ng8f6\n";
    const struct {
        std::string moves;
        int32_t moveNumber, budget;
    } cases[] = {
        {tenMoves, 5, 50},                           // White to move: 10 / 2, budget + 80 - 30
        {std::string(tenMoves) + "b1d2\n", 6, 44},   // Black to move: 11 / 2 + 1, budget + 80 - 36
    };
    for (const auto& c : cases) {
        game = GameControl{};
        RunLoop("new\nforce\n" + c.moves + "sd 1\nst 0\ngo\n");
        EXPECT_EQ(game.moveNumber, c.moveNumber) << c.moves;
        EXPECT_EQ(game.moveTimeBudget, c.budget) << c.moves;
    }
}

TEST(FrontGame, A2a3IsTheSetUpMarkerOnlyBeforeEdit) {
    // "new, force, a2a3, edit": the marker for Black to move, no move played.
    game = GameControl{};
    RunLoop("new\nforce\na2a3\nedit\n#\nKe1\nPa2\nc\nKe8\n.\n");
    EXPECT_EQ(game.blackToMoveMarker, 1);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(game.positionEdited, 1);
    // In force mode followed by anything else it is the move, and the next line is still handled.
    game = GameControl{};
    std::string out = RunLoop("new\nforce\na2a3\nd7d5\nping 3\n");
    EXPECT_EQ(game.blackToMoveMarker, 0);
    EXPECT_EQ(pos.ply, 2);
    EXPECT_EQ(game.moveNumber, 2);
    EXPECT_NE(out.find("pong 3\n"), std::string::npos);
    // At the very end of input it is the move too.
    game = GameControl{};
    RunLoop("new\nforce\na2a3\n");
    EXPECT_EQ(pos.ply, 1);
    // Outside force mode it is the opponent's move, and the engine answers it.
    game = GameControl{};
    out = RunLoop("new\nsd 1\na2a3\n");
    EXPECT_EQ(game.blackToMoveMarker, 0);
    EXPECT_EQ(pos.ply, 2);
    EXPECT_NE(out.find("move "), std::string::npos);
}

TEST(FrontGame, SetboardSetsUpOrRefuses) {
    game = GameControl{};
    std::string out = RunLoop("new\nforce\ne2e4\nsetboard 4k3/8/8/8/3pP3/8/8/4K2R b K e3 0 1\n");
    EXPECT_EQ(pos.sideToMove, Black);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.epSquare[0], MakeSquare(5, 3));
    EXPECT_EQ(game.moveNumber, 0);
    EXPECT_EQ(game.positionEdited, 1);
    // A rejected FEN changes nothing and never reads as an illegal-move claim.
    out = RunLoop("setboard 4k3/8/8/8/8/8/8/4KK2 w - - 0 1\nsetboard\n");
    EXPECT_EQ(pos.sideToMove, Black);
    EXPECT_EQ(pos.epSquare[0], MakeSquare(5, 3));
    EXPECT_EQ(Count(out, "tellusererror Illegal position: "), 2) << out;
    EXPECT_EQ(out.find("llegal move"), std::string::npos);
    // The set-up position is played from: the engine takes Black's move.
    out = RunLoop("sd 1\ngo\n");
    EXPECT_NE(out.find("move "), std::string::npos) << out;
    EXPECT_EQ(pos.ply, 1);
}

TEST(FrontGame, CommandsBeforeTheFirstGameSetUpAPosition) {
    game = GameControl{};
    RunLoop("e2e4\n");
    EXPECT_EQ(game.gameInitialised, 1);
    EXPECT_EQ(pos.ply, 1);
    // The force mode of the loop's start stays: the engine does not answer.
    EXPECT_EQ(game.forceMode, 1);
    game = GameControl{};
    RunLoop("undo\nremove\n");
    EXPECT_EQ(game.gameInitialised, 1);
    EXPECT_EQ(pos.ply, 0);
}

TEST(FrontGame, NoSearchOfAnInvalidPositionOrBeyondTheGameLength) {
    game = GameControl{};
    RunLoop("new\n");
    game.positionInvalid = 1;
    std::string out = RunLoop("go\n");
    EXPECT_EQ(Count(out, "Error (invalid position): the engine will not search it\n"), 1) << out;
    EXPECT_EQ(out.find("move "), std::string::npos);
    EXPECT_EQ(game.forceMode, 1);

    // The stacks hold MaxGamePlies game plies: no search of the engine's own at that length.
    game = GameControl{};
    RunLoop("new\n");
    pos.ply = MaxGamePlies;
    out = RunLoop("go\n");
    EXPECT_EQ(out.find("move "), std::string::npos) << out;
    EXPECT_NE(out.find("Error (game too long)"), std::string::npos) << out;
    EXPECT_EQ(game.forceMode, 1);
    game = GameControl{};
    InitAll();
}

// The deepest iteration among the thinking lines of output (0: none).
static int DeepestThinkingDepth(const std::string& output) {
    static const std::regex line("(^|\n) ?([0-9]+) -?[0-9]+ [0-9]+ [0-9]+ ");
    int deepest = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
        deepest = std::max(deepest, std::stoi((*it)[2].str()));
    }
    return deepest;
}

// Searches started in a stretch of output: runs of depth-1 thinking lines (a later root move that becomes
// best prints a line of the same depth).
static int SearchStarts(const std::string& output) {
    int starts = 0;
    bool inDepthOne = false;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(at, end - at);
        int depth = 0;
        if (sscanf(line.c_str(), "%d", &depth) == 1 && line.size() > 2 && line[0] == ' ') {
            if (depth == 1 && !inDepthOne) starts++;
            inDepthOne = depth == 1;
        }
        at = end + 1;
    }
    return starts;
}

TEST(FrontGame, AnalysisHearsInput) {
    EngineProcess e = StartEngine({"-hash-3", "-seed", "2"});
    Send(e, "xboard");
    Send(e, "new");
    Send(e, "force");
    Send(e, "ping 8");
    EXPECT_TRUE(WaitFor(e, "pong 8\n"));
    const size_t start = e.output.size();
    Send(e, "analyze");
    // The search runs without a limit; a line is seen and handled while it runs.
    EXPECT_TRUE(WaitFor(e, "\n 4 "));
    Send(e, "ping 9");
    EXPECT_TRUE(WaitFor(e, "pong 9\n", 5000));
    // The ping leaves the analysis running: it goes on at the depth it had reached, or deeper, without
    // starting again (the depth at the pong depends on how soon the ping came in).
    const int reached = DeepestThinkingDepth(e.output.substr(start));
    const size_t afterPong = e.output.size();
    for (int waited = 0; waited < 20000 && DeepestThinkingDepth(e.output.substr(afterPong)) < std::max(reached, 5);
         waited += 50) {
        WaitFor(e, "\n", 50);
    }
    EXPECT_GE(DeepestThinkingDepth(e.output.substr(afterPong)), std::max(reached, 5)) << e.output.substr(start);
    EXPECT_EQ(SearchStarts(e.output.substr(start)), 1) << e.output.substr(start);
    EXPECT_EQ(e.output.find("feature", start), std::string::npos) << e.output.substr(start);
    Send(e, "e2e4");
    Send(e, "exit");
    Send(e, "ping 10");
    EXPECT_TRUE(WaitFor(e, "pong 10\n", 5000));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

TEST(FrontGame, FinishedAnalysisWaitsForInput) {
    EngineProcess e = StartEngine({"-hash-3", "-seed", "2"});
    Send(e, "xboard");
    Send(e, "new");
    Send(e, "force");
    Send(e, "sd 2");
    EXPECT_TRUE(WaitFor(e, "depth set to 2\n"));
    const size_t start = e.output.size();
    Send(e, "analyze");
    // Let the depth-limited search end by itself, then give it time to (wrongly) start again; a ping and a
    // status request are answered without a new search.
    WaitFor(e, "no such text", 1500);
    SendRaw(e, "ping 4\n.\n");
    EXPECT_TRUE(WaitFor(e, "pong 4\nstat01: "));
    WaitFor(e, "no such text", 500);
    std::string analysis = e.output.substr(start);
    EXPECT_EQ(SearchStarts(analysis), 1) << analysis;
    // A move starts the analysis of the new position.
    Send(e, "e2e4");
    WaitFor(e, "no such text", 1500);
    EXPECT_EQ(SearchStarts(e.output.substr(start)), 2) << e.output.substr(start);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// The only move repeats a position, so each iteration is quick: the analysis runs all 80, and the thinking
// lines and the status line show the iteration's own number past 31.
TEST(FrontGame, AnalysisDepthsPast31) {
    EngineProcess e = StartEngine({"-hash-3", "-seed", "2"});
    for (const char* line : {"xboard", "new", "force", "setboard 4k3/8/8/8/8/p1p5/P7/K7 w - - 0 1", "a1b1", "e8e7",
                             "b1a1", "e7e8", "analyze"}) {
        Send(e, line);
    }
    ASSERT_TRUE(WaitFor(e, "\n31 0 ")) << e.output;
    ASSERT_TRUE(WaitFor(e, "\n32 0 ")) << e.output;
    ASSERT_TRUE(WaitFor(e, "\n80 0 ")) << e.output;
    Send(e, ".");
    EXPECT_TRUE(WaitFor(e, " 80 0 1 a1-b1\n")) << e.output;
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// Analysing a mated or stalemated position tells the texts but no result line: analysis is no game to end.
TEST(FrontGame, AnalysisOfAFinishedGameGivesNoResultLine) {
    for (const char* fen : {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "7k/8/6Q1/8/8/8/8/6K1 b - - 0 1"}) {
        SCOPED_TRACE(fen);
        const EngineRun r = RunEngine({"xboard", "new", "force", std::string("setboard ") + fen, "analyze", "ping 1"});
        const std::string out = AfterBanner(r.output);
        EXPECT_TRUE(out.find("opponent mates\n") != std::string::npos ||
                    out.find("game is a draw\n") != std::string::npos)
            << out;
        EXPECT_NE(out.find("pong 1\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("1-0"), std::string::npos) << out;
        EXPECT_EQ(out.find("1/2-1/2"), std::string::npos) << out;
    }
}

// Sends the lines; after each "go" waits for the engine's move, after each "analyze" for the search to end.
static void Play(EngineProcess& e, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        Send(e, line);
        if (line == "go") {
            EXPECT_TRUE(WaitFor(e, "\nmove ")) << e.output;
        } else if (line == "analyze") {
            WaitFor(e, "no such text", 1500);
        }
    }
}

TEST(FrontGame, BlackToMoveSetUpMeetsNoEntryOfWhiteToMove) {
    // The same pieces searched with White to move, then set up with Black to move, by "setboard" and by the
    // set-up marker and "edit": no table entry reads as its own, before or after a move taken back.
    const std::vector<std::string> edit = {"edit", "#", "Ke1", "Rh1", "Pa2", "Pb2", "c", "Ke8", "Pa7", "Pb7", "."};
    std::vector<std::vector<std::string>> exchanges = {
        {"new", "force", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "sd 6", "go", "force",
         "setboard rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 1 1", "go"},
        {"new", "force"},
    };
    std::vector<std::string>& marker = exchanges[1];
    marker.insert(marker.end(), edit.begin(), edit.end());
    marker.insert(marker.end(), {"sd 7", "go", "force", "a2a3"});
    marker.insert(marker.end(), edit.begin(), edit.end());
    marker.insert(marker.end(), {"analyze", "e8d8", "undo", "exit"});
    for (const auto& lines : exchanges) {
        EngineProcess e = StartEngine({"-seed", "5"});
        Send(e, "xboard");
        Play(e, lines);
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        if (lines.back() == "exit") {
            EXPECT_NE(e.output.find("Undoing move 1... e8-d8"), std::string::npos) << e.output;
        }
        EXPECT_EQ(e.output.find("llegal"), std::string::npos) << e.output;
        StopEngine(e);
    }
}

TEST(FrontGame, RejectedReuseStartsEveryGameAsAFreshProcess) {
    // Games that change the evaluation state: a rook ending (the endgame switch), a game in which the engine
    // traded a bishop, a lone pawn (its value doubles), an edited position.
    const std::vector<std::string> earlierGames = {"new",
                                                   "force",
                                                   "setboard 8/8/4k3/8/8/4K3/4R3/8 w - - 0 1",
                                                   "sd 6",
                                                   "go",
                                                   "new",
                                                   "force",
                                                   "e2e4",
                                                   "e7e5",
                                                   "g1f3",
                                                   "b8c6",
                                                   "f1b5",
                                                   "a7a6",
                                                   "b5c6",
                                                   "d7c6",
                                                   "sd 4",
                                                   "go",
                                                   "new",
                                                   "force",
                                                   "setboard 8/8/4k3/8/4P3/4K3/8/8 w - - 0 1",
                                                   "e3d3",
                                                   "e6d6",
                                                   "sd 4",
                                                   "go",
                                                   "new",
                                                   "force",
                                                   "edit",
                                                   "#",
                                                   "Ke1",
                                                   "Qd1",
                                                   "c",
                                                   "Ke8",
                                                   ".",
                                                   "sd 3",
                                                   "go"};
    // The games compared: the start position searched for White; the colour command after "new", which an
    // edited position turns around (with the swap the engine plays Black and answers e2e4).
    struct Game {
        std::vector<std::string> lines;
        bool answered;   // the last line is a move the engine answers
    };
    const Game games[] = {{{"new", "sd 5", "go"}, false}, {{"new", "white", "sd 2", "e2e4"}, true}};
    // The output of the game after the lines before it, the thinking lines without their time column.
    auto gameOutput = [&](const std::vector<std::string>& before, const Game& g) {
        EngineProcess e = StartEngine({"-seed", "9"});
        Play(e, before);
        Send(e, "ping 1");
        Play(e, g.lines);
        if (g.answered) {
            EXPECT_TRUE(WaitFor(e, "\nmove "));
        }
        Send(e, "ping 2");
        EXPECT_TRUE(WaitFor(e, "pong 2\n"));
        Send(e, "quit");
        WaitExit(e);
        StopEngine(e);
        const std::string out = e.output.substr(e.output.find("pong 1\n"));
        return std::regex_replace(out, std::regex("(\n *\\d+ -?\\d+ )\\d+ "), "$1");
    };
    std::vector<std::string> reused = {"xboard", "protover 2", "rejected reuse"};
    reused.insert(reused.end(), earlierGames.begin(), earlierGames.end());
    for (const Game& g : games) {
        const std::string fresh = gameOutput({"xboard", "protover 2"}, g);
        EXPECT_EQ(Count(fresh, "\nmove "), 1) << fresh;
        EXPECT_EQ(gameOutput(reused, g), fresh);
    }
    // Without the answer the interface starts a process for each game, and the games of one process go on
    // from one another.
    reused.erase(reused.begin() + 2);
    EXPECT_NE(gameOutput(reused, games[0]), gameOutput({"xboard", "protover 2"}, games[0]));
}
