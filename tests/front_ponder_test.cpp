// A ponder search that a line stops leaves every state of the game as a game without pondering has it.
#include <gtest/gtest.h>

#include "test_support.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "frontend/result.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "settings.h"

namespace {

// What the game and the evaluation hold after a session.
struct GameState {
    std::vector<Piece> board;
    std::vector<std::string> moveTexts;
    std::vector<uint32_t> keys;
    std::vector<uint8_t> castling;
    int pieceCount[2], material[2], psqSum[2], kingSquare[2], sideToMove, ply;
    EvalState eval;
    Settings settings;
    int resignStreak, drawOfferPending, drawClaimPending, lonePawnDoubled;
    int moveNumber, engineSide, forceMode, lastScore, moveNowRequested;
};

// Copies the state the session left.
std::unique_ptr<GameState> CaptureState() {
    auto s = std::make_unique<GameState>();
    s->board.assign(pos.board, pos.board + BoardCells);
    for (int p = 0; p < pos.ply; p++) s->moveTexts.push_back(PlayedText(p));
    for (int p = 0; p <= pos.ply; p++) {
        s->keys.push_back(pos.hashKeyHistory[p].low);
        s->keys.push_back(pos.hashKeyHistory[p].high);
        s->castling.push_back(pos.castlingRights[p]);
    }
    for (int c = 0; c < 2; c++) {
        s->pieceCount[c] = pos.pieceCount[c];
        s->material[c] = pos.material[c];
        s->psqSum[c] = pos.psqSum[c];
        s->kingSquare[c] = pos.kingSquare[c];
    }
    s->sideToMove = pos.sideToMove;
    s->ply = pos.ply;
    SaveEvalState(&s->eval);
    s->settings = settings;
    s->resignStreak = resignStreak;
    s->drawOfferPending = drawOfferPending;
    s->drawClaimPending = drawClaimPending;
    s->lonePawnDoubled = lonePawnDoubled;
    s->moveNumber = game.moveNumber;
    s->engineSide = game.engineSide;
    s->forceMode = game.forceMode;
    s->lastScore = game.lastScore;
    s->moveNowRequested = game.moveNowRequested;
    return s;
}

// Reports every difference between two captured states.
void ExpectSameState(const GameState& a, const GameState& b) {
    EXPECT_EQ(a.board, b.board);
    EXPECT_EQ(a.moveTexts, b.moveTexts);
    EXPECT_EQ(a.keys, b.keys);
    EXPECT_EQ(a.castling, b.castling);
    for (int c = 0; c < 2; c++) {
        EXPECT_EQ(a.pieceCount[c], b.pieceCount[c]);
        EXPECT_EQ(a.material[c], b.material[c]);
        EXPECT_EQ(a.psqSum[c], b.psqSum[c]);
        EXPECT_EQ(a.kingSquare[c], b.kingSquare[c]);
    }
    EXPECT_EQ(a.sideToMove, b.sideToMove);
    EXPECT_EQ(a.ply, b.ply);
    EXPECT_EQ(memcmp(a.eval.materialValue, b.eval.materialValue, sizeof a.eval.materialValue), 0) << "material values";
    EXPECT_EQ(memcmp(a.eval.evalTable, b.eval.evalTable, sizeof a.eval.evalTable), 0) << "evaluation tables";
    EXPECT_EQ(memcmp(a.eval.source, b.eval.source, sizeof a.eval.source), 0) << "source tables";
    EXPECT_EQ(a.eval.endgamePhase, b.eval.endgamePhase);
    EXPECT_EQ(a.eval.bishopBonusOn, b.eval.bishopBonusOn);
    EXPECT_EQ(a.eval.captureAdjustment, b.eval.captureAdjustment);
    EXPECT_EQ(memcmp(a.settings.middleValue, b.settings.middleValue, sizeof a.settings.middleValue), 0);
    EXPECT_EQ(memcmp(a.settings.endValue, b.settings.endValue, sizeof a.settings.endValue), 0);
    EXPECT_EQ(a.resignStreak, b.resignStreak);
    EXPECT_EQ(a.drawOfferPending, b.drawOfferPending);
    EXPECT_EQ(a.drawClaimPending, b.drawClaimPending);
    EXPECT_EQ(a.lonePawnDoubled, b.lonePawnDoubled);
    EXPECT_EQ(a.moveNumber, b.moveNumber);
    EXPECT_EQ(a.engineSide, b.engineSide);
    EXPECT_EQ(a.forceMode, b.forceMode);
    EXPECT_EQ(a.lastScore, b.lastScore);
    EXPECT_EQ(a.moveNowRequested, b.moveNowRequested);
}

// The same session with pondering on and off: the engine answers at a fixed depth, then the lines come
// (every one waits for the move, so that each search of the engine's runs to its end).
TEST(FrontPonder, StoppedPonderSearchLeavesTheGameAsWithoutPondering) {
    const struct {
        const char* name;
        const char* start;   // the position and the engine's turn
        const char* lines;   // after the engine's move
    } cases[] = {
        {"a draw offer", "e2e4\n", "draw\n"},
        {"another move, answered", "e2e4\n", "g2g4\n"},
        {"another move and a draw offer", "e2e4\n", "a2a3\ndraw\n"},
        {"moves with material traded", "e2e4\n", "d2d4\nd4d5\n"},
        {"the end of input alone", "e2e4\n", ""},
        // The engine wins a rook: after any reply both sides are down to the endgame's material, so the
        // ponder search starts with the endgame switch and the material review of that position.
        {"the endgame switch before the ponder search", "force\nsetboard r3k3/8/8/8/8/7R/R7/3Q2K1 b - - 0 1\ngo\n",
         "draw\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<GameState> states[2];
        std::string outputs[2];
        for (int ponder = 0; ponder < 2; ponder++) {
            outputs[ponder] = RunLoopInProcess(std::string("xboard\nnew\npost\nsd 3\n") +
                                               (ponder ? "hard\n" : "easy\n") + c.start + c.lines);
            states[ponder] = CaptureState();
        }
        ExpectSameState(*states[0], *states[1]);
        EXPECT_EQ(outputs[0].find("Error"), std::string::npos) << outputs[0];
        EXPECT_EQ(outputs[1].find("Error"), std::string::npos) << outputs[1];
        EXPECT_EQ(Count(outputs[0], "\nmove "), Count(outputs[1], "\nmove ")) << outputs[0] << "\n----\n" << outputs[1];
        EXPECT_GE(Count(outputs[1], "\nmove "), 1) << outputs[1];
    }
    ResetEngineState();
}

}   // namespace
