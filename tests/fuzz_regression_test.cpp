// Inputs that once made the engine misbehave, replayed against the real binary.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/hashkeys.h"
#include "board/position.h"
#include "engine_process.h"
#include "frontend/commandloop.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/reset.h"
#include "gamecontrol.h"
#include "test_support.h"

// One replayed input: configuration text (empty: no file), input lines, texts that must appear in this
// order, and a text that must not appear anywhere.
struct RegressionCase {
    const char* what;
    std::string ini;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
    std::string forbidden;
};

static const RegressionCase regressionCases[] = {
    // The set-up marker gives Black the move at "analyze"; with White in check the search then captured
    // the white king and announced mate with moves of pieces that were no longer there.
    {"marker side change after an edit leaves White in check",
     "",
     {"xboard", "new", "force", "a2a3", "edit", "#", "Ke1", "c", "Ke8", "Re2", ".", "analyze", "exit", "sd 3", "go",
      "ping 1"},
     {"tellusererror Illegal position: the side not to move (white) is in check\n",
      "Error (invalid position): the engine will not search it\n", "pong 1\n"},
     "xe1"},
    // In a later game the marker no longer changes the side: White, mated, is analysed as it stands.
    {"marker after the first move of a later game",
     "",
     {"xboard", "new",  "force", "a2a3", "edit", "#",       "Ke1",  "c",    "Ke8", ".",     "new",
      "force",  "f2f3", "e7e5",  "g2g4", "d8h4", "analyze", "exit", "sd 3", "go",  "ping 2"},
     {"opponent mates\n", "pong 2\n"},
     "xe1"},
    // The marker without a check after the side change: the position stays searchable.
    {"marker side change with nobody in check",
     "",
     {"xboard", "new", "force", "a2a3", "edit", "#", "Ke1", "Pa2", "c", "Ke8", "Ph7", ".", "analyze", "exit", "sd 2",
      "go", "ping 3"},
     // The ping, already waiting when the search starts, is answered while it runs.
     {"pong 3\n", "move "},
     "Illegal position"},
    // Values past 16 bits from the configuration overflowed 32-bit sums: the castling bonus when castling
    // was made and taken back, a bishop's value plus its bonus, the doubled value of a lone pawn. Each search
    // comes last, so that no later line ends it before it plays.
    {"configured values past 16 bits, castling made and taken back",
     "*castling_incentive 99999999999\n*bishop_value 2147483647\n*pawn_value 2147483647\n"
     "*queen_value -99999999999\n",
     {"xboard", "new", "force", "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "undo", "e1g1", "sd 2", "go"},
     {"castle bonus = 32767\n", "bishop value = 32767\n", "pawn value   = 32767\n", "queen value  = -32768\n", "move "},
     ""},
    {"configured values past 16 bits, a lone pawn",
     "*castling_incentive 99999999999\n*bishop_value 2147483647\n*pawn_value 2147483647\n"
     "*queen_value -99999999999\n",
     {"xboard", "new", "force", "setboard 4k3/8/8/8/8/8/4P3/R3K2R w KQ - 0 1", "e2e3", "sd 2", "go"},
     {"pawn value   = 32767\n", "move "},
     ""},
    // A resign score below -214748364 gave a threshold whose negation overflowed.
    {"resign score far below zero",
     "*use_resign 1\n*resign_score -999999999\n",
     {"xboard", "new", "e2e4", "ping 5"},
     {"resign score = --999999999", "move ", "pong 5\n"},
     ""},
};

TEST(FuzzRegression, ReplayedInputs) {
    for (const RegressionCase& c : regressionCases) {
        EngineRun r = c.ini.empty() ? RunEngine(c.lines) : RunEngine(c.lines, {}, c.ini);
        EXPECT_EQ(r.status, 0) << c.what;
        size_t at = 0;
        for (const std::string& text : c.expected) {
            size_t found = r.output.find(text, at);
            EXPECT_NE(found, std::string::npos) << c.what << ": missing \"" << text << "\" in\n" << r.output;
            if (found != std::string::npos) at = found + text.size();
        }
        if (!c.forbidden.empty()) {
            EXPECT_EQ(r.output.find(c.forbidden), std::string::npos) << c.what << ":\n" << r.output;
        }
    }
}

// Inputs after which the board, piece lists, material or key were out of step.
static const char* const consistencyCases[] = {
    // The set-up marker gave Black the move at "analyze" in the middle of a game; the take-back then
    // returned Black's king move to White's pieces.
    "a2a3\nedit\nKe2\nc\nKe7\n.\ne\ngo\nanalyze\nundo\n",
    "new\nforce\na2a3\nedit\n#\nKe1\nPa2\nc\nKe8\nPh7\n.\nanalyze\nexit\na2a4\nh7h5\nanalyze\nundo\nundo\n",
};

TEST(FuzzRegression, BoardStaysConsistent) {
    for (const char* input : consistencyCases) {
        RunLoopInProcess(input);
        char problem[256];
        EXPECT_TRUE(game.positionInvalid || VerifyPosition(pos, problem, sizeof problem)) << input << problem;
    }
    ResetEngineState();
}
