// The seven-character display form of moves.
#include "board_support.h"
#include "test_support.h"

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

// A played move's text, rendered when read, is the text FormatMove gave before the move, whatever the
// engine's colour and force mode became since, also once later moves were played on top of it.
TEST(BoardFormat, PlayedMoveTextIsTheTextBeforeTheMove) {
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "1n2k3/P7/8/3p4/4P3/8/8/4K1N1 w - - 0 1",
        "4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    };
    for (const char* fen : fens) {
        SetUpFen(fen);
        for (int state = 0; state < 4; state++) {
            game.engineSide = static_cast<uint8_t>(state & 1);
            game.forceMode = state >> 1;
            for (const Move& first : LegalMoves()) {
                SCOPED_TRACE(std::string(fen) + " " + MoveName(first) + " state " + std::to_string(state));
                const std::string before = Format(first);
                MakeMove(pos, first);
                const std::vector<Move> replies = LegalMoves();
                const std::string reply = replies.empty() ? "" : Format(replies.back());
                if (!replies.empty()) MakeMove(pos, replies.back());
                game.engineSide ^= 1;
                game.forceMode ^= 1;
                EXPECT_EQ(PlayedText(0), before);
                if (!replies.empty()) {
                    EXPECT_EQ(PlayedText(1), reply);
                    UnmakeMove(pos);
                }
                UnmakeMove(pos);
                game.engineSide ^= 1;
                game.forceMode ^= 1;
            }
        }
    }
    game.engineSide = Black;
    game.forceMode = 1;
}
