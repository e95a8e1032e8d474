// Capture search and stand pat: the legal-move test without generation, table refinement, line marks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "search/alphabeta.h"
#include "search/quiescence.h"
#include "search/think.h"
#include "search/ttable.h"
#include "search/worker.h"
#include "settings.h"

namespace {

// The search record the tests search with: the one of the front ends' searches.
SearchWorker& w = mainWorker;

// Fixture for tests that drive the real search on the shared mainWorker. Each test starts from
// InitAll and a position loaded by Setup, and must hand back every path record and move list it
// obtains, because TearDown checks both allocation counters.
class QuiescenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        InitAll();
        testing::internal::GetCapturedStdout();
        // A stop request or a mode left in these globals by an earlier test would carry over into
        // the next search, so they are set before each test.
        searchStop.store(0);
        game.forceMode = 0;
        game.analyzeMode = 0;
        game.postThinking = 0;
        game.moveNowRequested = 0;
        game.moveTimeBudget = 33554432;
        settings.showHashStats = 0;
    }
    void TearDown() override {
        // BigAllCreditsTheEntrysSubtree changes this global. Resetting it here covers a test that
        // ends early on a failed assertion.
        keepMethod = KeepNew;
        // Nonzero counters mean that a search or a test kept a record or a list. The check also
        // covers positions without moves, where the tests release nothing.
        EXPECT_EQ(mainWorker.paths.allocated, 0);
        EXPECT_EQ(mainWorker.lists.allocated, 0);
    }
    // A failed ASSERT_TRUE leaves only this helper, so the calling test would run on with whatever
    // position is then on the board.
    void Setup(const char* fen) {
        char error[128] = "";
        ASSERT_TRUE(SetupFromFen(w.pos, fen, error, sizeof error)) << fen << ": " << error;
        // The loaded position becomes the start of the search, whatever ply the FEN gives it.
        w.startPly = w.pos.ply;
        game.engineSide = w.pos.sideToMove;
    }
    // Number of legal moves by the generator.
    int LegalMoveCount() {
        // With no legal moves there is no list to give back, hence the release only for a nonzero
        // count. The count is still valid after the release because it is a separate variable.
        Move* list = nullptr;
        uint8_t count = 0;
        GenerateMoves(w.pos, w.lists, &list, &count);
        if (count != 0) ReleaseMoveList(w.lists, list);
        return count;
    }
};

// Mate, stalemate and the en-passant corner cases, checked against the generator too.
TEST_F(QuiescenceTest, StandPatFindsMateAndStalemateWithoutGenerating) {
    // The en-passant cases matter because two pawns leave the same rank at once. With a rook on
    // a5, pawns on d5 and e5 and the king on h5, e5xd6 clears the whole rank between rook and
    // king, so the capture is illegal and the side is stalemated.
    struct Case {
        const char* name;
        const char* fen;
        // The order of the kinds carries meaning: from 2 upwards the side has a legal move, which
        // the comparison with the generator relies on.
        int kind;   // 0 stalemate, 1 checkmate, 2 in check with a move, 3 quiet with a move
    } cases[] = {
        {"back-rank mate", "R5k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", 1},
        {"back-rank check with an escape", "R5k1/5pp1/8/8/8/8/5PPP/6K1 b - - 0 1", 2},
        {"queen stalemate", "7k/8/6Q1/8/8/8/8/6K1 b - - 0 1", 0},
        {"only an en-passant capture", "k5r1/8/4p3/3pP3/8/5n2/8/7K w - d6 0 1", 3},
        {"en-passant capture would open the king's rank", "k4br1/8/4p3/r2pP2K/8/8/8/4b3 w - d6 0 1", 0},
        {"the same rank with no rook behind", "k4br1/8/4p3/3pP2K/8/8/8/4b3 w - d6 0 1", 3},
        {"checking pawn taken en passant, the only evasion", "1RB5/8/8/k7/1Pp5/3N4/8/3B3K b - b3 0 1", 2},
        {"the same without the en-passant square", "1RB5/8/8/k7/1Pp5/3N4/8/3B3K b - - 0 1", 1},
        {"double check, king boxed in", "4k3/8/8/8/8/5n2/4r3/4K2R w - - 0 1", 2},
        {"smothered mate", "6rk/5Npp/8/8/8/8/8/7K b - - 0 1", 1},
        {"en-passant capture would open the king's diagonal", "k5r1/1b6/4p3/3pP3/8/8/8/5n1K w - d6 0 1", 0},
        {"checking pawn taken en passant would open a diagonal", "7k/8/2b5/1pPn4/K1n5/7r/8/8 w - b6 0 1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Setup(c.fen);
        // Depth -1 means that there is no table entry, so the result depends on the board alone.
        const int16_t value = StandPat(w, -1, 0, 0, 0);
        switch (c.kind) {
        case 0: EXPECT_EQ(value, 0); break;
        case 1: EXPECT_EQ(value, -MateValue); break;
        // A side in check may not stand pat, so it gets the lowest bound instead of a static
        // score, and the captures or evasions have to raise it.
        case 2: EXPECT_EQ(value, -ScoreInfinite); break;
        default: EXPECT_EQ(value, StaticEval(w.pos)); break;
        }
        EXPECT_EQ(LegalMoveCount() != 0, c.kind >= 2) << "the generator disagrees";
    }
}

// The legal-move test agrees with the generator along pseudo-random games from varied positions.
TEST_F(QuiescenceTest, LegalMoveTestAgreesWithTheGenerator) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "4k3/8/8/8/8/8/8/4K2R w K - 0 1",
    };
    // A fixed seed replays the same games on every run, so a failure reported at some ply can be
    // reproduced.
    uint32_t seed = 12345;
    int positions = 0;
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Setup(fen);
        for (int ply = 0; ply < 120; ply++) {
            // Check and pin data belong to one position, so they are computed again after each
            // move, before the legal-move test is asked.
            ComputeCheckAndPins(w.pos);
            const bool hasMove = SideHasLegalMove(w.pos);
            Move* list = nullptr;
            uint8_t count = 0;
            GenerateMoves(w.pos, w.lists, &list, &count);
            ASSERT_EQ(hasMove, count != 0) << "at ply " << ply;
            positions++;
            // This exit must come before the move is picked: a count of zero would make the
            // remainder below divide by zero.
            if (count == 0) break;
            seed = seed * 1103515245u + 12345u;
            // The move is copied out before its list is released. The index uses the upper bits
            // because the low bits of such a generator repeat after short cycles.
            const Move m = list[(seed >> 16) % count];
            ReleaseMoveList(w.lists, list);
            testing::internal::CaptureStdout();
            MakeMove(w.pos, m);
            testing::internal::GetCapturedStdout();
        }
    }
    // Five games of at most 120 positions give at most 600. The floor of 300 keeps the test from
    // passing on games that all end early.
    EXPECT_GT(positions, 300);
}

// A table entry of any depth refines the static score by its flag; in check it is ignored.
TEST_F(QuiescenceTest, StandPatRefinementByFlag) {
    // Neither king is in check here, so StandPat starts from the static score that the deltas are
    // measured against.
    Setup("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    const int eval = StaticEval(w.pos);
    struct Case {
        const char* name;
        int depth, flag, delta;   // entry value = eval + delta
        int expectedDelta;
    } cases[] = {
        {"exact replaces", 0, TtExact, 37, 37},
        {"exact of a deep entry", 9, TtExact, -37, -37},
        {"upper bound lowers", 0, TtUpperBound, -20, -20},
        {"upper bound cannot raise", 0, TtUpperBound, 20, 0},
        {"lower bound raises", 0, TtLowerBound, 20, 20},
        {"lower bound cannot lower", 0, TtLowerBound, -20, 0},
        {"no entry", -1, TtExact, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An upper bound acts as a minimum and a lower bound as a maximum. With delta 20, an upper
        // bound leaves eval as it is, while a lower bound returns eval + 20.
        EXPECT_EQ(StandPat(w, c.depth, eval + c.delta, c.flag, 0), eval + c.expectedDelta);
    }
    // The king can take the undefended rook on e2, so this is check but not mate, and the result
    // differs from -MateValue.
    Setup("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
    EXPECT_EQ(StandPat(w, 5, 123, TtExact, 0), -ScoreInfinite) << "in check the entry is not used";
}

TEST_F(QuiescenceTest, BigAllCreditsTheEntrysSubtree) {
    Setup("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    // Both counters grow by the entry's 1000 nodes, 10 to 1010 and 4 to 1004, so their difference
    // stays 6. Under KeepNew the same call adds nothing.
    w.nodes = 10;
    w.nodeBase = 4;
    keepMethod = KeepBigAll;
    StandPat(w, 0, 0, TtExact, 1000);
    EXPECT_EQ(w.nodes, 1010u);
    EXPECT_EQ(w.nodeBase, 1004u);
    keepMethod = KeepNew;
    StandPat(w, 0, 0, TtExact, 1000);
    EXPECT_EQ(w.nodes, 1010u);
}

// A stand-pat cut-off and a node without captures both leave the slot empty.
TEST_F(QuiescenceTest, QuietExitsEmptyTheSlot) {
    struct Case {
        const char* name;
        const char* fen;
        // A beta of -500 lies below the static score and cuts off at once. ScoreInfinite rules the
        // cut-off out, so the second case ends for want of captures.
        int beta;
    } cases[] = {
        {"stand-pat cut-off", "4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", -500},
        {"no capture", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", ScoreInfinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Setup(c.fen);
        // The slot starts with a record so that the test can see it emptied. The record must also
        // be released, not just dropped, or the path counter in TearDown stays above zero.
        PathMove* slot = NewPathMove(w.paths, " a1-a2 ", Move{0, 0, 0, 0, 0});
        const int16_t value = Quiescence(w, -ScoreInfinite, c.beta, &slot, -2, 0, 0, 0);
        EXPECT_EQ(value, StaticEval(w.pos));
        EXPECT_EQ(slot, nullptr);
    }
}

// The node search marks a line found by the capture search with '.', and drops the mark when the
// record becomes the refutation move of a deeper search.
TEST_F(QuiescenceTest, CaptureLinesCarryTheDotMark) {
    Setup("4k3/8/4p3/3q4/8/8/3R4/3K4 w - - 0 1");
    w.startPly = 0;
    PathMove* slot = nullptr;
    testing::internal::CaptureStdout();   // directly at the start ply the trace prints
    // At depth 1 the rook's capture on d5 is the node search's own move, and the pawn's recapture
    // comes from the capture search below it. Only the second record should carry the mark.
    AlphaBeta(w, 1, -ScoreInfinite, ScoreInfinite, &slot);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(slot, nullptr);
    EXPECT_STREQ(slot->text, " d2xd5 ");
    ASSERT_NE(slot->next, nullptr);
    EXPECT_STREQ(slot->next->text, ". e6-d5");
    // The pointer is kept to prove identity: the deeper search must reuse this very record, not
    // build an equal one.
    PathMove* reply = slot->next;
    testing::internal::CaptureStdout();
    AlphaBeta(w, 2, -ScoreInfinite, ScoreInfinite, &slot);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->next, reply) << "the refutation line is searched again in place";
    EXPECT_STREQ(reply->text, " e6-d5 ");
    // The line left in the slot belongs to the caller, so the test releases it.
    ReleasePath(w.paths, slot);
}

// Table moves that do not fit the board are reported as comments, so the interface reads no claim.
TEST_F(QuiescenceTest, MisfitTableMovesAreReportedAsComments) {
    struct Case {
        const char* name;
        // MakeSquare takes file and rank, both counted from 1, so the first case is the knight
        // move g1-f3 in the starting position.
        Move move;
        bool fits;
    } cases[] = {
        {"quiet to an empty square", Move{MakeSquare(7, 1), MakeSquare(6, 3), 0, 0, 0}, true},
        {"from an empty square", Move{MakeSquare(5, 4), MakeSquare(5, 5), 0, 0, 0}, false},
        {"from an enemy piece", Move{MakeSquare(7, 8), MakeSquare(6, 6), 0, 0, 0}, false},
        {"quiet onto a piece", Move{MakeSquare(4, 1), MakeSquare(4, 2), 0, 0, 0}, false},
        {"capture of an own piece", Move{MakeSquare(4, 1), MakeSquare(4, 2), Pawn | White, 0, Capture}, false},
        {"capture of an empty square", Move{MakeSquare(2, 1), MakeSquare(3, 3), 0, 0, Capture}, false},
        // Taken as played, it would remove the pawn on d2 from the other side's pieces.
        {"en passant with no en-passant square", Move{MakeSquare(5, 2), MakeSquare(4, 3), Pawn, 0, Capture | EnPassant},
         false},
        {"castling bits on a knight move", Move{MakeSquare(7, 1), MakeSquare(6, 3), 0, 0, ShortCastle}, false},
        {"promotion bits on a knight move", Move{MakeSquare(7, 1), MakeSquare(6, 3), 0, Queen | White, Promotion},
         false},
        {"a knight moving as a rook", Move{MakeSquare(7, 1), MakeSquare(7, 3), 0, 0, 0}, false},
    };
    Setup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TableMoveFitsBoard(w.pos, c.move), c.fits);
    }

    // A misfit stored for the root and one for the position after 1. e4.
    const Move misfit{MakeSquare(5, 5), MakeSquare(5, 6), 0, 0, 0};
    auto storeMisfits = [&misfit]() {
        TtStore(w, 3, TtExact, 0, misfit, 1);
        Move* list = nullptr;
        uint8_t count = 0;
        GenerateMoves(w.pos, w.lists, &list, &count);
        // The move is taken from the generator's list, so its flags are the ones MakeMove expects
        // for a double pawn step.
        for (int i = 0; i < count; i++) {
            if (list[i].from == MakeSquare(5, 2) && list[i].to == MakeSquare(5, 4)) {
                testing::internal::CaptureStdout();
                MakeMove(w.pos, list[i]);
                // The store must sit between making and unmaking the move, so that the entry
                // belongs to the position after e2-e4. Unmaking then restores the root for the
                // search.
                TtStore(w, 3, TtExact, 0, misfit, 1);
                UnmakeMove(w.pos);
                testing::internal::GetCapturedStdout();
            }
        }
        ReleaseMoveList(w.lists, list);
    };
    storeMisfits();
    Move move{};
    int16_t score = 0;
    testing::internal::CaptureStdout();
    SearchRoot(w, 3, &move, &score);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("# Illegal move: "), std::string::npos) << out;
    EXPECT_NE(out.find("# Error (Illegal move): "), std::string::npos) << out;
    EXPECT_NE(out.find("# Error (illegal moves): "), std::string::npos) << out;
    EXPECT_EQ(out.find("\nIllegal"), std::string::npos) << out;
    EXPECT_EQ(out.find("\nError"), std::string::npos) << out;
    // Despite the misfit at the root, the search must still deliver a move; the field started at
    // zero.
    EXPECT_NE(move.from, 0);
    // Two misfits were planted, one at the root and one a ply below, and both have to be counted.
    EXPECT_GE(w.illegalTtMoves, 2u);

    // In a UCI session the same finds are "info string" lines: every line printed is a UCI line.
    game.uciMode = 1;
    // The first search may have replaced the planted entries, so they are stored again.
    storeMisfits();
    testing::internal::CaptureStdout();
    SearchRoot(w, 3, &move, &score);
    const std::string uci = testing::internal::GetCapturedStdout();
    // SetUp does not reset this mode, so it is cleared before the checks.
    game.uciMode = 0;
    EXPECT_NE(uci.find("info string table move "), std::string::npos) << uci;
    EXPECT_NE(uci.find(" table moves did not fit the board\n"), std::string::npos) << uci;
    size_t start = 0;
    // The step moves start past the newline before searching again, so each complete line is
    // tested from its first character. Text after the last newline is not examined.
    for (size_t end = uci.find('\n'); end != std::string::npos; start = end + 1, end = uci.find('\n', start)) {
        EXPECT_EQ(uci.compare(start, 5, "info "), 0) << uci.substr(start, end - start);
    }
}

}   // namespace
