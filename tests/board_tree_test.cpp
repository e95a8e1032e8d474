// Walks perft trees checking every node: make/unmake round trips against recomputations, the capture
// generator and the counting routine against the full one, and the quick mate tests against the generated moves;
// random games over the same positions check the bitboards and their attack tests against the mailbox walk.
#include "board/bitboards.h"
#include "board_support.h"
#include "frontend/gamesetup.h"

#include <algorithm>
#include <random>
#include <tuple>

// Everything a make/unmake pair must restore; lists compared as sets (a captured piece returns at the end).
struct Snapshot {
    std::vector<int> board;
    std::vector<std::tuple<int, int>> lists[2];
    Square kingSquare[2];
    int16_t psqSum[2];
    int32_t material[2];
    uint16_t ply;
    uint8_t sideToMove;
    Square lastToSquare;
};

static Snapshot Take() {
    Snapshot s;
    s.board.assign(pos.board, pos.board + BoardCells);
    for (int c = 0; c < 2; c++) {
        for (int i = 0; i < pos.pieceCount[c]; i++)
            s.lists[c].emplace_back(pos.pieceList[c][i].square, pos.pieceList[c][i].piece);
        std::sort(s.lists[c].begin(), s.lists[c].end());
        s.kingSquare[c] = pos.kingSquare[c];
        s.psqSum[c] = pos.psqSum[c];
        s.material[c] = pos.material[c];
    }
    s.ply = pos.ply;
    s.sideToMove = pos.sideToMove;
    s.lastToSquare = pos.lastToSquare;
    return s;
}

static bool Same(const Snapshot& a, const Snapshot& b) {
    return a.board == b.board && a.lists[0] == b.lists[0] && a.lists[1] == b.lists[1] &&
           a.kingSquare[0] == b.kingSquare[0] && a.kingSquare[1] == b.kingSquare[1] && a.psqSum[0] == b.psqSum[0] &&
           a.psqSum[1] == b.psqSum[1] && a.material[0] == b.material[0] && a.material[1] == b.material[1] &&
           a.ply == b.ply && a.sideToMove == b.sideToMove && a.lastToSquare == b.lastToSquare;
}

// The positions walked, each with the depth and the leaf count of its tree.
struct TreeCase {
    const char* fen;
    int depth;
    uint64_t leaves;
};
static const TreeCase treeCases[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
    {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 4, 20471},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3, 9483},
};

class BoardTree : public testing::Test {
protected:
    void SetUp() override {
        savedAdjustment = captureAdjustment;
        captureAdjustment = 40;   // the value a search uses, so that capture sums are exercised
    }
    void TearDown() override { captureAdjustment = savedAdjustment; }

    // Checks the node, then every child to depth; returns the leaves and stops at the first fault.
    uint64_t Walk(int depth) {
        const std::vector<Move> moves = LegalMoves();
        CheckNode(moves);
        if (depth == 1 || faults) return moves.size();
        uint64_t leaves = 0;
        for (const Move& m : moves) {
            const Snapshot before = Take();
            MakeMove(pos, m);
            char message[200];
            if (!VerifyPosition(pos, message, sizeof message)) Fault("after making " + MoveName(m) + ": " + message);
            leaves += Walk(depth - 1);
            UnmakeMove(pos);
            if (!Same(before, Take())) Fault("unmaking " + MoveName(m) + " left the position changed");
            if (!VerifyPosition(pos, message, sizeof message)) Fault("after unmaking " + MoveName(m) + ": " + message);
            if (faults) break;
        }
        return leaves;
    }

    // The capture generator and the mate tests agree with the full list of this node.
    void CheckNode(const std::vector<Move>& moves) {
        const Square king = pos.kingSquare[pos.sideToMove];
        // 1. Captures: exactly the captures and promotions in the same order, or every evasion in check.
        std::vector<Move> expected;
        for (const Move& m : moves)
            if (pos.checkCount || m.captured || (m.flags & Promotion)) expected.push_back(m);
        Move* list = nullptr;
        uint8_t count = 0;
        GenerateCaptures(pos, gameLists, &list, &count);
        const std::vector<Move> captures = TakeList(list, count);
        bool same = captures.size() == expected.size();
        for (size_t i = 0; same && i < captures.size(); i++) same = MoveEquals(captures[i], expected[i]);
        if (!same) Fault("captures " + MoveNames(captures) + " but expected " + MoveNames(expected));
        // 2. The king has a move exactly when one was generated.
        bool kingMoves = false;
        for (const Move& m : moves) kingMoves = kingMoves || m.from == king;
        if (KingHasLegalMove(pos, king) != kingMoves) Fault("KingHasLegalMove disagrees with " + MoveNames(moves));
        // 3. A distant single check can be blocked exactly when a block was generated.
        const Checker& x = pos.checkers[0];
        if (pos.checkCount == 1 && x.direction != 0 && king + x.direction != x.square) {
            bool block = false;
            for (const Move& m : moves) {
                if (m.from == king || m.to == x.square) continue;
                for (Square t = static_cast<Square>(king + x.direction); t != x.square;
                     t = static_cast<Square>(t + x.direction))
                    if (m.to == t) block = true;
            }
            if (CanBlockCheck(pos, x) != block) Fault("CanBlockCheck disagrees with " + MoveNames(moves));
        }
        // 4. The counting routine counts exactly the generated moves.
        const int counted = CountMoves(pos);
        if (counted != static_cast<int>(moves.size()))
            Fault("CountMoves gives " + std::to_string(counted) + " for " + MoveNames(moves));
    }

    void Fault(const std::string& what) {
        if (faults++ == 0) ADD_FAILURE() << what << " (at ply " << pos.ply << ")";
    }

    int faults = 0;
    int32_t savedAdjustment = 0;
};

TEST_F(BoardTree, PositionsRoundTripAndAgree) {
    for (const TreeCase& c : treeCases) {
        SetUpFen(c.fen);
        EXPECT_EQ(Walk(c.depth), c.leaves) << c.fen;
        EXPECT_EQ(faults, 0) << c.fen;
        EXPECT_EQ(gameLists.allocated, 0) << c.fen;
        faults = 0;
    }
}

// Checks, their first two checkers and the pins of the side to move, found by walking the mailbox rays
// from the king: the answer ComputeCheckAndPins must give from the bitboards.
struct WalkedChecks {
    int count = 0;
    Checker checkers[2] = {};
    int16_t pin[SquareCount] = {};
};

static void AddWalkedChecker(WalkedChecks& w, Square s, int16_t direction) {
    if (w.count < 2) w.checkers[w.count] = Checker{s, direction};
    w.count++;
}

static WalkedChecks WalkChecksAndPins() {
    WalkedChecks w;
    const int side = pos.sideToMove, enemy = side ^ 1;
    const Square k = pos.kingSquare[side];
    for (int d = 0; d < 4; d++) {
        for (int rook = 0; rook < 2; rook++) {
            const Square* ray = rook ? rookRays[k][d] : bishopRays[k][d];
            const Piece slider = rook ? OrthogonalSlider : DiagonalSlider;
            const int16_t step = rook ? rookDirections[d] : bishopDirections[d];
            const Square s1 = FirstOccupied(pos, ray);
            if (!s1) continue;
            if ((pos.board[s1] & 1) == enemy) {
                if (pos.board[s1] & slider) AddWalkedChecker(w, s1, step);
                continue;
            }
            const Square s2 = FirstOccupied(pos, rook ? rookRays[s1][d] : bishopRays[s1][d]);
            if (s2 && (pos.board[s2] & 1) == enemy && (pos.board[s2] & slider)) w.pin[s1] = step;
        }
    }
    for (int i = 0; i < 8 && knightTargets[k][i]; i++)
        if (pos.board[knightTargets[k][i]] == (enemy | Knight)) AddWalkedChecker(w, knightTargets[k][i], 0);
    for (int j = 0; j < 2; j++) {
        const Square s = pawnCaptureTable[side][k][j];
        if (s && pos.board[s] == (enemy | Pawn)) AddWalkedChecker(w, s, 0);
    }
    return w;
}

// The bitboards against the board, every square-attacked answer against the mailbox walk's, and the check
// and pin state against the walked one; returns the first disagreement, or an empty text.
static std::string BitboardDisagreement() {
    if (!BitboardsAgree(pos)) return "the bitboards disagree with the board";
    for (Square s = SqA1; s <= SqH8; s++) {
        if (pos.board[s] == OffBoard) continue;
        for (int colour = 0; colour < 2; colour++)
            if (IsAttacked(pos, s, colour) != IsAttackedByWalk(pos, s, colour))
                return "IsAttacked differs from the walk on square " + std::to_string(s);
    }
    const WalkedChecks w = WalkChecksAndPins();
    ComputeCheckAndPins(pos);
    if (pos.checkCount != w.count) return "check count " + std::to_string(pos.checkCount);
    for (int i = 0; i < std::min(w.count, 2); i++)
        if (pos.checkers[i].square != w.checkers[i].square || pos.checkers[i].direction != w.checkers[i].direction)
            return "checker " + std::to_string(i) + " differs";
    for (Square s = SqA1; s <= SqH8; s++)
        if (pos.board[s] != OffBoard && pos.pinDirection[s] != w.pin[s])
            return "pin on square " + std::to_string(s) + " differs";
    return "";
}

TEST(BoardTreeRandom, BitboardsFollowRandomMakesAndUnmakes) {
    // Random games from each tree position, with runs of moves taken back, the tests after every step.
    std::mt19937 random(26);
    for (const TreeCase& c : treeCases) {
        SetUpFen(c.fen);
        std::string fault;
        for (int game = 0; game < 30 && fault.empty(); game++) {
            for (int ply = 0; ply < 80 && fault.empty(); ply++) {
                const std::vector<Move> moves = LegalMoves();
                const bool takeBack = pos.ply > 0 && (moves.empty() || random() % 4 == 0);
                if (takeBack) {
                    for (int n = 1 + static_cast<int>(random() % 3); n > 0 && pos.ply > 0 && fault.empty(); n--) {
                        UnmakeMove(pos);
                        fault = BitboardDisagreement();
                        if (!fault.empty()) fault = "after unmaking: " + fault;
                    }
                } else if (!moves.empty()) {
                    const Move m = moves[random() % moves.size()];
                    MakeMove(pos, m);
                    fault = BitboardDisagreement();
                    if (!fault.empty()) fault = "after making " + MoveName(m) + ": " + fault;
                }
            }
            while (pos.ply > 0) UnmakeMove(pos);
        }
        EXPECT_EQ(fault, "") << c.fen << " (at ply " << pos.ply << ")";
    }
}
