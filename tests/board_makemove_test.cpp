// Making and unmaking moves: key, castling rights, sums, promotions, list order and the move-text reuse.
#include "board_support.h"
#include "test_support.h"

#include "board/hashkeys.h"
#include "board/moveformat.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "settings.h"

static const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

static HashKey Xor(HashKey a, const HashKey& b) {
    a.low ^= b.low;
    a.high ^= b.high;
    return a;
}

static void ExpectKey(const HashKey& actual, const HashKey& expected) {
    EXPECT_EQ(actual.low, expected.low);
    EXPECT_EQ(actual.high, expected.high);
}

// Fails the test when the position does not match its recomputation.
static void ExpectConsistent() {
    char message[200];
    EXPECT_TRUE(VerifyPosition(pos, message, sizeof message)) << message;
}

// Sets the capture adjustment for one test and puts the old value back.
class BoardMake : public testing::Test {
protected:
    void SetUp() override { savedAdjustment = captureAdjustment; }
    void TearDown() override {
        captureAdjustment = savedAdjustment;
        game.engineSide = Black;
        game.forceMode = 0;
    }
    int32_t savedAdjustment = 0;
};

TEST_F(BoardMake, DoubleStepKeysAndStacks) {
    SetUpFen(StartFen);
    const HashKey k0 = pos.hashKeyHistory[0];
    MakeMove(pos, FindMove("e2e4"));
    EXPECT_EQ(pos.epSquare[1], 69);
    EXPECT_EQ(pos.irreversiblePly[1], 1);
    EXPECT_EQ(pos.lastToSquare, Sq("e4"));
    HashKey k1 =
        Xor(Xor(Xor(Xor(k0, pawnHashTable[White][Sq("e2")]), pawnHashTable[White][Sq("e4")]), enPassantHashTable[5]),
            movedHash);
    ExpectKey(pos.hashKeyHistory[1], k1);
    // e7-e5: the e-file key leaves with the old en-passant square and comes back with the new one.
    MakeMove(pos, FindMove("e7e5"));
    const HashKey k2 = Xor(Xor(Xor(k1, pawnHashTable[Black][Sq("e7")]), pawnHashTable[Black][Sq("e5")]), movedHash);
    ExpectKey(pos.hashKeyHistory[2], k2);
    ExpectConsistent();
    MakeMove(pos, FindMove("g1f3"));
    EXPECT_EQ(pos.epSquare[3], NoEpSquare);
    EXPECT_EQ(pos.irreversiblePly[3], 2);
    ExpectConsistent();
    // Back to the start: lastToSquare follows the moves down to 0.
    UnmakeMove(pos);
    EXPECT_EQ(pos.lastToSquare, Sq("e5"));
    UnmakeMove(pos);
    UnmakeMove(pos);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.lastToSquare, 0);
    EXPECT_EQ(pos.sideToMove, White);
    ExpectConsistent();
}

TEST_F(BoardMake, CastlingRightsFromCornersAndKings) {
    // {fen, moves in order, rights left}; each right's key must leave exactly once (VerifyPosition).
    struct Case {
        const char* fen;
        std::vector<const char*> moves;
        int rights;
    };
    const char* corners = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const Case cases[] = {
        {corners, {"h1h2"}, 2 | 4 | 8},
        {corners, {"h1h8"}, 2 | 8},   // both rooks' rights in one capture
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", {"h8h1"}, 2 | 8},
        {corners, {"e1f1"}, 4 | 8},
        {corners, {"h1h2", "a8b8", "e1d1"}, 4},   // the king clears only what is left
        {corners, {"e1g1", "e8c8"}, 0},
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen);
        for (const char* m : c.moves) {
            MakeMove(pos, FindMove(m));
            ExpectConsistent();
        }
        EXPECT_EQ(pos.castlingRights[pos.ply], c.rights) << c.fen << " " << c.moves.back();
    }
}

TEST_F(BoardMake, CastlingMovesTheRookAndAddsTheBonus) {
    struct Case {
        const char* move;
        Square kingTo, rookFrom, rookTo;
        int bonus;
    };
    const int incentive = settings.castlingIncentive;
    const Case cases[] = {
        {"e1g1", SqG1, SqH1, SqF1, incentive},
        {"e1c1", SqC1, SqA1, SqD1, incentive / 2},
    };
    for (const Case& c : cases) {
        SetUpFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
        const int16_t before = pos.psqSum[White];
        const int16_t* king = GetEvalTable(White | King, White);
        const int16_t* rook = GetEvalTable(White | Rook, White);
        MakeMove(pos, FindMove(c.move));
        EXPECT_EQ(pos.board[c.kingTo], White | King);
        EXPECT_EQ(pos.board[c.rookTo], White | Rook);
        EXPECT_EQ(pos.board[c.rookFrom], 0);
        EXPECT_EQ(pos.board[SqE1], 0);
        EXPECT_EQ(pos.kingSquare[White], c.kingTo);
        EXPECT_EQ(pos.castlingRights[1], 4 | 8);
        EXPECT_EQ(pos.psqSum[White], static_cast<int16_t>(before + c.bonus + king[c.kingTo] - king[SqE1] +
                                                          rook[c.rookTo] - rook[c.rookFrom]));
        ExpectConsistent();
        UnmakeMove(pos);
        EXPECT_EQ(pos.psqSum[White], before);
        EXPECT_EQ(pos.board[c.rookFrom], White | Rook);
        ExpectConsistent();
    }
}

TEST_F(BoardMake, CaptureSums) {
    captureAdjustment = 40;
    // En passant: the victim loses its pawn value only.
    SetUpFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
    const int16_t* blackPawn = GetEvalTable(Black | Pawn, Black);
    int16_t before = pos.psqSum[Black];
    const int32_t material = pos.material[Black];
    MakeMove(pos, FindMove("e5d6"));
    EXPECT_EQ(pos.board[Sq("d5")], 0);
    EXPECT_EQ(pos.psqSum[Black], static_cast<int16_t>(before - blackPawn[Sq("d5")]));
    EXPECT_EQ(pos.material[Black], material - materialValue[Black | Pawn]);
    ExpectConsistent();
    UnmakeMove(pos);
    EXPECT_EQ(pos.psqSum[Black], before);
    EXPECT_EQ(pos.board[Sq("d5")], Black | Pawn);
    ExpectConsistent();
    // An ordinary capture also takes the adjustment.
    SetUpFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    before = pos.psqSum[Black];
    MakeMove(pos, FindMove("e4d5"));
    EXPECT_EQ(pos.psqSum[Black], static_cast<int16_t>(before - blackPawn[Sq("d5")] - 40));
    ExpectConsistent();
    UnmakeMove(pos);
    EXPECT_EQ(pos.psqSum[Black], before);
}

TEST_F(BoardMake, CapturingUnderpromotion) {
    SetUpFen("3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1");
    // Black's list: rook d8 then king e8 (kind order); the rook is not the last entry.
    ASSERT_EQ(pos.pieceList[Black][0].square, Sq("d8"));
    const int32_t white = pos.material[White], black = pos.material[Black];
    Move m{};
    for (const Move& c : LegalMoves())
        if (MoveName(c) == "e7d8n") m = c;
    ASSERT_EQ(m.flags, Promotion | Capture);
    MakeMove(pos, m);
    EXPECT_EQ(pos.board[Sq("d8")], White | Knight);
    EXPECT_EQ(pos.material[White], white + materialValue[White | Knight] - materialValue[White | Pawn]);
    EXPECT_EQ(pos.material[Black], black - materialValue[Black | Rook]);
    // The black king, formerly last, fills the rook's slot.
    EXPECT_EQ(pos.pieceCount[Black], 1);
    EXPECT_EQ(pos.pieceList[Black][0].square, Sq("e8"));
    EXPECT_EQ(pos.pieceIndex[Sq("e8")], 0);
    ExpectConsistent();
    UnmakeMove(pos);
    EXPECT_EQ(pos.board[Sq("e7")], White | Pawn);
    EXPECT_EQ(pos.board[Sq("d8")], Black | Rook);
    EXPECT_EQ(pos.pieceList[Black][1].square, Sq("d8"));   // back at the end of its list
    EXPECT_EQ(pos.material[White], white);
    EXPECT_EQ(pos.material[Black], black);
    ExpectConsistent();
}

TEST_F(BoardMake, MoveTextIsReusedForTheSameMoveAtTheSamePly) {
    SetUpFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    const Move capture = FindMove("e4d5");
    const Move push = FindMove("e4e5");
    game.forceMode = 0;
    game.engineSide = White;
    MakeMove(pos, capture);
    EXPECT_EQ(PlayedText(0), " e4xd5 ");
    EXPECT_EQ(pos.moveTextCount, 1);
    UnmakeMove(pos);
    // Now the capture is the opponent's: the kept text stays as long as the same move is replayed.
    game.engineSide = Black;
    MakeMove(pos, capture);
    EXPECT_EQ(PlayedText(0), " e4xd5 ");
    UnmakeMove(pos);
    MakeMove(pos, push);
    EXPECT_EQ(PlayedText(0), " e4-e5 ");
    UnmakeMove(pos);
    MakeMove(pos, capture);
    EXPECT_EQ(PlayedText(0), " e4-d5 ");
    UnmakeMove(pos);
    // Force mode shows every capture with '-'.
    game.engineSide = White;
    game.forceMode = 1;
    MakeMove(pos, push);
    UnmakeMove(pos);
    MakeMove(pos, capture);
    EXPECT_EQ(PlayedText(0), " e4-d5 ");
    UnmakeMove(pos);
    // Out of force mode the engine's captures show 'x' again.
    game.forceMode = 0;
    MakeMove(pos, push);
    UnmakeMove(pos);
    MakeMove(pos, capture);
    EXPECT_EQ(PlayedText(0), " e4xd5 ");
}
