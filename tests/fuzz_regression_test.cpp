// Inputs that once made the engine misbehave, replayed against the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_process.h"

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
     {"xboard", "new", "force", "a2a3", "edit", "#", "Ke1", "c", "Ke8", "Re2", ".", "analyze", "exit", "sd 3",
      "go", "ping 1"},
     {"tellusererror Illegal position: the side not to move (white) is in check\n",
      "Error (invalid position): the engine will not search it\n", "pong 1\n"},
     "xe1"},
    {"marker side change in a later game after Black's checking move",
     "",
     {"xboard", "new", "force", "a2a3", "edit", "#", "Ke1", "c", "Ke8", ".", "new", "force", "f2f3", "e7e5",
      "g2g4", "d8h4", "analyze", "exit", "sd 3", "go", "ping 2"},
     {"tellusererror Illegal position: the side not to move (white) is in check\n",
      "Error (invalid position): the engine will not search it\n", "pong 2\n"},
     "xe1"},
    // The marker without a check after the side change: the position stays searchable.
    {"marker side change with nobody in check",
     "",
     {"xboard", "new", "force", "a2a3", "edit", "#", "Ke1", "Pa2", "c", "Ke8", "Ph7", ".", "analyze", "exit",
      "sd 2", "go", "ping 3"},
     {"move ", "pong 3\n"},
     "Illegal position"},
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
