// What clients read from the engine while it thinks: input heard during analysis, the status request,
// the thinking line of the move played, mate scores, and move numbers after a set-up position.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// A generous bound for replies the engine owes within a tenth of a second.
constexpr int PromptMs = 2000;

// The thinking lines of a stretch of output (depth, score, time, nodes and the variation).
std::vector<std::string> ThinkingLines(const std::string& output) {
    static const std::regex line("(^|\n)( ?[0-9]+ -?[0-9]+ [0-9]+ [0-9]+ [^\n]*)");
    std::vector<std::string> lines;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
        lines.push_back((*it)[2].str());
    }
    return lines;
}

// The fields of a thinking line; false when it is none.
bool ParseThinkingLine(const std::string& line, int* depth, long* score, std::string* firstMove) {
    char move[64] = "";
    unsigned long time = 0, nodes = 0;
    if (sscanf(line.c_str(), "%d %ld %lu %lu %63s", depth, score, &time, &nodes, move) < 4) return false;
    *firstMove = move;
    return true;
}

// The depth of the last thinking line in output, 0 when there is none.
int LastDepth(const std::string& output) {
    std::vector<std::string> lines = ThinkingLines(output);
    int depth = 0;
    long score = 0;
    std::string move;
    if (lines.empty() || !ParseThinkingLine(lines.back(), &depth, &score, &move)) return 0;
    return depth;
}

// Starts an engine analysing the start position with thinking output on.
EngineProcess StartAnalysis() {
    EngineProcess e = StartEngine({"-hash-3"});
    SendRaw(e, "xboard\nnew\nforce\npost\nanalyze\n");
    EXPECT_TRUE(WaitFor(e, "feature done=1\n"));
    return e;
}

// Waits until the analysis has printed a line of at least the given depth.
bool WaitForDepth(EngineProcess& e, int depth) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DefaultWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (LastDepth(e.output) >= depth) return true;
        WaitFor(e, "\n", 50);
    }
    return LastDepth(e.output) >= depth;
}

// Lines written together (one write), as clients batch them, are each heard at once.
TEST(FrontListen, BatchedLinesAreAnsweredAtOnce) {
    const struct {
        const char* name;
        const char* before;   // written first, as one write
        const char* batch;    // then, once the analysis runs, as one write
    } cases[] = {
        {"analysis, a move, exit and ping in one write", "", "analyze\ne2e4\nexit\nping 7\n"},
        {"status request, exit and ping while analysing", "analyze\n", ".\nexit\nping 7\n"},
        {"a move and a status request, then exit and ping", "analyze\n", "e2e4\n.\nexit\nping 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess e = StartEngine({"-hash-3"});
        SendRaw(e, std::string("xboard\nnew\nforce\nsd 40\npost\n") + c.before);
        if (c.before[0] != 0) {
            EXPECT_TRUE(WaitForDepth(e, 3)) << e.output;
        }
        SendRaw(e, c.batch);
        EXPECT_TRUE(WaitFor(e, "pong 7\n", PromptMs)) << e.output;
        EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

// "." while analysing: one stat01 line, and the same search goes deeper (no restart at depth 1).
TEST(FrontListen, StatusRequestLeavesTheAnalysisRunning) {
    EngineProcess e = StartAnalysis();
    ASSERT_TRUE(WaitForDepth(e, 6)) << e.output;
    const size_t asked = e.output.size();
    Send(e, ".");
    ASSERT_TRUE(WaitFor(e, "stat01: ", PromptMs)) << e.output.substr(asked);
    ASSERT_TRUE(WaitFor(e, "\n", PromptMs));
    const std::string reply = e.output.substr(e.output.find("stat01: ", asked));
    long time = -1, nodes = -1;
    int depth = 0, left = -1, total = 0;
    char move[16] = "";
    ASSERT_GE(sscanf(reply.c_str(), "stat01: %ld %ld %d %d %d %15s", &time, &nodes, &depth, &left, &total, move), 5)
        << reply;
    EXPECT_GE(time, 0);
    EXPECT_GT(nodes, 0);
    EXPECT_GE(depth, 6);
    EXPECT_EQ(total, 20) << "the start position's root moves";
    EXPECT_TRUE(left >= 0 && left < total) << reply;
    EXPECT_TRUE(std::regex_match(move, std::regex("[a-h][1-8][-x][a-h][1-8]"))) << reply;
    ASSERT_TRUE(WaitForDepth(e, depth + 1)) << e.output.substr(asked);
    const std::string after = e.output.substr(asked);
    EXPECT_EQ(after.find("\n 1 "), std::string::npos) << "the analysis started again:\n" << after;
    EXPECT_EQ(after.find("Error"), std::string::npos) << after;
    SendRaw(e, "exit\nping 3\n");
    EXPECT_TRUE(WaitFor(e, "pong 3\n", PromptMs));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// "." after the analysis has ended by its depth limit reports that search; outside analysis it is a move word.
TEST(FrontListen, StatusRequestOutsideARunningSearch) {
    EngineProcess e = StartEngine({"-hash-3"});
    SendRaw(e, "xboard\nnew\nforce\nsd 2\npost\nanalyze\n");
    ASSERT_TRUE(WaitForDepth(e, 2)) << e.output;
    WaitFor(e, "no such text", 300);   // the depth-limited search ends by itself
    const size_t asked = e.output.size();
    SendRaw(e, ".\nexit\nping 2\n");
    EXPECT_TRUE(WaitFor(e, "pong 2\n", PromptMs));
    const std::string out = e.output.substr(asked);
    EXPECT_TRUE(std::regex_match(out, std::regex("stat01: [0-9]+ [0-9]+ 2 0 20 [a-h][1-8]-[a-h][1-8]\npong 2\n")))
        << out;
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
    EngineRun played = RunEngine({"xboard", "new", "force", "e2e4", ".", "ping 1"});
    EXPECT_NE(played.output.find("Error (ambiguous move): .\npong 1\n"), std::string::npos) << played.output;
    EXPECT_EQ(played.output.find("stat01"), std::string::npos) << played.output;
}

// A position, the engine's search of it, and what its thinking lines must show.
struct MateCase {
    const char* name;
    const char* fen;
    long lastScore;          // score field of the last thinking line
    const char* scoreLine;   // the score line after the move (plain centipawns, unchanged)
};

// The move the engine plays in a set-up position, and the thinking lines printed before it.
struct PlayedMove {
    std::string thinking;   // everything printed before the move line
    std::string move;       // the move's display text, blanks removed
    std::string rest;       // everything after it
};

PlayedMove PlayPosition(const char* fen, const char* timeControl) {
    EngineRun r =
        RunEngine({"xboard", "new", "force", "post", std::string("setboard ") + fen, timeControl, "go"}, {"-hash-3"});
    PlayedMove played;
    const size_t at = r.output.find("\nmove ");
    if (at == std::string::npos) return played;
    played.thinking = r.output.substr(0, at);
    const size_t end = r.output.find('\n', at + 1);
    for (char c : r.output.substr(at + 6, end - at - 6)) {
        if (c != ' ') played.move += c;
    }
    played.rest = r.output.substr(end);
    return played;
}

// Mate scores print in the protocol's form in thinking lines only; the score line keeps centipawns.
TEST(FrontListen, MateScoresInThinkingLines) {
    const MateCase cases[] = {
        {"mate in one, found by a later root move", "7k/6pp/8/8/8/8/5P2/R5K1 w - - 0 1", 100001,
         "best move score = 99.99"},
        {"mate in two", "k7/8/2K5/8/8/8/8/7Q w - - 0 1", 100002, "best move score = 99.97"},
        {"mated in one", "k7/8/1K6/8/8/8/8/7Q b - - 0 1", -100001, "best move score = -99.98"},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlayedMove played = PlayPosition(c.fen, "st 5");
        std::vector<std::string> lines = ThinkingLines(played.thinking);
        ASSERT_FALSE(lines.empty()) << played.thinking;
        int depth = 0;
        long score = 0;
        std::string first;
        ASSERT_TRUE(ParseThinkingLine(lines.back(), &depth, &score, &first)) << lines.back();
        EXPECT_EQ(score, c.lastScore) << played.thinking;
        EXPECT_EQ(first, played.move) << "the last line is the move played:\n" << played.thinking;
        EXPECT_NE(played.rest.find(c.scoreLine), std::string::npos) << played.rest;
        for (const std::string& line : lines) {
            ASSERT_TRUE(ParseThinkingLine(line, &depth, &score, &first));
            EXPECT_TRUE(score >= 100001 || score <= -100001 || (score > -9900 && score < 9900)) << line;
        }
    }
}

// A later root move that becomes best prints its line right away, before the search stops on the mate.
TEST(FrontListen, LaterRootMoveThatBecomesBestPrintsItsLine) {
    PlayedMove played = PlayPosition("7k/6pp/8/8/8/8/5P2/R5K1 w - - 0 1", "st 5");
    ASSERT_EQ(played.move, "a1-a8") << played.thinking;
    EXPECT_TRUE(
        std::regex_search(played.thinking, std::regex("\n 1 -?[0-9]+ [0-9]+ [0-9]+  [a-h][1-8][-x][a-h][1-8] [^\n]*\n"
                                                      " 1 100001 [0-9]+ [0-9]+  a1-a8 [^\n]*\n"
                                                      "--> Shortest mate found, stop searching$")))
        << played.thinking;
}

// Over a game of short searches, the last thinking line before each move is the line of that move.
TEST(FrontListen, LastThinkingLineIsTheMovePlayed) {
    EngineProcess e = StartEngine({"-hash-3"});
    SendRaw(e, "xboard\nnew\nforce\npost\nst 0.4\n");
    int checked = 0;
    for (int n = 0; n < 12; n++) {
        const size_t from = e.output.size();
        Send(e, "go");   // the engine plays the side to move, each side in turn
        ASSERT_TRUE(WaitFor(e, "\nmove ")) << e.output.substr(from);
        ASSERT_TRUE(WaitFor(e, "\n"));
        const std::string segment = e.output.substr(from);
        const size_t at = segment.find("\nmove ");
        std::string played;
        for (char c : segment.substr(at + 6, segment.find('\n', at + 1) - at - 6)) {
            if (c != ' ') played += c;
        }
        std::vector<std::string> lines = ThinkingLines(segment.substr(0, at));
        ASSERT_FALSE(lines.empty()) << segment;
        int depth = 0;
        long score = 0;
        std::string first;
        ASSERT_TRUE(ParseThinkingLine(lines.back(), &depth, &score, &first));
        EXPECT_EQ(first, played) << "move " << n + 1 << ":\n" << segment;
        checked++;
        if (segment.find("computer mates") != std::string::npos) break;
    }
    EXPECT_GT(checked, 10);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// Undo after setboard numbers the moves from the FEN's full-move number.
TEST(FrontListen, SetboardMoveNumbers) {
    const struct {
        const char* name;
        const char* fen;
        std::vector<std::string> moves;
        const char* undone;   // the take-back lines of all the moves, the last first
    } cases[] = {
        {"Black to move at move 3",
         "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
         {"b8c6", "f1b5"},
         "Undoing move 3. f1-b5 \nUndoing move 2... b8-c6 \n"},
        {"White to move at move 12",
         "4k3/8/8/8/8/8/4P3/4K3 w - - 5 12",
         {"e2e4", "e8d7", "e1d2"},
         "Undoing move 13. e1-d2 \nUndoing move 12... e8-d7 \nUndoing move 12. e2-e4 \n"},
        {"no counters",
         "4k3/8/8/8/8/8/4P3/4K3 b - -",
         {"e8d7", "e2e4"},
         "Undoing move 2. e2-e4 \nUndoing move 1... e8-d7 \n"},
        {"full-move number 0", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 0", {"e2e4"}, "Undoing move 1. e2-e4 \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = {"xboard", "new", "force", std::string("setboard ") + c.fen};
        lines.insert(lines.end(), c.moves.begin(), c.moves.end());
        lines.push_back("remove");
        lines.push_back("undo");
        if (c.moves.size() == 3) lines.push_back("undo");
        EngineRun r = RunEngine(lines, {"-hash-3"});
        EXPECT_NE(r.output.find(c.undone), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
    }
}

}   // namespace
