// The board diagram and its status line.
#include <gtest/gtest.h>

#include "test_support.h"

#include "board/fen.h"
#include "board/geometry.h"
#include "board/moveformat.h"
#include "frontend/display.h"
#include "frontend/gamesetup.h"
#include "frontend/moveinput.h"
#include "gamecontrol.h"
#include "positionrecord.h"

#include <cstdio>
#include <string>

namespace {

// Compares the text that ShowBoard prints with exact strings. Each test starts from the initial
// position set up in SetUp, changes the global position by a FEN, a move or direct writes, and
// then captures the output. Expected figures and keys are read from that same position, so they
// must be built while it is unchanged.
class GameDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        QuietInitAll();
        // The test that enters e2e4 needs the ply to stay at 1, so no engine reply may follow the
        // move.
        game.forceMode = 1;
        game.engineSide = Black;
        game.positionInvalid = 0;
    }

    static void Setup(const char* fen) {
        char error[128] = "";
        // ASSERT_TRUE needs a function returning void; a failure ends this helper, not the calling
        // test.
        ASSERT_TRUE(SetupFromFen(pos, fen, error, sizeof error)) << error;
    }

    static std::string Show() {
        ::testing::internal::CaptureStdout();
        ShowBoard();
        return ::testing::internal::GetCapturedStdout();
    }

    // The key part that ends the status line.
    static std::string KeyText() {
        char text[64];
        snprintf(text, sizeof text, "\t(%lx,%lx)", static_cast<unsigned long>(pos.hashKeyHistory[pos.ply].low),
                 static_cast<unsigned long>(pos.hashKeyHistory[pos.ply].high));
        return text;
    }
};

TEST_F(GameDisplay, StartPosition) {
    // Opposite signs show that the sum follows the material with its sign and no blank between, as
    // in "+123" and "-45".
    pos.psqSum[White] = 123;
    pos.psqSum[Black] = -45;
    char figures[64];
    snprintf(figures, sizeof figures, "%d+123 %d-45", pos.material[White], pos.material[Black]);
    // Colons fill the light squares, such as a8, and blanks the dark ones, such as a1.
    std::string expected = std::string("WTM\tWS WL BS BL ") + figures + KeyText() +
                           "\n+--------------------------+\n"
                           "8 |:r: n :b: q :k: b :n: r |\n"
                           "7 | p :p: p :p: p :p: p :p:|\n"
                           "6 |:::   :::   :::   :::   |\n"
                           "5 |   :::   :::   :::   :::|\n"
                           "4 |:::   :::   :::   :::   |\n"
                           "3 |   :::   :::   :::   :::|\n"
                           "2 |:P: P :P: P :P: P :P: P |\n"
                           "1 | R :N: B :Q: K :B: N :R:|\n"
                           "+--------------------------+\n"
                           "    A  B  C  D  E  F  G  H\n";
    EXPECT_EQ(Show(), expected);
}

TEST_F(GameDisplay, StatusLineVariants) {
    // Black to move after a double push: the en-passant square follows the side.
    char word[256] = "e2e4";
    ParseMove(word);
    ASSERT_EQ(pos.ply, 1);
    // Searching backwards from index 0 can match at the very start only, so this tests a prefix.
    EXPECT_EQ(Show().rfind("BTM\te3\tWS WL BS BL ", 0), 0u);

    // No castling rights: the figures follow the side directly; zero shows as +0.
    Setup("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    pos.psqSum[White] = 0;
    pos.psqSum[Black] = -7;
    char start[64];
    // The closing tab pins the end of the figure: "-70" would not match "-7".
    snprintf(start, sizeof start, "WTM\t%d+0 %d-7\t", pos.material[White], pos.material[Black]);
    EXPECT_EQ(Show().rfind(start, 0), 0u);

    // Only some rights, in their fixed order.
    Setup("r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1");
    // "Kq" leaves White's short and Black's long side, so WL and BS drop out.
    EXPECT_EQ(Show().rfind("WTM\tWS BL ", 0), 0u);
}

TEST_F(GameDisplay, MoveTextsKeepTheirBlankLetterColumnsAfterwards) {
    Show();
    for (int code = 0; code < 256; code++) {
        bool piece = code == 2 || code == 3 || code == 4 || code == 5 || code == 8 || code == 9 || code == 16 ||
                     code == 17 || code == 32 || code == 33 || code == 64 || code == 65;
        EXPECT_EQ(pieceChar[code], piece ? ' ' : '#') << code;
    }
    Move knight{SqG1, MakeSquare(6, 3), 0, 0, 0};
    // Seven characters and the terminator fill this buffer exactly.
    char text[8];
    FormatMove(pos, knight, text);
    EXPECT_STREQ(text, " g1-f3 ");
}

}   // namespace
