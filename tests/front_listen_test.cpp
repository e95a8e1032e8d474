// What clients read from the engine while it thinks: input heard during analysis, the status request,
// the thinking line of the move played, mate scores, and move numbers after a set-up position.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <sstream>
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
    SendRaw(e, "xboard\nnew\nforce\npost\nanalyze\nping 1\n");
    EXPECT_TRUE(WaitFor(e, "pong 1\n"));
    return e;
}

// Waits until the analysis has printed a line of at least the given depth (after offset from).
bool WaitForDepth(EngineProcess& e, int depth, size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DefaultWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (LastDepth(e.output.substr(from)) >= depth) return true;
        WaitFor(e, "\n", 50);
    }
    return LastDepth(e.output.substr(from)) >= depth;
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

// "option MultiPV=3" in analysis: each depth prints three lines of that depth together, best first, with
// distinct first moves; with fewer root moves (the set of "include") as many lines as moves.
TEST(FrontListen, AnalysisShowsSeveralLinesPerDepth) {
    const struct {
        const char* setup;
        int lines;
    } cases[] = {{"", 3}, {"exclude all\ninclude e2e4\ninclude d2d4\n", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        EngineProcess e = StartEngine({"-hash-3"});
        SendRaw(e, std::string("xboard\nprotover 2\nnew\nforce\noption MultiPV=3\n") + c.setup + "post\nanalyze\n");
        ASSERT_TRUE(WaitFor(e, "feature done=1\n"));
        const size_t from = e.matched;
        ASSERT_TRUE(WaitForDepth(e, 6, from)) << e.output;
        SendRaw(e, "exit\nping 1\n");
        ASSERT_TRUE(WaitFor(e, "pong 1\n", PromptMs));
        std::vector<std::string> lines = ThinkingLines(e.output.substr(from));
        // The last depth may have been cut short by "exit".
        for (int depth = 1; depth <= 5; depth++) {
            std::vector<std::string> firsts;
            for (int j = 0; j < c.lines; j++) {
                const size_t at = static_cast<size_t>((depth - 1) * c.lines + j);
                ASSERT_LT(at, lines.size()) << e.output.substr(from);
                int d = 0;
                long score = 0, previous = 0;
                std::string move, previousMove;
                ASSERT_TRUE(ParseThinkingLine(lines[at], &d, &score, &move)) << lines[at];
                EXPECT_EQ(d, depth) << e.output.substr(from);
                if (j > 0 && ParseThinkingLine(lines[at - 1], &d, &previous, &previousMove)) {
                    EXPECT_LE(score, previous) << e.output.substr(from);
                }
                EXPECT_EQ(std::find(firsts.begin(), firsts.end(), move), firsts.end()) << e.output.substr(from);
                firsts.push_back(move);
            }
        }
        EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
    // A game keeps one line a depth, so that the last line before "move" is the move played.
    const EngineRun game = RunEngineUntil({"xboard", "new", "option MultiPV=3", "post", "sd 4", "e2e4"}, "\nmove ");
    const std::vector<std::string> lines = ThinkingLines(game.output);
    ASSERT_FALSE(lines.empty()) << game.output;
    int depth = 0;
    long score = 0;
    std::string move;
    ASSERT_TRUE(ParseThinkingLine(lines.back(), &depth, &score, &move));
    const size_t played = game.output.find("\nmove ");
    ASSERT_NE(played, std::string::npos);
    char playedMove[16] = "";
    sscanf(game.output.c_str() + played, "\nmove %15s", playedMove);
    EXPECT_EQ(playedMove, move) << game.output;
}

// ---- Root moves restricted by "exclude" and "include" ----------------------------------------------------

// The first moves of the thinking lines in output.
std::vector<std::string> FirstMoves(const std::string& output) {
    std::vector<std::string> moves;
    for (const std::string& line : ThinkingLines(output)) {
        int depth = 0;
        long score = 0;
        std::string move;
        if (ParseThinkingLine(line, &depth, &score, &move)) moves.push_back(move);
    }
    return moves;
}

// Sends "." and reads the root-move total of the stat01 answer; -1 when none came.
int StatusTotal(EngineProcess& e) {
    const size_t asked = e.output.size();
    Send(e, ".");
    if (!WaitFor(e, "stat01: ", PromptMs) || !WaitFor(e, "\n", PromptMs)) return -1;
    long time = 0, nodes = 0;
    int depth = 0, left = 0, total = -1;
    sscanf(e.output.c_str() + e.output.find("stat01: ", asked), "stat01: %ld %ld %d %d %d", &time, &nodes, &depth,
           &left, &total);
    return total;
}

// The exchange of a script that analyses with given root moves ("exclude all", an "include" for each, then
// "post" and "analyze"; ".", "exit" and "ping" to stop): only those moves are searched and reported, and the
// next analysis of the same position searches every move again.
TEST(FrontListen, AnalysisOfIncludedMovesOnly) {
    EngineProcess e = StartEngine({"-hash-3"});
    SendRaw(e, "xboard\nprotover 2\n");
    ASSERT_TRUE(WaitFor(e, "feature exclude=1\n"));
    ASSERT_TRUE(WaitFor(e, "feature done=1\n"));
    const size_t start = e.output.size();
    SendRaw(e, "new\nforce\nexclude all\ninclude d2d4\ninclude g1f3\npost\nanalyze\n");
    ASSERT_TRUE(WaitForDepth(e, 5, start)) << e.output.substr(start);
    EXPECT_EQ(StatusTotal(e), 2);
    SendRaw(e, "exit\nping 1\n");
    ASSERT_TRUE(WaitFor(e, "pong 1\n", PromptMs));
    const std::string restricted = e.output.substr(start);
    const std::vector<std::string> moves = FirstMoves(restricted);
    ASSERT_FALSE(moves.empty()) << restricted;
    for (const std::string& m : moves) EXPECT_TRUE(m == "d2-d4" || m == "g1-f3") << m << " in\n" << restricted;
    EXPECT_EQ(restricted.find("Error"), std::string::npos) << restricted;

    const size_t again = e.output.size();
    SendRaw(e, "force\npost\nanalyze\n");
    ASSERT_TRUE(WaitForDepth(e, 3, again)) << e.output.substr(again);
    EXPECT_EQ(StatusTotal(e), 20) << "\"exit\" ends the restriction";
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// A change of the set during an analysis restarts it on the new set; with no move left it waits.
TEST(FrontListen, ExcludeAndIncludeDuringAnalysis) {
    EngineProcess e = StartEngine({"-hash-3"});
    // The rook takes the queen (d2-d5); every other move loses.
    SendRaw(e, "xboard\nnew\nforce\nsetboard 4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1\npost\nanalyze\n");
    ASSERT_TRUE(WaitForDepth(e, 4)) << e.output;
    ASSERT_EQ(FirstMoves(e.output).back(), "d2-d5");
    const struct {
        const char* change;
        bool capture;   // the lines after it show d2-d5, else never
    } steps[] = {{"exclude d2d5", false}, {"include d2d5", true}, {"exclude d2d5", false}, {"include all", true}};
    int ping = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.change);
        const std::string pong = "pong " + std::to_string(++ping) + "\n";
        Send(e, step.change);
        Send(e, "ping " + std::to_string(ping));
        ASSERT_TRUE(WaitFor(e, pong, PromptMs));
        const size_t from = e.output.size();
        ASSERT_TRUE(WaitForDepth(e, 4, from)) << e.output.substr(from);
        const std::vector<std::string> moves = FirstMoves(e.output.substr(from));
        if (step.capture) {
            EXPECT_EQ(moves.back(), "d2-d5") << e.output.substr(from);
        } else {
            for (const std::string& m : moves) EXPECT_NE(m, "d2-d5") << e.output.substr(from);
        }
    }
    SendRaw(e, "exclude all\nping 10\n");
    ASSERT_TRUE(WaitFor(e, "pong 10\n", PromptMs));
    const size_t idle = e.output.size();
    WaitFor(e, "no such text", 300);
    EXPECT_TRUE(ThinkingLines(e.output.substr(idle)).empty()) << "no move to search:\n" << e.output.substr(idle);
    Send(e, "include d2d1");
    ASSERT_TRUE(WaitForDepth(e, 3, idle)) << e.output.substr(idle);
    for (const std::string& m : FirstMoves(e.output.substr(idle))) EXPECT_EQ(m, "d2-d1");
    EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// The set belongs to the position it was made for: setting up a position (the same one too), taking a move
// back to it, "exit" and "include all" give every move back; bad moves get one error line each and change
// nothing. Keys are drawn from a fixed seed, so that "new" gives the start position the same key.
TEST(FrontListen, RootMovesBelongToTheirPosition) {
    const struct {
        const char* name;
        const char* lines;    // after "exclude all", "include e2e4", "include d2d4"
        int total;            // root moves the analysis then searches
        const char* errors;   // printed in between
    } cases[] = {
        {"kept while the position stays", "post\n", 2, ""},
        {"one more move", "include g1f3\ninclude g1f3\n", 3, ""},
        {"one move less", "exclude d2d4\nexclude d2d4\n", 1, ""},
        {"include all", "include all\n", 20, ""},
        {"new", "new\nforce\n", 20, ""},
        {"setboard of the same position", "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n", 20,
         ""},
        {"a refused setboard", "setboard 8/8/8/8/8/8/8/8 w - - 0 1\n", 2, ""},
        {"a move and its take-back", "e2e4\nundo\n", 20, ""},
        {"leaving analysis", "analyze\nexit\n", 20, ""},
        {"bad moves", "exclude e2e5\ninclude e7e5\ninclude\nexclude all-but\ninclude e2e4q\n", 2,
         "Error (no such move): exclude e2e5\nError (no such move): include e7e5\nError (move required): include\n"
         "Error (no such move): exclude all-but\nError (no such move): include e2e4q\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess e = StartEngine({"-hash-3", "-seed", "7"});
        SendRaw(e, "xboard\nnew\nforce\nexclude all\ninclude e2e4\ninclude d2d4\nping 1\n");
        ASSERT_TRUE(WaitFor(e, "pong 1\n"));
        const size_t from = e.output.size();
        SendRaw(e, std::string(c.lines) + "ping 2\n");
        ASSERT_TRUE(WaitFor(e, "pong 2\n"));
        std::string between = e.output.substr(from);
        std::string errors;
        for (size_t at = between.find("Error"); at != std::string::npos; at = between.find("Error", at + 1)) {
            errors += between.substr(at, between.find('\n', at) + 1 - at);
        }
        EXPECT_EQ(errors, c.errors) << between;
        EXPECT_EQ(errors.find("llegal"), std::string::npos) << "read as a claim against the last move";
        const size_t analysis = e.output.size();
        SendRaw(e, "sd 3\npost\nanalyze\n");
        ASSERT_TRUE(WaitForDepth(e, 3, analysis)) << e.output.substr(analysis);
        EXPECT_EQ(StatusTotal(e), c.total) << e.output.substr(analysis);
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

// The set restricts the engine's own move as well; an empty one leaves it every move, since it must move.
TEST(FrontListen, RootMovesOfTheEnginesOwnMove) {
    EngineRun one = RunEngine({"xboard", "new", "force", "exclude all", "include h2h3", "sd 3", "go"});
    EXPECT_NE(one.output.find("move  h2-h3"), std::string::npos) << one.output;
    EngineRun none = RunEngine({"xboard", "new", "force", "exclude all", "sd 3", "go"});
    EXPECT_NE(none.output.find("move  "), std::string::npos) << none.output;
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
    EngineRun r = RunEngineUntil({"xboard", "new", "force", "post", std::string("setboard ") + fen, timeControl, "go"},
                                 "\nmove ", {"-hash-3"});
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

// A FEN part that is harmless to play from is dropped with a comment line; the rest of the position stands.
TEST(FrontListen, SetboardDropsHarmlessParts) {
    const struct {
        const char* fen;
        const char* comments;   // the comment lines, in order
    } cases[] = {
        {"4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1",
         "# setboard: FEN castling right 'K' dropped: no king and rook on their squares\n"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "# setboard: FEN en-passant square 'e3' dropped: no pawn can capture on it\n"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - x", "# setboard: FEN halfmove clock 'x' dropped: not a number\n"},
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EngineRun r = RunEngine({"xboard", "new", "force", "ping 1", std::string("setboard ") + c.fen, "ping 2"});
        const size_t from = r.output.find("pong 1\n");
        const size_t to = r.output.find("pong 2\n");
        ASSERT_NE(to, std::string::npos) << r.output;
        EXPECT_EQ(r.output.substr(from + 7, to - from - 7), std::string("\n") + c.comments) << r.output;
    }
    // The right kept is played, the right dropped is not.
    for (const char* move : {"e1c1", "e1g1"}) {
        EngineRun r = RunEngine({"xboard", "new", "force", "setboard 4k3/8/8/8/8/8/8/R3K3 w KQ - 0 1", move, "ping 3"});
        const bool refused = r.output.find("Error (ambiguous move): e1-g1\npong 3\n") != std::string::npos;
        EXPECT_EQ(refused, std::string(move) == "e1g1") << r.output;
        EXPECT_EQ(r.output.find("Error", r.output.find("setboard") + 1) == std::string::npos, !refused) << r.output;
    }
}

// ---- The engine's own search hears input; pondering ------------------------------------------------------

// Where the first "move" line at or after offset from begins in out (npos: none yet).
size_t FindMoveLine(const std::string& out, size_t from) {
    if (from == 0 && out.compare(0, 5, "move ") == 0) return 0;
    const size_t at = out.find("\nmove ", from > 0 ? from - 1 : 0);
    return at == std::string::npos ? at : at + 1;
}

// Waits until a whole "move" line has come at or after offset from; true on success.
bool WaitForMoveLine(EngineProcess& e, size_t from, int timeoutMs = DefaultWaitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t at = FindMoveLine(e.output, from);
        if (at != std::string::npos && e.output.find('\n', at) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        WaitFor(e, "\n", 20);
    }
}

// An engine playing Black after "new", thinking lines on, with the setup lines sent after them.
EngineProcess StartPlaying(const std::string& setup) {
    EngineProcess e = StartEngine({"-hash-3"});
    SendRaw(e, "xboard\nprotover 2\n");
    EXPECT_TRUE(WaitFor(e, "feature done=1\n"));
    SendRaw(e, "new\npost\n" + setup);
    return e;
}

// The seven-character display text of the first "move" line in text from offset from; empty when none.
std::string MoveLineText(const std::string& text, size_t from = 0) {
    const size_t at = text.find("move ", from);
    if (at == std::string::npos || (at > 0 && text[at - 1] != '\n') || text.size() < at + 12) return "";
    return text.substr(at + 5, 7);
}

// The display text without its blanks.
std::string Trimmed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += c;
    }
    return out;
}

// The coordinate word an interface sends for a display text such as " b1-c3 " or "d4xc3".
std::string CoordinateWord(const std::string& text) {
    std::string out;
    for (char c : Trimmed(text)) {
        if (c != '-' && c != 'x') out += c;
    }
    return out;
}

// The moves of a thinking line's variation, the marks of table moves ("." before a move) left out.
std::vector<std::string> VariationMoves(const std::string& line) {
    std::vector<std::string> moves;
    size_t at = 0;
    for (int field = 0; field < 4; field++) {
        at = line.find_first_not_of(' ', at);
        at = line.find(' ', at);
    }
    while (at != std::string::npos && at < line.size()) {
        const size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        at = line.find(' ', start);
        const std::string word = line.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (word != ".") moves.push_back(word);
    }
    return moves;
}

// Black's twenty legal first moves, in the engine's display form.
bool IsBlackFirstMove(const std::string& move) {
    static const std::regex reply("[a-h]7-[a-h][65]|b8-[ac]6|g8-[fh]6");
    return std::regex_match(move, reply) && (move[0] == move[3] || move[1] == '8');
}

// The engine (Black) has answered e2e4 with a move and ponders on the reply its variation predicts.
struct PonderStart {
    std::string engineMove;   // seven-character display text of the engine's move
    std::string predicted;    // the coordinate word of the predicted reply
    size_t afterMove = 0;     // output offset just after the move line
};

// Plays e2e4 against an engine pondering ("hard") with the given time control; waits for its first ponder line.
PonderStart StartPondering(EngineProcess& e, const std::string& timeControl) {
    PonderStart p;
    const size_t sent = e.output.size();
    SendRaw(e, "hard\n" + timeControl + "\ne2e4\n");
    EXPECT_TRUE(WaitForMoveLine(e, sent)) << e.output;
    const size_t at = FindMoveLine(e.output, sent);
    if (at == std::string::npos) return p;
    p.engineMove = MoveLineText(e.output, at);
    p.afterMove = e.output.find('\n', at) + 1;
    std::vector<std::string> lines = ThinkingLines(e.output.substr(0, at));
    EXPECT_FALSE(lines.empty()) << e.output;
    if (!lines.empty()) {
        std::vector<std::string> moves = VariationMoves(lines.back());
        EXPECT_GE(moves.size(), 2u) << lines.back();
        if (moves.size() >= 2) p.predicted = CoordinateWord(moves[1]);
    }
    // The ponder search prints its thinking lines as any search does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DefaultWaitMs);
    while (ThinkingLines(e.output.substr(p.afterMove)).empty() && std::chrono::steady_clock::now() < deadline) {
        WaitFor(e, "\n", 50);
    }
    EXPECT_FALSE(ThinkingLines(e.output.substr(p.afterMove)).empty()) << "no ponder search:\n"
                                                                      << e.output.substr(p.afterMove);
    return p;
}

// A White reply to e2e4 and Black's first move that is not the predicted one.
std::string OtherWhiteMove(const std::string& predicted) { return predicted == "a2a3" ? "h2h3" : "a2a3"; }

// "?" during a long fixed-time search plays a legal move at once; ping, output and pondering settings
// take effect while the search goes on.
TEST(FrontListen, OwnSearchHearsMoveNowAndRequests) {
    EngineProcess e = StartPlaying("st 60\n");
    Send(e, "e2e4");
    ASSERT_TRUE(WaitForDepth(e, 3)) << e.output;
    Send(e, "ping 4");
    ASSERT_TRUE(WaitFor(e, "pong 4\n", PromptMs)) << e.output;
    Send(e, "nopost");
    ASSERT_TRUE(WaitFor(e, "Thinking output (pv lines) is off\n", PromptMs)) << e.output;
    const size_t quiet = e.output.size();
    WaitFor(e, "no such text", 500);
    EXPECT_TRUE(ThinkingLines(e.output.substr(quiet)).empty()) << e.output.substr(quiet);
    SendRaw(e, "post\nhard\ntime 12000\notim 12000\n");
    ASSERT_TRUE(WaitFor(e, "Thinking output (pv lines) is on\n", PromptMs)) << e.output;
    EXPECT_EQ(FindMoveLine(e.output, 0), std::string::npos) << "the search went on:\n" << e.output;
    const size_t asked = e.output.size();
    Send(e, "?");
    ASSERT_TRUE(WaitForMoveLine(e, asked, PromptMs)) << e.output;
    const std::string played = Trimmed(MoveLineText(e.output, FindMoveLine(e.output, asked)));
    EXPECT_TRUE(IsBlackFirstMove(played)) << played;
    // "hard" heard during the search: the engine ponders after its move.
    const size_t afterMove = e.output.size();
    EXPECT_TRUE(WaitForDepth(e, 1, afterMove)) << e.output.substr(afterMove);
    EXPECT_FALSE(ThinkingLines(e.output.substr(afterMove)).empty()) << e.output.substr(afterMove);
    EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// A line that waits for the move, and a "?" behind it: the move comes at once, the waiting line after it.
TEST(FrontListen, WaitingLineAndMoveNowBehindIt) {
    EngineProcess e = StartPlaying("st 60\n");
    Send(e, "e2e4");
    ASSERT_TRUE(WaitForDepth(e, 3)) << e.output;
    const size_t sent = e.output.size();
    SendRaw(e, "draw\n?\n");
    ASSERT_TRUE(WaitForMoveLine(e, sent, PromptMs)) << e.output.substr(sent);
    ASSERT_TRUE(WaitFor(e, "draw declined!\n", PromptMs)) << e.output.substr(sent);
    EXPECT_EQ(e.output.substr(sent).find("draw declined"), e.output.substr(sent).rfind("draw declined"));
    EXPECT_LT(FindMoveLine(e.output, sent), e.output.find("draw declined", sent)) << e.output.substr(sent);
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

// The end of input stops the engine's search as "?" does: the move is played and the process ends with its
// counters, behind waiting lines too and after an analysis.
TEST(FrontListen, EndOfInputStopsTheSearchAndPlaysItsMove) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int moves;   // "move" lines before the end
    } cases[] = {
        {"own search to depth 40", {"xboard", "new", "sd 40", "post", "go"}, 1},
        {"after an analysis", {"xboard", "new", "sd 40", "analyze", "e2e4", "exit"}, 1},
        {"a waiting move, then a search for the reply", {"xboard", "new", "st 60", "go", "e7e5"}, 2},
        {"pondering after the move", {"xboard", "new", "hard", "sd 40", "e2e4"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun r = RunEngine(c.lines, {"-hash-3"}, std::nullopt, 4 * PromptMs);
        EXPECT_EQ(r.status, 0) << r.output;
        int moves = 0;
        for (size_t at = r.output.find("\nmove "); at != std::string::npos; at = r.output.find("\nmove ", at + 1))
            moves++;
        EXPECT_EQ(moves, c.moves) << r.output;
        EXPECT_NE(r.output.find("Allocated path moves: 0\n"), std::string::npos) << r.output;
    }
    // Input that ends while the search runs deep.
    EngineProcess e = StartPlaying("sd 40\n");
    Send(e, "e2e4");
    ASSERT_TRUE(WaitForDepth(e, 4)) << e.output;
    const size_t closed = e.output.size();
    CloseInput(e);
    EXPECT_EQ(WaitExit(e, PromptMs), 0) << e.output.substr(closed);
    EXPECT_TRUE(IsBlackFirstMove(Trimmed(MoveLineText(e.output, FindMoveLine(e.output, closed)))))
        << e.output.substr(closed);
    StopEngine(e);
}

// The lines that end a game or set up a position end the engine's search without a move, then are
// handled as ever.
TEST(FrontListen, LinesThatEndTheSearchPlayNoMove) {
    const struct {
        const char* name;
        const char* lines;      // sent during the search
        const char* expected;   // then printed (before the pong)
    } cases[] = {
        {"result", "result 1-0 {White mates}\n", ""},
        {"new", "new\n", ""},
        {"force", "force\n", ""},
        {"edit", "edit\n#\nKe1\nc\nKe8\n.\n", ""},
        {"setboard", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\n", ""},
        {"undo", "undo\n", "Undoing move 1. e2-e4 \n"},
        {"remove", "remove\n", ""},
        {"analyze, then exit", "analyze\nping 5\n", "pong 5\n"},
        {"quit", "quit\n", "velmora terminating!\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess e = StartPlaying("st 60\n");
        Send(e, "e2e4");
        ASSERT_TRUE(WaitForDepth(e, 3)) << e.output;
        const size_t sent = e.output.size();
        SendRaw(e, c.lines);
        if (std::string(c.name) == "quit") {
            EXPECT_EQ(WaitExit(e, PromptMs), 0) << e.output.substr(sent);
        } else {
            if (std::string(c.name).find("analyze") == 0) {
                // The ping is answered while the analysis runs.
                ASSERT_TRUE(WaitFor(e, "pong 5\n", PromptMs)) << e.output.substr(sent);
                Send(e, "exit");
            }
            Send(e, "ping 6");
            ASSERT_TRUE(WaitFor(e, "pong 6\n", PromptMs)) << e.output.substr(sent);
        }
        const std::string after = e.output.substr(sent);
        EXPECT_NE(after.find(c.expected), std::string::npos) << after;
        EXPECT_EQ(FindMoveLine(e.output, sent), std::string::npos) << after;
        EXPECT_EQ(after.find("Error"), std::string::npos) << after;
        if (std::string(c.name) != "quit") {
            // Nothing was played meanwhile: the engine does not move later either.
            WaitFor(e, "no such text", 300);
            EXPECT_EQ(FindMoveLine(e.output, sent), std::string::npos) << e.output.substr(sent);
            Send(e, "quit");
            EXPECT_EQ(WaitExit(e), 0);
        }
        StopEngine(e);
    }
}

// The predicted reply comes: the ponder search goes on as the engine's own search (no restart at depth 1)
// and, once its budget counted from the ponder start has passed, the move comes at once.
TEST(FrontListen, PredictedMoveContinuesThePonderSearch) {
    const struct {
        const char* name;
        int ponderMs;   // pondering before the predicted move is sent
    } cases[] = {
        {"early: the search goes on to its deadline", 300},
        {"late: the budget is spent, the move comes at once", 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess e = StartPlaying("");
        PonderStart p = StartPondering(e, "st 3");
        ASSERT_FALSE(p.predicted.empty());
        WaitFor(e, "no such text", c.ponderMs);
        const std::vector<std::string> before = ThinkingLines(e.output.substr(p.afterMove));
        ASSERT_FALSE(before.empty());
        int lastDepth = 0;
        long score = 0;
        std::string first;
        ASSERT_TRUE(ParseThinkingLine(before.back(), &lastDepth, &score, &first));
        const size_t hit = e.output.size();
        const auto sent = std::chrono::steady_clock::now();
        SendRaw(e, "time 6000\notim 6000\n" + p.predicted + "\n");
        ASSERT_TRUE(WaitForMoveLine(e, hit)) << e.output.substr(p.afterMove);
        const auto replied = std::chrono::steady_clock::now();
        const size_t moveLine = FindMoveLine(e.output, hit);
        const std::string thinking = e.output.substr(p.afterMove, moveLine - p.afterMove);
        const std::vector<std::string> lines = ThinkingLines(thinking);
        ASSERT_FALSE(lines.empty());
        int depth = 0;
        ASSERT_TRUE(ParseThinkingLine(lines.back(), &depth, &score, &first));
        EXPECT_EQ(first, Trimmed(MoveLineText(e.output, moveLine))) << thinking;
        for (const std::string& line : ThinkingLines(e.output.substr(hit, moveLine - hit))) {
            ASSERT_TRUE(ParseThinkingLine(line, &depth, &score, &first));
            EXPECT_GE(depth, lastDepth) << "the search started again:\n" << thinking;
        }
        if (c.ponderMs > 3000) {
            EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(replied - sent).count(), 3000)
                << "a budget of 3 s already spent pondering";
        }
        EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

// Another move comes: the engine answers it in the real position, and the game's history holds exactly
// the moves played, with or without pondering.
TEST(FrontListen, OtherMoveLeavesTheGameAsWithoutPondering) {
    for (const char* ponder : {"hard", "easy"}) {
        SCOPED_TRACE(ponder);
        EngineProcess e = StartPlaying("");
        std::string engineMove, other;
        if (std::string(ponder) == "hard") {
            PonderStart p = StartPondering(e, "st 1");
            engineMove = p.engineMove;
            other = OtherWhiteMove(p.predicted);
        } else {
            const size_t sent = e.output.size();
            SendRaw(e, "easy\nst 1\ne2e4\n");
            ASSERT_TRUE(WaitForMoveLine(e, sent));
            engineMove = MoveLineText(e.output, FindMoveLine(e.output, sent));
            other = "a2a3";
        }
        const size_t sent = e.output.size();
        Send(e, other);
        ASSERT_TRUE(WaitForMoveLine(e, sent)) << e.output.substr(sent);
        const std::string reply = MoveLineText(e.output, FindMoveLine(e.output, sent));
        const size_t undone = e.output.size();
        SendRaw(e, "force\nundo\nundo\nundo\nundo\nundo\nping 3\n");
        ASSERT_TRUE(WaitFor(e, "pong 3\n")) << e.output.substr(undone);
        const std::string otherText = " " + other.substr(0, 2) + "-" + other.substr(2) + " ";
        const std::string expected = "Undoing move 2..." + reply + "\nUndoing move 2." + otherText +
                                     "\nUndoing move 1..." + engineMove +
                                     "\nUndoing move 1. e2-e4 \n"
                                     "ERROR: no moves to take back\npong 3\n";
        std::string after = e.output.substr(undone);
        std::string kept;
        std::istringstream stream(after);
        for (std::string line; std::getline(stream, line);) {
            if (line.rfind("Undoing", 0) == 0 || line.rfind("ERROR", 0) == 0 || line.rfind("pong", 0) == 0)
                kept += line + "\n";
        }
        EXPECT_EQ(kept, expected) << after;
        EXPECT_EQ(e.output.find("Error"), std::string::npos) << e.output;
        EXPECT_EQ(e.output.find("llegal"), std::string::npos) << e.output;
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

// Every other line during a ponder search stops it and takes the predicted move back before it is handled
// as without pondering; ping is answered and the ponder search goes on.
TEST(FrontListen, CommandsDuringAPonderSearch) {
    const struct {
        const char* name;
        const char* lines;      // sent during the ponder search
        const char* expected;   // printed before the pong (after the lines), "%m" standing for the engine's move
        bool stopsPondering;    // no ponder lines once handled
    } cases[] = {
        {"force", "force\nundo\n", "Undoing move 1...%m\n", true},
        {"undo", "undo\nforce\n", "Undoing move 1...%m\n", true},
        {"remove", "remove\n", "Undoing move 1...%m\nUndoing move 1. e2-e4 \n", true},
        {"new", "new\nforce\nundo\n", "ERROR: no moves to take back\n", true},
        {"result", "result 0-1 {White resigns}\nundo\n", "Undoing move 1...%m\n", true},
        {"setboard", "setboard 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\nforce\nundo\n", "ERROR: no moves to take back\n", true},
        {"edit", "edit\n#\nKe1\nPe2\nc\nKe8\n.\nforce\nundo\n", "ERROR: no moves to take back\n", true},
        {"move now", "?\nforce\nundo\n", "Undoing move 1...%m\n", true},
        {"draw", "draw\n", "draw declined!\n", false},
        {"easy", "easy\n", "", true},
        {"easy, then undo", "easy\nforce\nundo\n", "Undoing move 1...%m\n", true},
        {"ping", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineProcess e = StartPlaying("");
        PonderStart p = StartPondering(e, "st 1");
        WaitFor(e, "no such text", 200);
        const size_t sent = e.output.size();
        SendRaw(e, std::string(c.lines) + "ping 8\n");
        ASSERT_TRUE(WaitFor(e, "pong 8\n", PromptMs)) << e.output.substr(sent);
        std::string expected = c.expected;
        const size_t mark = expected.find("%m");
        if (mark != std::string::npos) expected.replace(mark, 2, p.engineMove);
        const std::string after = e.output.substr(sent);
        EXPECT_NE(after.find(expected), std::string::npos) << after;
        EXPECT_EQ(FindMoveLine(e.output, sent), std::string::npos) << after;
        EXPECT_EQ(after.find("Error"), std::string::npos) << after;
        EXPECT_EQ(after.find("llegal"), std::string::npos) << after;
        const size_t answered = e.output.size();
        WaitFor(e, "no such text", 600);
        const std::vector<std::string> later = ThinkingLines(e.output.substr(answered));
        if (c.stopsPondering) {
            EXPECT_TRUE(later.empty()) << e.output.substr(answered);
        }
        if (std::string(c.name) == "ping") {
            // The same ponder search goes on: no line of depth 1 after the answer.
            EXPECT_EQ(e.output.substr(sent).find("\n 1 "), std::string::npos) << e.output.substr(sent);
        }
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

// "quit" and "analyze" during a ponder search: the process ends at once; the analysis is of the real position.
TEST(FrontListen, QuitAndAnalyzeDuringAPonderSearch) {
    {
        EngineProcess e = StartPlaying("");
        StartPondering(e, "st 1");
        const size_t sent = e.output.size();
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e, PromptMs), 0);
        EXPECT_NE(e.output.find("velmora terminating!\n", sent), std::string::npos);
        EXPECT_EQ(FindMoveLine(e.output, sent), std::string::npos) << e.output.substr(sent);
        StopEngine(e);
    }
    {
        EngineProcess e = StartPlaying("");
        StartPondering(e, "st 1");
        const size_t sent = e.output.size();
        SendRaw(e, "analyze\nping 1\n");
        ASSERT_TRUE(WaitFor(e, "pong 1\n", PromptMs));
        const size_t analysing = e.output.size();
        ASSERT_TRUE(WaitForDepth(e, 2));
        WaitFor(e, "no such text", 200);
        // White is to move in the real position: the analysis's moves start on White's side of the board.
        for (const std::string& line : ThinkingLines(e.output.substr(analysing))) {
            int depth = 0;
            long score = 0;
            std::string first;
            ASSERT_TRUE(ParseThinkingLine(line, &depth, &score, &first));
            EXPECT_TRUE(first.size() >= 2 && first[1] <= '4') << line;
        }
        SendRaw(e, "exit\nping 2\n");
        EXPECT_TRUE(WaitFor(e, "pong 2\n", PromptMs)) << e.output.substr(sent);
        EXPECT_EQ(FindMoveLine(e.output, sent), std::string::npos) << e.output.substr(sent);
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

}   // namespace
