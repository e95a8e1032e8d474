// Move input, take-back, editing and the board display through the engine's protocol.
#include <gtest/gtest.h>

#include "engine_process.h"

#include <string>
#include <vector>

namespace {

// True when text occurs in output; reports the output otherwise.
::testing::AssertionResult Contains(const std::string& output, const std::string& text) {
    if (output.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing \"" << text << "\" in:\n" << output;
}

TEST(GameProtocol, ForceModeGameIsTakenBackWithItsTexts) {
    // Both castlings, en passant by each side and a capturing underpromotion.
    std::vector<std::string> lines = {"xboard", "new",  "force", "e2e4", "g8f6",  "e4e5", "d7d5",
                                      "e5d6",   "c8f5", "d6c7",  "b8c6", "c7d8n", "c6d8", "g1f3",
                                      "e7e6",   "f1e2", "f8e7",  "e1g1", "d8c6",  "d2d4", "e8c8",
                                      "c1e3",   "b7b5", "b1d2",  "b5b4", "c2c4",  "b4c3", "b2c3"};
    for (int i = 0; i < 10; i++) lines.push_back("remove");
    lines.push_back("remove");
    lines.push_back("quit");
    EngineRun r = RunEngine(lines, {"-hash-3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output.find("Error"), std::string::npos) << r.output;
    // In force mode the engine plays Black: Black's castling is shown as the engine's own.
    const char* expected =
        "Undoing move 13. b2-c3 \n"
        "Undoing move 12... b4-c3 \n"
        "Undoing move 12. c2-c4 \n"
        "Undoing move 11... b5-b4 \n"
        "Undoing move 11. b1-d2 \n"
        "Undoing move 10... b7-b5 \n"
        "Undoing move 10. c1-e3 \n"
        "Undoing move 9... 0-0-0 \n"
        "Undoing move 9. d2-d4 \n"
        "Undoing move 8... d8-c6 \n"
        "Undoing move 8. e1-g1 \n"
        "Undoing move 7... f8-e7 \n"
        "Undoing move 7. f1-e2 \n"
        "Undoing move 6... e7-e6 \n"
        "Undoing move 6. g1-f3 \n"
        "Undoing move 5... c6-d8 \n"
        "Undoing move 5. c7-d8n\n"
        "Undoing move 4... b8-c6 \n"
        "Undoing move 4. d6-c7 \n"
        "Undoing move 3... c8-f5 \n"
        "Undoing move 3. e5-d6 \n"
        "Undoing move 2... d7-d5 \n";
    EXPECT_TRUE(Contains(r.output, expected));
}

TEST(GameProtocol, OpponentMoveIsAnsweredAndErrorsAreReported) {
    EngineProcess e = StartEngine({"-hash-3"});
    Send(e, "xboard");
    Send(e, "new");
    Send(e, "sd 2");
    Send(e, "e2e5");
    EXPECT_TRUE(WaitFor(e, "Error (ambiguous move): e2-e5\n"));
    Send(e, "e2e4");
    EXPECT_TRUE(WaitFor(e, "move "));
    Send(e, "force");
    Send(e, "undo");
    EXPECT_TRUE(WaitFor(e, "Undoing move 1... "));
    Send(e, "undo");
    EXPECT_TRUE(WaitFor(e, "Undoing move 1. e2-e4 \n"));
    Send(e, "undo");
    EXPECT_TRUE(WaitFor(e, "ERROR: no moves to take back\n"));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

TEST(GameProtocol, EditedPositionIsPlayedOrRefused) {
    EngineRun r = RunEngine({"xboard", "new", "force", "edit", "#",      "Ke1",  "Qd1", "Pe2", "Pe2",  "c",   "Ke8",
                             "Pe7",    ".",   "d1d7",  "e8d7", "remove", "edit", "Ke1", ".",   "e1e2", "quit"},
                            {"-hash-3"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(Contains(r.output, "ERROR: wrong square in piece 'WPe2'\n"));
    // The queen on d1 and the black king on e8 stand where the edit put them.
    EXPECT_TRUE(Contains(r.output, "Undoing move 1... e8-d7 \nUndoing move 1. d1-d7 \n"));
    // No black king: refused without a line xboard would read as an illegal-move claim.
    EXPECT_TRUE(Contains(r.output, "tellusererror Illegal position: "));
    EXPECT_TRUE(Contains(r.output, "Error (invalid position): e1e2\n"));
    EXPECT_EQ(r.output.find("llegal move"), std::string::npos);
}

TEST(GameProtocol, BoardIsShownAfterTheEnginesMove) {
    EngineProcess e = StartEngine({"-hash-3"});
    Send(e, "xboard");
    Send(e, "new");
    Send(e, "sd 1");
    Send(e, "nopost");
    Send(e, "e2e4");
    EXPECT_TRUE(WaitFor(e, "move "));
    EXPECT_TRUE(WaitFor(e, "WTM\t"));
    EXPECT_TRUE(WaitFor(e, "\n+--------------------------+\n8 |"));
    EXPECT_TRUE(WaitFor(e, "2 |:P: P :P: P ::: P :P: P |\n"));
    EXPECT_TRUE(WaitFor(e, "+--------------------------+\n    A  B  C  D  E  F  G  H\n"));
    Send(e, "quit");
    EXPECT_EQ(WaitExit(e), 0);
    StopEngine(e);
}

}   // namespace
