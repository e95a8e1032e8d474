// Taking moves back: counts, move numbers for games begun by either colour, and the report lines.
#include <gtest/gtest.h>

#include "test_support.h"

#include "board/fen.h"
#include "frontend/gamesetup.h"
#include "frontend/moveinput.h"
#include "frontend/undo.h"
#include "gamecontrol.h"
#include "positionrecord.h"

#include <cstdio>
#include <string>

namespace {

// Plays words through ParseMove, takes them back through TakeBack and compares the printed lines
// with what is left in the globals pos and game. Play must run in force mode, which SetUp switches
// on, so that both colours' moves can be entered in turn. Take hands over the count as text, where
// an empty one means a single move, and the report lists the newest move first.
class GameUndo : public ::testing::Test {
protected:
    void SetUp() override {
        QuietInitAll();
        game.forceMode = 1;
        game.engineSide = Black;
        game.positionInvalid = 0;
    }

    // Plays the words in force mode; fails the test when one is refused.
    static void Play(std::initializer_list<const char*> words) {
        for (const char* word : words) {
            char buffer[256];
            snprintf(buffer, sizeof buffer, "%s", word);
            int before = pos.ply;
            ParseMove(buffer);
            // Ends Play at the first refused word, so later words are not tried on a wrong
            // position.
            ASSERT_EQ(pos.ply, before + 1) << word;
        }
    }

    static std::string Take(const char* countText) {
        ::testing::internal::CaptureStdout();
        TakeBack(countText);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(GameUndo, UndoAndRemoveAfterAGameBegunByWhite) {
    HashKey start = pos.hashKeyHistory[0];
    Play({"e2e4", "e7e5"});
    EXPECT_EQ(Take(""), "Undoing move 1... e7-e5 \n");
    EXPECT_EQ(pos.ply, 1);
    EXPECT_EQ(pos.sideToMove, Black);
    // Playing the move again shows that the position still works after a take-back.
    Play({"e7e5"});
    EXPECT_EQ(Take("2"), "Undoing move 1... e7-e5 \nUndoing move 1. e2-e4 \n");
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.sideToMove, White);
    EXPECT_EQ(pos.hashKeyHistory[0].low, start.low);
    EXPECT_EQ(pos.board[MakeSquare(5, 2)], White | Pawn);
    EXPECT_EQ(pos.board[MakeSquare(5, 7)], Black | Pawn);
}

// The number cannot come from the ply alone: e2e3 is the second ply but belongs to move 2, because
// Black's e7e6 already used up move 1.
TEST_F(GameUndo, GameBegunByBlackNumbersBlacksMoveFirst) {
    char error[128] = "";
    ASSERT_TRUE(SetupFromFen(pos, "4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1", error, sizeof error)) << error;
    Play({"e7e6", "e2e3", "e8d8"});
    EXPECT_EQ(Take("3"), "Undoing move 2... e8-d8 \nUndoing move 2. e2-e3 \nUndoing move 1... e7-e6 \n");
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.sideToMove, Black);
}

TEST_F(GameUndo, CountsBeyondTheGameOrBelowOneAndNonNumbers) {
    EXPECT_EQ(Take(""), "ERROR: no moves to take back\n");
    Play({"d2d4"});
    // More than played: all of them.
    EXPECT_EQ(Take("2"), "Undoing move 1. d2-d4 \n");
    EXPECT_EQ(Take("2"), "ERROR: no moves to take back\n");
    Play({"d2d4", "d7d5", "c2c4"});
    // 65536 wraps to 0 in 16 bits. -3 must count as negative: read as unsigned it would be 65533
    // and take back everything.
    for (const char* nothing : {"0", "-3", "abc", "65536"}) {
        SCOPED_TRACE(nothing);
        EXPECT_EQ(Take(nothing), "");
        EXPECT_EQ(pos.ply, 3);
    }
    // The count is a 16-bit value: 65537 is 1.
    EXPECT_EQ(Take("65537"), "Undoing move 2. c2-c4 \n");
    // Two plies are left of the three, so 99 is cut to 2.
    EXPECT_EQ(Take("99"), "Undoing move 1... d7-d5 \nUndoing move 1. d2-d4 \n");
}

TEST_F(GameUndo, TakeBackLeavesTheLoopStateAlone) {
    Play({"e2e4", "e7e5"});
    // Set after Play, which needs force mode. The side and mode differ from SetUp's values, so a
    // reset inside TakeBack would show, as would counting moveNumber down.
    game.moveNumber = 2;
    game.engineSide = White;
    game.forceMode = 0;
    Take("2");
    EXPECT_EQ(game.moveNumber, 2);
    EXPECT_EQ(game.engineSide, White);
    EXPECT_EQ(game.forceMode, 0);
}

}   // namespace
