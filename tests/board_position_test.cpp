// The position record's set-up routines: ClearPosition and PlacePiece.
#include "board_support.h"

#include "board/hashkeys.h"
#include "frontend/gamesetup.h"

// InitAll leaves the start position on the board, so the zeros checked below show what
// ClearPosition itself wipes.
TEST(BoardPosition, ClearPositionEmptiesTheBoardAndWritesANewline) {
    InitAll();
    testing::internal::CaptureStdout();
    ClearPosition(pos);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
    int playable = 0;
    // Each cell must be either empty or border. With exactly 64 empty ones, no playable square is
    // lost to the border and no border cell is opened.
    for (int s = 0; s < BoardCells; s++) {
        if (pos.board[s] == 0) playable++;
        else EXPECT_EQ(pos.board[s], OffBoard) << s;
    }
    EXPECT_EQ(playable, 64);
    EXPECT_EQ(pos.board[SqA1], 0);
    EXPECT_EQ(pos.board[SqH8], 0);
    // The cell just before a1 is border, so a step off the a-file lands on OffBoard rather than on
    // another square.
    EXPECT_EQ(pos.board[SqA1 - 1], OffBoard);
    EXPECT_EQ(pos.pieceCount[White] + pos.pieceCount[Black], 0);
    EXPECT_EQ(pos.material[White] + pos.material[Black], 0);
    EXPECT_EQ(pos.psqSum[White] + pos.psqSum[Black], 0);
    EXPECT_TRUE(pos.hashKeyHistory[0].low == 0 && pos.hashKeyHistory[0].high == 0);
    EXPECT_EQ(pos.castlingRights[0], 0);
    EXPECT_EQ(pos.epSquare[0], NoEpSquare);
    EXPECT_EQ(pos.sideToMove, White);
}

TEST(BoardPosition, PlacePieceAddsListKingMaterialAndKey) {
    InitAll();
    testing::internal::CaptureStdout();
    ClearPosition(pos);
    testing::internal::GetCapturedStdout();
    PlacePiece(pos, King | Black, Sq("e5"));
    PlacePiece(pos, Queen | Black, Sq("d5"));
    EXPECT_EQ(pos.board[Sq("e5")], King | Black);
    EXPECT_EQ(pos.kingSquare[Black], Sq("e5"));
    EXPECT_EQ(pos.pieceCount[Black], 2);
    // The list grows in placing order: the king takes slot 0, the queen slot 1.
    EXPECT_EQ(pos.pieceIndex[Sq("d5")], 1);
    // The king counts as material too, so the total is 4175.
    EXPECT_EQ(pos.material[Black], 3200 + 975);
    const HashKey& k = kingHashTable[Black][Sq("e5")];
    const HashKey& q = queenHashTable[Black][Sq("d5")];
    // The cleared key is zero, so after two placements it is just the XOR of the two piece-square
    // entries.
    EXPECT_EQ(pos.hashKeyHistory[0].low, k.low ^ q.low);
    EXPECT_EQ(pos.hashKeyHistory[0].high, k.high ^ q.high);
}

TEST(BoardPosition, PlacePieceRefusesTakenSquaresBorderCellsAndAFullList) {
    InitAll();
    // Copies taken before the calls, since an accepted piece would alter both values.
    const HashKey key = pos.hashKeyHistory[0];
    const int32_t material = pos.material[White];
    // Occupied square, a border cell, a square past the table, a border code, a seventeenth piece.
    PlacePiece(pos, Queen | White, SqE1);
    PlacePiece(pos, Queen | White, SqA1 - 1);
    PlacePiece(pos, Queen | White, 200);
    PlacePiece(pos, OffBoard | Queen | White, Sq("e4"));
    // e4 is empty and on the board, so here only the full list of sixteen can refuse the queen.
    PlacePiece(pos, Queen | White, Sq("e4"));
    EXPECT_EQ(pos.board[SqE1], King | White);
    EXPECT_EQ(pos.board[SqA1 - 1], OffBoard);
    EXPECT_EQ(pos.board[Sq("e4")], 0);
    EXPECT_EQ(pos.pieceCount[White], 16);
    EXPECT_EQ(pos.material[White], material);
    EXPECT_EQ(pos.hashKeyHistory[0].low, key.low);
    EXPECT_EQ(pos.hashKeyHistory[0].high, key.high);
}

TEST(BoardPosition, PlacePieceWithoutKindReportsAndLeavesTheKey) {
    InitAll();
    testing::internal::CaptureStdout();
    ClearPosition(pos);
    testing::internal::GetCapturedStdout();
    // A second capture keeps ClearPosition's newline out of the compared text.
    testing::internal::CaptureStdout();
    // Code 1 holds the colour bit but no kind bit, so no key table matches it.
    PlacePiece(pos, 1, Sq("e4"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: wrong piece 1 in GetHashTable\n");
    EXPECT_TRUE(pos.hashKeyHistory[0].low == 0 && pos.hashKeyHistory[0].high == 0);
    EXPECT_EQ(pos.material[White], 0);
}
