// Geometry and move-code tables and pieceChar.
#include <gtest/gtest.h>

#include <string>

#include "board/geometry.h"
#include "board/hashkeys.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"

// Square from its name, "e4".
static Square Sq(const char* name) { return MakeSquare(name[0] - 'a' + 1, name[1] - '0'); }

// The low four bits hold the file, 1 to 8, and a rank step is 16. The range test bounds the ranks,
// and the file test removes the border cells between them: h1 + 1 has file 9 and fails although it
// lies between a1 and h8.
static bool Playable(int s) { return s >= SqA1 && s <= SqH8 && (s & 15) >= 1 && (s & 15) <= 8; }

// Targets that would leave the board are skipped and the rest moved up, so the first 0 ends the
// list. From d4 all eight jumps stay on the board and each slot matches its offset.
TEST(EvalGeometry, KnightTargets) {
    InitAll();
    EXPECT_EQ(knightTargets[SqA1][0], Sq("b3"));
    EXPECT_EQ(knightTargets[SqA1][1], Sq("c2"));
    for (int k = 2; k < 8; k++) EXPECT_EQ(knightTargets[SqA1][k], 0);
    const Square d4 = Sq("d4");
    for (int k = 0; k < 8; k++) EXPECT_EQ(knightTargets[d4][k], d4 + knightOffsets[k]);
    // h8 reaches g6 (-33) and f7 (-18) only, packed to the front in offset order.
    EXPECT_EQ(knightTargets[SqH8][0], Sq("g6"));
    EXPECT_EQ(knightTargets[SqH8][1], Sq("f7"));
    EXPECT_EQ(knightTargets[SqH8][2], 0);
}

// From a1 only directions 0 of the bishop and 0 and 2 of the rook have squares, seven each. A
// blocked direction starts with 0, the same mark that ends a ray, so a loop that stops at 0 needs
// no special case for it.
TEST(EvalGeometry, RaysOfTheCorner) {
    InitAll();
    for (int i = 0; i < 7; i++) {
        EXPECT_EQ(bishopRays[SqA1][0][i], SqA1 + 17 * (i + 1));
        EXPECT_EQ(rookRays[SqA1][0][i], SqA1 + 16 * (i + 1));
        EXPECT_EQ(rookRays[SqA1][2][i], SqA1 + (i + 1));
    }
    for (int i = 7; i < 13; i++) EXPECT_EQ(bishopRays[SqA1][0][i], 0);
    for (int d = 1; d < 4; d++) EXPECT_EQ(bishopRays[SqA1][d][0], 0) << d;
    EXPECT_EQ(rookRays[SqA1][1][0], 0);
    EXPECT_EQ(rookRays[SqA1][3][0], 0);
    EXPECT_EQ(rookRays[SqA1][0][7], 0);
    // d4 toward -15: e3, f2, g1.
    EXPECT_EQ(bishopRays[Sq("d4")][2][0], Sq("e3"));
    EXPECT_EQ(bishopRays[Sq("d4")][2][2], SqG1);
    EXPECT_EQ(bishopRays[Sq("d4")][2][3], 0);
}

// Walks every cell, first requiring zeros on the border and then checking pushes and captures
// against plain arithmetic.
TEST(EvalGeometry, PawnTablesAtTheEdges) {
    InitAll();
    for (int s = 0; s < SquareCount; s++) {
        if (!Playable(s)) {
            for (int c = 0; c < 2; c++)
                for (int k = 0; k < 2; k++) {
                    ASSERT_EQ(pawnPushTable[c][s][k], 0) << s;
                    ASSERT_EQ(pawnCaptureTable[c][s][k], 0) << s;
                }
            continue;
        }
        const int rank = RankOf(static_cast<Square>(s));
        // The single push is filled in on every playable square, the last rank included: on a8
        // White's entry is a8 + 16, which is off the board. A nonzero entry here does not prove
        // that the target is playable.
        EXPECT_EQ(pawnPushTable[White][s][0], s + 16);
        EXPECT_EQ(pawnPushTable[Black][s][0], s - 16);
        // The second slot is set on the pawn's starting rank alone, rank 2 for White and rank 7
        // for Black.
        EXPECT_EQ(pawnPushTable[White][s][1], rank == 2 ? s + 32 : 0) << s;
        EXPECT_EQ(pawnPushTable[Black][s][1], rank == 7 ? s - 32 : 0) << s;
        if (rank == 8) {
            EXPECT_TRUE(pawnCaptureTable[White][s][0] == 0 && pawnCaptureTable[White][s][1] == 0) << s;
        }
        if (rank == 1) {
            EXPECT_TRUE(pawnCaptureTable[Black][s][0] == 0 && pawnCaptureTable[Black][s][1] == 0) << s;
        }
    }
    // Capture slots are fixed by side and not packed: slot 0 goes toward the h-file, slot 1 toward
    // the a-file. For the black pawn on h7 slot 0 is 0 while slot 1 holds g6, so a loop must not
    // stop at the first 0.
    EXPECT_EQ(pawnCaptureTable[White][Sq("a2")][0], Sq("b3"));
    EXPECT_EQ(pawnCaptureTable[White][Sq("a2")][1], 0);
    EXPECT_EQ(pawnCaptureTable[Black][Sq("h7")][0], 0);
    EXPECT_EQ(pawnCaptureTable[Black][Sq("h7")][1], Sq("g6"));
    EXPECT_EQ(pawnCaptureTable[White][Sq("e4")][1], Sq("d5"));
}

TEST(EvalGeometry, OffBoardEntriesAreZero) {
    InitAll();
    for (int s = 0; s < SquareCount; s++) {
        if (Playable(s)) continue;
        for (int k = 0; k < 8; k++) ASSERT_EQ(knightTargets[s][k], 0) << s;
        for (int d = 0; d < 4; d++) {
            ASSERT_EQ(bishopRays[s][d][0], 0) << s;
            ASSERT_EQ(rookRays[s][d][0], 0) << s;
        }
        // Zero is also the index of a1, so this table cannot tell a border cell from that square.
        ASSERT_EQ(squareTo64[s], 0) << s;
    }
}

TEST(EvalCodeTables, SquaresPromotionsAndMoveTypes) {
    InitAll();
    // Numbering runs up each file before going to the next: a1 is 0, a8 is 7 and b1 is 8.
    EXPECT_EQ(squareTo64[SqA1], 0);
    EXPECT_EQ(squareTo64[Sq("a2")], 1);
    EXPECT_EQ(squareTo64[SqA8], 7);
    EXPECT_EQ(squareTo64[SqB1], 8);
    EXPECT_EQ(squareTo64[SqH8], 63);
    for (int i = 0; i < 64; i++) EXPECT_EQ(squareTo64[squareFrom64[i]], i);
    struct PromotionCase {
        Piece code;
        uint8_t index;
    };
    static const PromotionCase promotions[] = {{4, 0}, {5, 0}, {9, 1}, {16, 2}, {33, 3}, {0, 0}, {3, 0}, {65, 0}};
    for (const PromotionCase& c : promotions) {
        EXPECT_EQ(promotionIndex[c.code], c.index) << int(c.code);
        // Codes without a promotion piece, such as 3 and 65, also give index 0, which is the
        // knight's, so they are kept out of the way back. That way drops the colour bit: 33 has
        // index 3, and promotionPiece[3] is 32.
        if (c.code & (Knight | Bishop | Rook | Queen)) {
            EXPECT_EQ(promotionPiece[c.index], c.code & ~1);
        }
    }
    // The eight flag values and their indices must map both ways. Other values, such as 8 and 63,
    // give 0, the index of a move without flags.
    static const uint8_t flags[8] = {0, 1, 2, 4, 24, 16, 32, 48};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(moveTypeIndex[flags[i]], i);
        EXPECT_EQ(moveTypeFlags[i], flags[i]);
    }
    EXPECT_EQ(moveTypeIndex[8], 0);
    EXPECT_EQ(moveTypeIndex[63], 0);
}

TEST(EvalCodeTables, PieceCharBlanksTheTwelvePieceCodes) {
    InitAll();
    // The count together with the twelve codes named below proves that these and no others are
    // blank.
    int blanks = 0;
    for (int code = 0; code < 256; code++) {
        if (pieceChar[code] == ' ') blanks++;
        else EXPECT_EQ(pieceChar[code], '#') << code;
    }
    EXPECT_EQ(blanks, 12);
    for (Piece code : {2, 3, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65}) EXPECT_EQ(pieceChar[code], ' ');
}
