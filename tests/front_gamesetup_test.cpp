// The new-game initialisation: start position, piece lists, key, material and the scaling it leaves behind.
#include <gtest/gtest.h>

#include "board/geometry.h"
#include "board/hashkeys.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "positionrecord.h"

// XOR of the 32 piece keys and the four castling keys, from the board.
static HashKey StartKeyFromBoard() {
    HashKey key{0, 0};
    for (int s = 0; s < SquareCount; s++) {
        const Piece code = pos.board[s];
        // The board array also holds empty and OffBoard cells, which have no piece key, so they
        // are skipped before the table lookup.
        if (code == 0 || code == OffBoard) continue;
        const HashKey* keys = GetHashTable(code);
        key.low ^= keys[s].low;
        key.high ^= keys[s].high;
    }
    // Both sides still have both castling rights at the start, so all four keys go in.
    for (int colour = 0; colour < 2; colour++)
        for (int i = 0; i < 2; i++) {
            key.low ^= castlingHashTable[colour][i].low;
            key.high ^= castlingHashTable[colour][i].high;
        }
    return key;
}

TEST(EvalInit, StartPositionListsKeyAndMaterial) {
    InitAll();
    // Expected list order is knights, bishops, rooks, queen, king, then the pawns on 49 to 56.
    static const Square whiteOrder[16] = {SqB1, SqG1, SqC1, SqF1, SqA1, SqH1, SqD1, SqE1,
                                          49,   50,   51,   52,   53,   54,   55,   56};
    // A wrong count ends the test here, before the loop compares 16 entries a side.
    ASSERT_EQ(pos.pieceCount[White], 16);
    ASSERT_EQ(pos.pieceCount[Black], 16);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(pos.pieceList[White][i].square, whiteOrder[i]) << i;
        EXPECT_EQ(pos.pieceIndex[whiteOrder[i]], i);
        // Rows are 16 squares apart: a back-rank piece is mirrored seven rows up (7 * 16 = 112), a
        // pawn five (5 * 16 = 80), so 49 becomes 129.
        EXPECT_EQ(pos.pieceList[Black][i].square, whiteOrder[i] < 49 ? whiteOrder[i] + 112 : whiteOrder[i] + 80) << i;
    }
    EXPECT_EQ(pos.pieceList[White][0].piece, Knight | White);
    EXPECT_EQ(pos.pieceList[Black][15].piece, Pawn | Black);
    EXPECT_EQ(pos.kingSquare[White], SqE1);
    EXPECT_EQ(pos.kingSquare[Black], SqE8);
    EXPECT_EQ(pos.castlingRights[0], 15);
    EXPECT_EQ(pos.epSquare[0], NoEpSquare);
    EXPECT_EQ(pos.sideToMove, White);
    EXPECT_EQ(pos.ply, 0);
    // The king's 3200 counts too: 640 + 650 + 730 + 1000 + 975 + 3200 = 7195.
    const int32_t expected = 8 * 80 + 2 * 325 + 2 * 365 + 2 * 500 + 975 + 3200;
    EXPECT_EQ(pos.material[White], expected);
    EXPECT_EQ(pos.material[Black], expected);
    // Rebuilt from the board alone, so a piece missing from the stored key shows up as a mismatch.
    const HashKey key = StartKeyFromBoard();
    EXPECT_EQ(pos.hashKeyHistory[0].low, key.low);
    EXPECT_EQ(pos.hashKeyHistory[0].high, key.high);
    EXPECT_EQ(game.forceMode, 0);
    EXPECT_EQ(game.searchDepth, 80);
    EXPECT_EQ(game.firstEmptyMoveAllowed, 1);
}
