// The seven-character display form of moves.
#include "board_support.h"

#include "board/moveformat.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"

// Captures show 'x' when the engine is to move outside force mode, '-' otherwise.
static void ShowCaptureMark(bool engineMoves) {
    game.engineSide = engineMoves ? pos.sideToMove : static_cast<uint8_t>(pos.sideToMove ^ 1);
    game.forceMode = 0;
}

static std::string Format(const Move& m) {
    char text[8];
    FormatMove(pos, m, text);
    return text;
}

TEST(BoardFormat, CastlingTexts) {
    InitBoardTest();
    struct Case {
        uint8_t flags;
        uint8_t sideToMove, engineSide;
        const char* text;
    };
    const Case cases[] = {
        {ShortCastle, White, White, "  0-0  "}, {ShortCastle, Black, Black, "  0-0  "},
        {ShortCastle, White, Black, " e1-g1 "}, {ShortCastle, Black, White, " e8-g8 "},
        {LongCastle, White, White, " 0-0-0 "},  {LongCastle, Black, Black, " 0-0-0 "},
        {LongCastle, White, Black, " e1-c1 "},  {LongCastle, Black, White, " e8-c8 "},
    };
    for (const Case& c : cases) {
        pos.sideToMove = c.sideToMove;
        game.engineSide = c.engineSide;
        const Square e = c.sideToMove == White ? SqE1 : SqE8;
        const Move m{e, static_cast<Square>(c.flags == ShortCastle ? e + 2 : e - 2), 0, 0, c.flags};
        EXPECT_EQ(Format(m), c.text);
    }
    pos.sideToMove = White;
    game.engineSide = Black;
}

TEST(BoardFormat, PieceMovesCapturesAndPromotions) {
    SetUpFen("1n2k3/P7/8/3p4/4P3/8/8/4K1N1 w - - 0 1");
    EXPECT_EQ(Format(FindMove("e4e5")), " e4-e5 ");
    EXPECT_EQ(Format(FindMove("g1f3")), " g1-f3 ");   // the piece column is blank
    ShowCaptureMark(true);
    EXPECT_EQ(Format(FindMove("e4d5")), " e4xd5 ");
    ShowCaptureMark(false);
    EXPECT_EQ(Format(FindMove("e4d5")), " e4-d5 ");
    // The promotion piece shows as a lower-case letter, so that an underpromotion is not read as a queen.
    EXPECT_EQ(Format(FindMove("a7a8q")), " a7-a8q");
    EXPECT_EQ(Format(FindMove("a7a8n")), " a7-a8n");
    EXPECT_EQ(Format(FindMove("a7a8r")), " a7-a8r");
    ShowCaptureMark(true);
    EXPECT_EQ(Format(FindMove("a7b8b")), " a7xb8b");
    ShowCaptureMark(false);
}

TEST(BoardFormat, EnPassantShowsTheCaptureMark) {
    SetUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    ShowCaptureMark(true);
    EXPECT_EQ(Format(FindMove("e5d6")), " e5xd6 ");
    ShowCaptureMark(false);
}
