// Attack tests, check and pin detection and the two quick tests of the capture search.
#include "board_support.h"
#include "frontend/gamesetup.h"

TEST(BoardAttacks, PawnAttacks) {
    SetUpFen("4k3/8/8/8/8/8/4P2P/4K3 w - - 0 1");
    EXPECT_TRUE(IsAttacked(pos, Sq("d3"), White));
    EXPECT_TRUE(IsAttacked(pos, Sq("f3"), White));
    EXPECT_FALSE(IsAttacked(pos, Sq("e3"), White));
    EXPECT_TRUE(IsAttacked(pos, Sq("g3"), White));
    EXPECT_FALSE(IsAttacked(pos, Sq("h3"), White));
    // Any colour value but 1 means Black.
    EXPECT_FALSE(IsAttacked(pos, Sq("d3"), 0));
    EXPECT_FALSE(IsAttacked(pos, Sq("d3"), 7));
    EXPECT_TRUE(IsAttacked(pos, Sq("d7"), 7));
}

TEST(BoardAttacks, TheKingShieldsTheSquareBehindIt) {
    // The rook on e8 checks e4; e3 behind the king is attacked only once the king is lifted.
    SetUpFen("4r2k/8/8/8/4K3/8/8/8 w - - 0 1");
    EXPECT_FALSE(IsAttacked(pos, Sq("e3"), Black));
    for (const Move& m : LegalMoves()) EXPECT_NE(m.to, Sq("e3"));
    ComputeCheckAndPins(pos);
    EXPECT_TRUE(KingHasLegalMove(pos, pos.kingSquare[White]));
    EXPECT_EQ(pos.board[Sq("e4")], White | King);   // put back
}

TEST(BoardAttacks, Pins) {
    // Knight d2 between the king on e1 and a bishop on b4 is pinned along +15; with a knight on b4 it is not.
    SetUpFen("4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1");
    ComputeCheckAndPins(pos);
    EXPECT_EQ(pos.pinDirection[Sq("d2")], 15);
    EXPECT_EQ(pos.checkCount, 0);
    SetUpFen("4k3/8/8/8/1n6/8/3N4/4K3 w - - 0 1");
    ComputeCheckAndPins(pos);
    EXPECT_EQ(pos.pinDirection[Sq("d2")], 0);
    // Two own pieces on the line: neither is pinned.
    SetUpFen("4k3/8/8/8/1b6/2N5/3N4/4K3 w - - 0 1");
    ComputeCheckAndPins(pos);
    EXPECT_EQ(pos.pinDirection[Sq("d2")], 0);
    EXPECT_EQ(pos.pinDirection[Sq("c3")], 0);
}

TEST(BoardAttacks, DoubleCheckOrder) {
    // Rook e8 and knight d3 check e1: the rook first, with its direction, then the knight with 0.
    SetUpFen("4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1");
    ComputeCheckAndPins(pos);
    ASSERT_EQ(pos.checkCount, 2);
    EXPECT_EQ(pos.checkers[0].square, Sq("e8"));
    EXPECT_EQ(pos.checkers[0].direction, 16);
    EXPECT_EQ(pos.checkers[1].square, Sq("d3"));
    EXPECT_EQ(pos.checkers[1].direction, 0);
}

TEST(BoardAttacks, ThreeCheckersAreCountedNotStored) {
    InitBoardTest();
    testing::internal::CaptureStdout();
    ClearPosition(pos);
    PlacePiece(pos, White | King, Sq("e1"));
    PlacePiece(pos, Black | King, Sq("h8"));
    PlacePiece(pos, Black | Rook, Sq("e8"));
    PlacePiece(pos, Black | Bishop, Sq("a5"));
    PlacePiece(pos, Black | Knight, Sq("f3"));
    testing::internal::GetCapturedStdout();
    ComputeCheckAndPins(pos);
    EXPECT_EQ(pos.checkCount, 3);
    EXPECT_EQ(pos.checkers[0].square, Sq("e8"));
    EXPECT_EQ(pos.checkers[1].square, Sq("a5"));
    EXPECT_EQ(CountAttackers(pos, Sq("e1"), Black), 3);
}

TEST(BoardAttacks, CanBlockCheck) {
    struct Case {
        const char* fen;
        bool blockable;
    };
    const Case cases[] = {
        {"8/8/8/8/K6r/8/4P3/k7 w - - 0 1", true},        // e2-e4 blocks the fourth rank
        {"8/K6r/8/4P3/8/8/8/k7 w - - 0 1", false},       // e5 is two ranks behind e7, which is not the fifth rank
        {"8/K6r/8/8/4N3/8/8/k7 w - - 0 1", false},       // a knight on e4 reaches no square of the seventh rank
        {"8/K6r/8/3N4/8/8/8/k7 w - - 0 1", true},        // a knight on d5 reaches c7 and e7
        {"4k3/8/8/8/8/8/4B3/4K1r1 w - - 0 1", true},     // the bishop on e2 blocks on f1
        {"4k3/8/8/1q6/8/8/4B3/4K1r1 w - - 0 1", true},   // attacked by the queen, the bishop still may
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen);
        ComputeCheckAndPins(pos);
        ASSERT_GE(pos.checkCount, 1) << c.fen;
        const Checker& x = pos.checkers[0];
        ASSERT_NE(x.direction, 0) << c.fen;
        EXPECT_EQ(CanBlockCheck(pos, x), c.blockable) << c.fen;
    }
}

TEST(BoardAttacks, FirstPieceOnRay) {
    SetUpFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    PieceEntry e{0, 0};
    ASSERT_TRUE(FirstPieceOnRay(pos, 14, rookRays[SqA1][2], &e));   // a1 toward h1 meets the king
    EXPECT_EQ(e.square, SqE1);
    EXPECT_EQ(e.piece, White | King);
    EXPECT_FALSE(FirstPieceOnRay(pos, 3, rookRays[SqA1][2], &e));    // within three squares: nothing
    EXPECT_FALSE(FirstPieceOnRay(pos, 14, rookRays[SqA1][0], &e));   // the a-file is empty
    // A list that runs into a border cell counts as ending there.
    const Square offBoardRay[3] = {SqB1, 16, 0};
    EXPECT_FALSE(FirstPieceOnRay(pos, 3, offBoardRay, &e));
}
