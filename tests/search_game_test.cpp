// The search seen through the protocol: an answer to the opponent's move, mates given and suffered.
#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(SearchGame, AnswersTheOpponentsMoveWithAMoveAndItsScore) {
    const EngineRun r = RunEngineUntil({"xboard", "new", "sd 4", "e2e4"}, "\nmove ");
    EXPECT_EQ(r.status, 0);
    const size_t move = r.output.find("\nmove ");
    ASSERT_NE(move, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nbest move score = ", move), std::string::npos) << r.output;
    EXPECT_TRUE(Has(r.output, "\n 4 ")) << "a thinking line per iteration:\n" << r.output;
    EXPECT_TRUE(Has(r.output, "Allocated path moves: 0\n")) << r.output;
    EXPECT_TRUE(Has(r.output, "Allocated move lists: 0\n")) << r.output;
}

// The end of a game on the board: the engine's texts, then the result line, whichever side wins, whether the
// engine gives the mate, is mated at its turn or after the opponent's move, or claims the draw.
TEST(SearchGame, GameEndsWithTheTextsAndTheResultLine) {
    struct Case {
        const char* name;
        const char* fen;
        const char* move;                    // the opponent's move to the engine playing Black, or "go"
        std::vector<std::string> expected;   // in this order
        const char* absent;                  // the text of the other side's win
        const char* ini;                     // the configuration file, or none
    } cases[] = {
        {"White gives mate",
         "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
         "go",
         {"--> Shortest mate found, stop searching\n", "move  a1-a8 \n", "best move score = 99.99\n",
          "computer mates\n", "1-0 {White mates}\n"},
         "opponent mates",
         nullptr},
        {"Black gives mate",
         "r5k1/8/8/8/8/8/5PPP/6K1 b - - 0 1",
         "go",
         {"move  a8-a1 \n", "computer mates\n", "0-1 {Black mates}\n"},
         "opponent mates",
         nullptr},
        {"Black mated at its turn",
         "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1",
         "go",
         {"[Velmora] Mate\n", "opponent mates\n", "1-0 {White mates}\n"},
         "computer mates",
         nullptr},
        {"White mated at its turn",
         "7K/6q1/6k1/8/8/8/8/8 w - - 0 1",
         "go",
         {"[Velmora] Mate\n", "opponent mates\n", "0-1 {Black mates}\n"},
         "computer mates",
         nullptr},
        {"Black mated by the opponent's move",
         "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
         "a1a8",
         {"[Velmora] Mate\n", "opponent mates\n", "1-0 {White mates}\n"},
         "computer mates",
         nullptr},
        {"stalemate",
         "7k/8/6Q1/8/8/8/8/6K1 b - - 0 1",
         "go",
         {"[Velmora] Stalemate\n", "game is a draw\n", "1/2-1/2 {Stalemate}\n"},
         "mates",
         nullptr},
        {"draw claimed",
         "8/8/4k3/8/8/3NK3/8/8 w - - 0 1",
         "e3f4",
         {"[Velmora] claiming draw (insufficiant material)\n", "game is a draw\n", "1/2-1/2 {Insufficient material}\n"},
         "mates",
         "*use_insuf_draw 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> ini = c.ini != nullptr ? std::optional<std::string>(c.ini) : std::nullopt;
        // "go" in force mode, as interfaces send it for the side to move; a move outside force mode.
        const bool go = std::string(c.move) == "go";
        const EngineRun r = RunEngineUntil(
            {"xboard", "new", "sd 6", go ? "force" : "post", std::string("setboard ") + c.fen, c.move, "ping 1"},
            c.expected.back(), {}, ini);
        EXPECT_EQ(r.status, 0);
        size_t at = 0;
        for (const std::string& line : c.expected) {
            const size_t found = r.output.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing " << line << " in\n" << r.output;
            at = found + line.size();
        }
        // One result line, and no text of another ending.
        const std::regex result("(^|\n)(1-0|0-1|1/2-1/2) \\{");
        EXPECT_EQ(std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), result), std::sregex_iterator()),
                  1)
            << r.output;
        EXPECT_FALSE(Has(r.output, c.absent)) << r.output;
    }
}

// A client's "play" on a finished position (new, force, setboard, the clock, go, as python-chess sends them):
// the result line comes at once, with no further input, and the engine goes on listening.
TEST(SearchGame, PlayOnAFinishedPositionAnswersWithTheResultAtOnce) {
    const struct {
        const char* fen;
        const char* result;
    } cases[] = {
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "1-0 {White mates}\n"},
        {"7K/8/6q1/8/8/8/8/k7 w - - 0 1", "1/2-1/2 {Stalemate}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EngineProcess e = StartEngine();
        for (const std::string& line :
             {std::string("xboard"), std::string("protover 2"), std::string("rejected reuse"), std::string("new"),
              std::string("force"), std::string("setboard ") + c.fen, std::string("post"), std::string("easy"),
              std::string("level 0 1 0"), std::string("time 6000"), std::string("otim 6000"), std::string("go")}) {
            Send(e, line);
        }
        EXPECT_TRUE(WaitFor(e, c.result)) << e.output;
        Send(e, "ping 2");
        EXPECT_TRUE(WaitFor(e, "pong 2\n")) << e.output;
        EXPECT_EQ(e.output.find("\nmove "), std::string::npos) << e.output;
        Send(e, "quit");
        EXPECT_EQ(WaitExit(e), 0);
        StopEngine(e);
    }
}

}   // namespace
