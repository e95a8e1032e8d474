// Move generation: order, promotions, pins, en passant, castling, check evasions and the list hand-out.
#include "board_support.h"
#include "frontend/gamesetup.h"

#include <algorithm>

static const char* const StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The names of the legal moves, sorted, for set comparisons.
static std::vector<std::string> SortedNames() {
    std::vector<std::string> names;
    for (const Move& m : LegalMoves()) names.push_back(MoveName(m));
    std::sort(names.begin(), names.end());
    return names;
}

// True when the legal moves include the named one.
static bool HasMove(const char* name) {
    const std::vector<std::string> names = SortedNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(BoardMovegen, StartPositionOrder) {
    SetUpFen(StartFen);
    const std::vector<Move> moves = LegalMoves();
    EXPECT_EQ(MoveNames(moves),
              "b1c3 b1a3 g1h3 g1f3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4");
    for (const Move& m : moves) {
        EXPECT_EQ(m.captured, 0);
        EXPECT_EQ(m.promotion, 0);
        EXPECT_EQ(m.flags, RankOf(m.to) == 4 ? DoublePush : 0) << MoveName(m);
    }
    // The same position set up by "new" lists its pieces the same way.
    InitBoardTest();
    EXPECT_EQ(MoveNames(LegalMoves()), MoveNames(moves));
}

TEST(BoardMovegen, PromotionOrder) {
    // A push and a capture on the seventh rank: queen, knight, rook, bishop for each.
    SetUpFen("3r3k/4P3/8/8/8/8/8/K7 w - - 0 1");
    std::vector<Move> moves = LegalMoves();
    std::vector<Move> pawn;
    for (const Move& m : moves)
        if (m.from == Sq("e7")) pawn.push_back(m);
    ASSERT_EQ(pawn.size(), 8u);
    const Piece order[4] = {White | Queen, White | Knight, White | Rook, White | Bishop};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(pawn[i].to, Sq("e8"));
        EXPECT_EQ(pawn[i].promotion, order[i]);
        EXPECT_EQ(pawn[i].flags, Promotion);
        EXPECT_EQ(pawn[i].captured, 0);
        EXPECT_EQ(pawn[4 + i].to, Sq("d8"));
        EXPECT_EQ(pawn[4 + i].promotion, order[i]);
        EXPECT_EQ(pawn[4 + i].flags, Promotion | Capture);
        EXPECT_EQ(pawn[4 + i].captured, Black | Rook);
    }
}

TEST(BoardMovegen, EnPassantRankPin) {
    // King e5, pawns d5 and c5 (just pushed): with the rook on a5 the capture would open the fifth rank.
    SetUpFen("8/8/8/r1pPK3/8/8/8/7k w - c6 0 1");
    EXPECT_FALSE(HasMove("d5c6"));
    SetUpFen("8/8/8/2pPK3/r7/8/8/7k w - c6 0 1");
    ASSERT_TRUE(HasMove("d5c6"));
    const Move m = FindMove("d5c6");
    EXPECT_EQ(m.flags, EnPassant | Capture);
    EXPECT_EQ(m.captured, Black | Pawn);
    // A queen pins the same way, and from the other side of the king too.
    SetUpFen("8/8/8/K1Pp3q/8/8/8/7k w - d6 0 1");
    EXPECT_FALSE(HasMove("c5d6"));
}

TEST(BoardMovegen, EnPassantOpeningADiagonalIsRefused) {
    // Only a set-up position can hold this: taking d5 would open b3-f7 for the bishop.
    SetUpFen("8/5bk1/8/2Pp4/8/1K6/8/8 w - d6 0 1");
    EXPECT_FALSE(HasMove("c5d6"));
    EXPECT_TRUE(HasMove("c5c6"));
}

TEST(BoardMovegen, PinnedPieces) {
    // Bishop d2 pinned by b4: c3 and the capture on b4 only.
    SetUpFen("4k3/8/8/8/1b6/8/3B4/4K3 w - - 0 1");
    std::vector<std::string> bishop;
    for (const Move& m : LegalMoves())
        if (m.from == Sq("d2")) bishop.push_back(MoveName(m));
    EXPECT_EQ(bishop, (std::vector<std::string>{"d2c3", "d2b4"}));
    // A pinned knight has no moves.
    SetUpFen("4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1");
    for (const Move& m : LegalMoves()) EXPECT_NE(m.from, Sq("d2")) << MoveName(m);
}

TEST(BoardMovegen, DoubleCheckOnlyKingMoves) {
    // Rook e8 and knight d3 both check the king on e1; the rights are intact but castling is out.
    SetUpFen("4r1k1/8/8/8/8/3n4/8/R3K2R w KQ - 0 1");
    ComputeCheckAndPins(pos);
    ASSERT_EQ(pos.checkCount, 2);
    const std::vector<Move> moves = LegalMoves();
    ASSERT_FALSE(moves.empty());
    for (const Move& m : moves) {
        EXPECT_EQ(m.from, Sq("e1")) << MoveName(m);
        EXPECT_EQ(m.flags & (ShortCastle | LongCastle), 0);
    }
}

TEST(BoardMovegen, NoCastlingOutOfCheck) {
    SetUpFen("4k3/8/8/8/8/8/8/R3K2r w Q - 0 1");
    // The rook on h1 checks along the first rank.
    EXPECT_FALSE(HasMove("e1c1"));
    EXPECT_TRUE(HasMove("e1d2"));
}

TEST(BoardMovegen, LongCastlingSquares) {
    // b1 need only be empty; d1 and c1 must be empty and safe. {fen, long castling generated}.
    struct Case {
        const char* fen;
        bool allowed;
    };
    const Case cases[] = {
        {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", true},    // b1 attacked by the rook on b8
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", false},    // b1 occupied
        {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", false},    // d1 attacked
        {"2r1k3/8/8/8/8/8/8/R3K3 w Q - 0 1", false},   // c1 attacked
        {"r3k3/8/8/8/8/8/8/1R2K3 b q - 0 1", true},    // b8 attacked, black to move
        {"rn2k3/8/8/8/8/8/8/4K3 b q - 0 1", false},    // b8 occupied
    };
    for (const Case& c : cases) {
        SetUpFen(c.fen);
        const bool white = pos.sideToMove == White;
        const char* name = white ? "e1c1" : "e8c8";
        EXPECT_EQ(HasMove(name), c.allowed) << c.fen;
        if (c.allowed) {
            EXPECT_EQ(FindMove(name).flags, LongCastle) << c.fen;
        }
    }
}

TEST(BoardMovegen, NoLegalMoveLeavesTheListPointer) {
    SetUpFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");   // stalemate
    Move sentinel[1];
    Move* list = sentinel;
    uint8_t count = 99;
    const uint16_t lists = gameLists.allocated;
    const uint32_t calls = gameLists.generateCalls;
    GenerateMoves(pos, gameLists, &list, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, sentinel);
    EXPECT_EQ(gameLists.allocated, lists);
    EXPECT_EQ(gameLists.generateCalls, calls + 1);
}

TEST(BoardMovegen, CountersFollowTheLists) {
    SetUpFen(StartFen);
    gameLists.generateCalls = 0;
    gameLists.generatedMoveTotal = 0;
    const uint16_t lists = gameLists.allocated;
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, gameLists, &list, &count);
    EXPECT_EQ(gameLists.allocated, lists + 1);
    EXPECT_EQ(gameLists.generateCalls, 1u);
    EXPECT_EQ(gameLists.generatedMoveTotal, 20u);
    ReleaseMoveList(gameLists, list);
    EXPECT_EQ(gameLists.allocated, lists);
}

// An edited position: ClearPosition, then the pieces (the FEN reader refuses such positions).
static void EditedPosition(const std::vector<std::pair<Piece, const char*>>& pieces, uint8_t side) {
    InitBoardTest();
    testing::internal::CaptureStdout();
    ClearPosition(pos);
    for (const auto& p : pieces) PlacePiece(pos, p.first, Sq(p.second));
    testing::internal::GetCapturedStdout();
    pos.sideToMove = side;
}

TEST(BoardMovegen, MoreThanTwoCheckers) {
    // Rook, bishop and knight all check the white king on e1.
    EditedPosition({{White | King, "e1"},
                    {Black | King, "h8"},
                    {Black | Rook, "e8"},
                    {Black | Bishop, "a5"},
                    {Black | Knight, "f3"}},
                   White);
    Move sentinel[1];
    Move* list = sentinel;
    uint8_t count = 7;
    const uint16_t lists = gameLists.allocated;
    const uint32_t calls = gameLists.generateCalls;
    testing::internal::CaptureStdout();
    GenerateMoves(pos, gameLists, &list, &count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (times in check): 3\n");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, sentinel);
    EXPECT_EQ(gameLists.generateCalls, calls);
    EXPECT_EQ(pos.checkCount, 3);
    // The capture generator reports the same and finishes its call with no moves.
    testing::internal::CaptureStdout();
    GenerateCaptures(pos, gameLists, &list, &count);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (times in check): 3\n");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, sentinel);
    EXPECT_EQ(gameLists.generateCalls, calls + 1);
    EXPECT_EQ(gameLists.allocated, lists);
}

TEST(BoardMovegen, LargestLegalList) {
    // The legal position with the most moves known.
    SetUpFen("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1");
    EXPECT_EQ(LegalMoves().size(), 218u);
}
