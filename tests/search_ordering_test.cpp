// Move ordering: the comparison's rule order, the heap sift-downs, lazy extraction and the root sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "board/fen.h"
#include "board/movegen.h"
#include "frontend/gamesetup.h"
#include "positionrecord.h"
#include "search/ordering.h"

#include "search/worker.h"

namespace {

// The search record the tests search with: the one of the front ends' searches.
SearchWorker& w = mainWorker;

constexpr Square E5 = MakeSquare(5, 5), D4 = MakeSquare(4, 4), F3 = MakeSquare(6, 3), F4 = MakeSquare(6, 4);
constexpr Square A7 = MakeSquare(1, 7), A8 = MakeSquare(1, 8), B7 = MakeSquare(2, 7), B8 = MakeSquare(2, 8);
constexpr Square C2 = MakeSquare(3, 2), C3 = MakeSquare(3, 3), D5 = MakeSquare(4, 5), G5 = MakeSquare(7, 5);

Move M(Square from, Square to, Piece captured = 0, Piece promotion = 0, uint8_t flags = 0) {
    return Move{from, to, captured, promotion, flags};
}

// A bare board with White to move, no previous move and cleared history.
class OrderingTest : public ::testing::Test {
protected:
    void SetUp() override {
        memset(w.pos.board, 0, sizeof(w.pos.board));
        w.pos.sideToMove = White;
        w.pos.lastToSquare = 0;
        ClearHistory(w);
    }
    void Put(Square s, Piece p) { w.pos.board[s] = p; }
};

struct CompareCase {
    const char* name;
    Square lastTo;
    Move a, b;
    int historyA, historyB;   // history counters of a and b
    int expected;             // CompareMoves(a, b)
};

TEST_F(OrderingTest, CompareMovesAppliesItsRulesInOrder) {
    const Piece wp = Pawn | White, wn = Knight | White, wq = Queen | White;
    const Piece bp = Pawn | Black, bn = Knight | Black, br = Rook | Black, bq = Queen | Black;
    const CompareCase cases[] = {
        {"recapture beats a queen promotion", E5, M(D4, E5, bp, 0, Capture), M(A7, A8, 0, wq, Promotion), 0, 0, -1},
        {"queen promotion loses to a recapture", E5, M(A7, A8, 0, wq, Promotion), M(D4, E5, bp, 0, Capture), 0, 0, 1},
        {"two recaptures: lesser attacker, whatever the victim", E5, M(F3, E5, bq, 0, Capture),
         M(D4, E5, bp, 0, Capture), 0, 0, 1},
        {"queen promotion before knight promotion", 0, M(A7, A8, 0, wq, Promotion), M(B7, B8, 0, wn, Promotion), 0, 0,
         -1},
        {"knight promotion before a plain move", 0, M(D4, D5), M(B7, B8, 0, wn, Promotion), 0, 0, 1},
        {"promotion before capturing a queen", 0, M(B7, B8, 0, wn, Promotion), M(C3, D5, bq, 0, Capture), 0, 0, -1},
        {"victim before attacker", 0, M(F3, D5, bn, 0, Capture), M(D4, E5, br, 0, Capture), 0, 0, 1},
        {"equal victims: pawn before knight", 0, M(C3, D5, bn, 0, Capture), M(F4, G5, bn, 0, Capture), 0, 0, 1},
        {"pawn captures of equal victims: history decides", 0, M(D4, E5, bp, 0, Capture), M(F4, G5, bp, 0, Capture), 3,
         7, 1},
        {"history decides last", 0, M(D4, D5), M(F4, MakeSquare(6, 5)), 9, 2, -1},
        {"equal in every rule", 0, M(D4, D5), M(F4, MakeSquare(6, 5)), 5, 5, 0},
    };
    for (const CompareCase& c : cases) {
        SetUp();
        Put(D4, wp);
        Put(F4, wp);
        Put(A7, wp);
        Put(B7, wp);
        Put(C3, wn);
        Put(F3, wn);
        w.pos.lastToSquare = c.lastTo;
        w.history[White][c.a.from][c.a.to] = static_cast<uint16_t>(c.historyA);
        w.history[White][c.b.from][c.b.to] = static_cast<uint16_t>(c.historyB);
        EXPECT_EQ(CompareMoves(w, c.a, c.b), c.expected) << c.name;
    }
}

TEST_F(OrderingTest, HistoryOfTheSideToMoveCounts) {
    Put(D4, Pawn | Black);
    Put(F4, Pawn | Black);
    w.pos.sideToMove = Black;
    w.history[White][D4][MakeSquare(4, 3)] = 100;   // the other colour's counter is ignored
    w.history[Black][F4][MakeSquare(6, 3)] = 1;
    EXPECT_EQ(CompareMoves(w, M(D4, MakeSquare(4, 3)), M(F4, MakeSquare(6, 3))), 1);
}

TEST_F(OrderingTest, SiftDownBestLeavesTiesAndTakesTheLeftChild) {
    Put(D4, Pawn | White);
    Put(F4, Pawn | White);
    Put(C2, Pawn | White);
    // Three equal moves: nothing moves.
    Move same[3] = {M(D4, D5), M(F4, MakeSquare(6, 5)), M(C2, C3)};
    const Move before[3] = {same[0], same[1], same[2]};
    SiftDownBest(w, same, 0, 2);
    for (int i = 0; i < 3; i++) EXPECT_TRUE(MoveEquals(same[i], before[i])) << i;
    // Two equal children better than the parent: the left one rises.
    Put(C3, Knight | White);
    Move list[3] = {M(C3, MakeSquare(2, 5)), M(D4, D5), M(F4, MakeSquare(6, 5))};
    SiftDownBest(w, list, 0, 2);
    EXPECT_TRUE(MoveEquals(list[0], M(D4, D5)));
    EXPECT_TRUE(MoveEquals(list[1], M(C3, MakeSquare(2, 5))));
    EXPECT_TRUE(MoveEquals(list[2], M(F4, MakeSquare(6, 5))));
}

TEST_F(OrderingTest, SiftDownWorstLetsTheWorseMoveRise) {
    Put(D4, Pawn | White);
    Put(C3, Knight | White);
    Move list[3] = {M(D4, E5, Queen, 0, Capture), M(C3, D5), M(D4, D5, Knight, 0, Capture)};
    SiftDownWorst(w, list, 0, 2);
    EXPECT_TRUE(MoveEquals(list[0], M(C3, D5)));
    EXPECT_TRUE(MoveEquals(list[1], M(D4, E5, Queen, 0, Capture)));
}

// A mixed list: captures of several victims by several pieces, promotions, quiet moves with history.
static std::vector<Move> MixedList() {
    std::vector<Move> moves;
    const Square froms[] = {D4, F4, C3, F3, A7, B7};
    const Piece victims[] = {0, Pawn, Knight, Rook, Queen};
    int n = 0;
    for (Square from : froms) {
        for (Piece v : victims) {
            const Square to = static_cast<Square>(MakeSquare(1 + n % 8, 3 + (n / 8) % 2));
            moves.push_back(M(from, to, v ? static_cast<Piece>(v | Black) : 0, 0, v ? Capture : 0));
            w.history[White][from][to] = static_cast<uint16_t>((n * 37) % 11);
            n++;
        }
    }
    moves.push_back(M(A7, A8, 0, Queen | White, Promotion));
    moves.push_back(M(B7, B8, 0, Knight | White, Promotion));
    moves.push_back(M(C3, E5, 0, 0, 0));   // to the last move's square
    return moves;
}

static void PutMixedPieces() {
    w.pos.board[D4] = w.pos.board[F4] = w.pos.board[A7] = w.pos.board[B7] = Pawn | White;
    w.pos.board[C3] = Knight | White;
    w.pos.board[F3] = Queen | White;
    w.pos.lastToSquare = E5;
}

// True when b holds the same moves as a, in any order.
static bool SameMoves(std::vector<Move> a, std::vector<Move> b) {
    auto less = [](const Move& x, const Move& y) {
        return x.from != y.from ? x.from < y.from : x.to != y.to ? x.to < y.to : x.captured < y.captured;
    };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    for (size_t i = 0; i < a.size(); i++)
        if (!MoveEquals(a[i], b[i])) return false;
    return a.size() == b.size();
}

TEST_F(OrderingTest, SortMovesPutsTheBestFirst) {
    PutMixedPieces();
    const std::vector<Move> original = MixedList();
    for (size_t count = 1; count <= original.size(); count++) {
        std::vector<Move> list(original.begin(), original.begin() + count);
        SortMoves(w, list.data(), static_cast<int>(count));
        for (size_t i = 0; i + 1 < count; i++)
            EXPECT_NE(CompareMoves(w, list[i], list[i + 1]), 1) << "count " << count << " at " << i;
        EXPECT_TRUE(SameMoves(list, std::vector<Move>(original.begin(), original.begin() + count)));
    }
    std::vector<Move> sorted = original;
    SortMoves(w, sorted.data(), static_cast<int>(sorted.size()));
    EXPECT_TRUE(MoveEquals(sorted[0], M(C3, E5)));   // the recapture square first
    EXPECT_TRUE(MoveEquals(sorted[1], M(A7, A8, 0, Queen | White, Promotion)));
}

TEST_F(OrderingTest, SortMovesLeavesASingleMove) {
    Move one[1] = {M(D4, D5)};
    SortMoves(w, one, 1);
    EXPECT_TRUE(MoveEquals(one[0], M(D4, D5)));
}

// The node searches' pattern: heap built without the root, one sift per extraction.
TEST_F(OrderingTest, LazyExtractionYieldsBestFirst) {
    PutMixedPieces();
    const std::vector<Move> original = MixedList();
    for (size_t count = 1; count <= original.size(); count++) {
        std::vector<Move> list(original.begin(), original.begin() + count);
        const int n = static_cast<int>(count);
        for (int k = n / 2 - 1; k >= 1; k--) SiftDownBest(w, list.data(), k, n - 1);
        std::vector<Move> extracted;
        for (int top = n - 1; top >= 0; top--) {
            if (top > 0) SiftDownBest(w, list.data(), 0, top);
            extracted.push_back(list[0]);
            list[0] = list[top];
        }
        for (size_t i = 0; i + 1 < extracted.size(); i++)
            EXPECT_NE(CompareMoves(w, extracted[i], extracted[i + 1]), 1) << "count " << count << " at " << i;
        EXPECT_TRUE(SameMoves(extracted, std::vector<Move>(original.begin(), original.begin() + count)));
    }
}

// The six rules written out plainly, as the reference for the keyed heap.
static int ReferenceCompare(const Move& a, const Move& b) {
    const bool ar = a.to == w.pos.lastToSquare, br = b.to == w.pos.lastToSquare;
    if (ar != br) return ar ? -1 : 1;
    if (!ar) {
        if (a.promotion != b.promotion) return a.promotion > b.promotion ? -1 : 1;
        if (a.captured != b.captured) return a.captured > b.captured ? -1 : 1;
    }
    if (w.pos.board[a.from] != w.pos.board[b.from]) return w.pos.board[a.from] < w.pos.board[b.from] ? -1 : 1;
    const uint16_t ha = w.history[w.pos.sideToMove][a.from][a.to], hb = w.history[w.pos.sideToMove][b.from][b.to];
    if (ha != hb) return ha > hb ? -1 : 1;
    return 0;
}

// Random lists over few squares, pieces and counter values, so that every rule ties often: the keyed heap
// extracts the very moves, in the very order, that SiftDownBest on the moves does, and the keys order pairs
// as the reference does; history counters change between extractions as the search changes them.
// A random board of few squares and pieces (side to move and last destination random too) and a random list
// of 1 to 40 moves over them with counter values 0 to 3, so that every ordering rule ties often.
static std::vector<Move> RandomTieList(std::mt19937& rng) {
    const Square squares[] = {D4, F4, C3, F3, A7, B7, E5, D5};
    const Piece pieces[] = {Pawn, Knight, Bishop, Rook, Queen, King};
    w.pos.sideToMove = static_cast<uint8_t>(rng() % 2);
    for (Square s : squares) w.pos.board[s] = static_cast<Piece>(pieces[rng() % 6] | w.pos.sideToMove);
    w.pos.lastToSquare = squares[rng() % 8];
    const int n = 1 + static_cast<int>(rng() % 40);
    std::vector<Move> list;
    for (int k = 0; k < n; k++) {
        const Piece victim = rng() % 3 ? 0 : static_cast<Piece>(pieces[rng() % 5] | (w.pos.sideToMove ^ 1));
        const Piece promo = rng() % 5 ? 0 : static_cast<Piece>(pieces[1 + rng() % 4] | w.pos.sideToMove);
        list.push_back(M(squares[rng() % 8], squares[rng() % 8], victim, promo,
                         static_cast<uint8_t>((victim ? Capture : 0) | (promo ? Promotion : 0))));
        w.history[w.pos.sideToMove][list[k].from][list[k].to] = static_cast<uint16_t>(rng() % 4);
    }
    return list;
}

TEST_F(OrderingTest, KeyedHeapMatchesSiftingTheMoves) {
    std::mt19937 rng(12345);
    for (int trial = 0; trial < 400; trial++) {
        SetUp();
        std::vector<Move> list = RandomTieList(rng);
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) {
                const int byKey = OrderingKey(w, list[i]) > OrderingKey(w, list[j])   ? -1
                                  : OrderingKey(w, list[i]) < OrderingKey(w, list[j]) ? 1
                                                                                      : 0;
                const int ref = ReferenceCompare(list[i], list[j]);
                // Equal keys leave the order to history; different keys decide before it.
                if (byKey != 0) {
                    ASSERT_EQ(byKey, ref) << "trial " << trial;
                }
                ASSERT_EQ(CompareMoves(w, list[i], list[j]), ref) << "trial " << trial;
            }
        }
        std::vector<Move> moves = list;
        std::vector<OrderedMove> heap(n);
        BuildMoveHeap(w, heap.data(), list.data(), n);
        for (int k = n / 2 - 1; k >= 1; k--) SiftDownBest(w, moves.data(), k, n - 1);
        for (int top = n - 1; top >= 0; top--) {
            if (top > 0) SiftDownBest(w, moves.data(), 0, top);
            const Move& keyed = list[NextBestMove(w, heap.data(), top)];
            ASSERT_TRUE(MoveEquals(keyed, moves[0])) << "trial " << trial << " extraction " << top;
            moves[0] = moves[top];
            heap[0] = heap[top];
            const Move& bumped = list[rng() % n];
            if (rng() % 3 == 0) w.history[w.pos.sideToMove][bumped.from][bumped.to] += static_cast<uint16_t>(rng() % 3);
        }
    }
}

// The fill names the very move the heap extracts first, ties included, on every prefix of
// the random lists (so that each tie meets many heap shapes).
TEST_F(OrderingTest, FillNamesTheHeapsFirstExtraction) {
    std::mt19937 rng(2024);
    for (int trial = 0; trial < 400; trial++) {
        SetUp();
        const std::vector<Move> list = RandomTieList(rng);
        for (int n = 1; n <= static_cast<int>(list.size()); n++) {
            std::vector<OrderedMove> heap(n), filled(n);
            BuildMoveHeap(w, heap.data(), list.data(), n);
            ASSERT_EQ(FillMoveHeap(w, filled.data(), list.data(), n), NextBestMove(w, heap.data(), n - 1))
                << "trial " << trial << " count " << n;
        }
    }
}

// The same on generated lists of real positions, all moves and the captures, with the counters cleared
// (quiet moves of one piece kind all tie) and with few random values.
TEST(OrderingPositions, FillNamesTheHeapsFirstExtraction) {
    testing::internal::CaptureStdout();
    InitAll();
    testing::internal::GetCapturedStdout();
    const char* const fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/3q4/4P3/2N5/8/4K2R b K - 0 1",
    };
    std::mt19937 rng(7);
    for (const char* fen : fens) {
        char error[128] = "";
        ASSERT_TRUE(SetupFromFen(w.pos, fen, error, sizeof error)) << fen << ": " << error;
        for (int round = 0; round < 3; round++) {
            ClearHistory(w);
            if (round > 0)
                for (int from = 0; from < SquareCount; from++)
                    for (int to = 0; to < SquareCount; to++)
                        w.history[w.pos.sideToMove][from][to] = static_cast<uint16_t>(rng() % 3);
            for (int captures = 0; captures < 2; captures++) {
                Move* list = nullptr;
                uint8_t count = 0;
                if (captures) GenerateCaptures(w.pos, w.lists, &list, &count);
                else GenerateMoves(w.pos, w.lists, &list, &count);
                for (int n = 1; n <= count; n++) {
                    std::vector<OrderedMove> heap(n), filled(n);
                    BuildMoveHeap(w, heap.data(), list, n);
                    ASSERT_EQ(FillMoveHeap(w, filled.data(), list, n), NextBestMove(w, heap.data(), n - 1))
                        << fen << " round " << round << " captures " << captures << " count " << n;
                }
                if (count != 0) ReleaseMoveList(w.lists, list);
            }
        }
    }
    ClearHistory(w);
}

}   // namespace
