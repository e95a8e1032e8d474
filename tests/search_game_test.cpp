// The search seen through the protocol: an answer to the opponent's move, mates given and suffered.
#include <gtest/gtest.h>

#include <string>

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

TEST(SearchGame, MateGivenAndSuffered) {
    struct Case {
        const char* fen;
        std::vector<std::string> expected;   // in this order
        const char* absent;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
         {"--> Shortest mate found, stop searching\n", "move  a1-a8 \n", "best move score = 99.99\n",
          "computer mates\n"},
         "opponent mates"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", {"[Velmora] Mate\n", "opponent mates\n"}, "computer mates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const EngineRun r =
            RunEngineUntil({"xboard", "new", std::string("setboard ") + c.fen, "sd 6", "go"}, c.expected.back());
        EXPECT_EQ(r.status, 0);
        size_t at = 0;
        for (const std::string& line : c.expected) {
            const size_t found = r.output.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing " << line << " in\n" << r.output;
            at = found + line.size();
        }
        EXPECT_FALSE(Has(r.output, c.absent)) << r.output;
    }
}

}   // namespace
