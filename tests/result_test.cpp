// The engine's own result decisions: resignation, draw claims, draw offers and the answer to "draw".
#include <gtest/gtest.h>

#include <string>

#include "board/fen.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "frontend/reset.h"
#include "frontend/result.h"
#include "gamecontrol.h"
#include "settings.h"

namespace {

class ResultRules : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEngineState();
        testing::internal::CaptureStdout();
        InitAll();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override { ResetEngineState(); }
    void Setup(const char* fen) {
        char error[128] = "";
        testing::internal::CaptureStdout();
        const bool ok = SetupFromFen(pos, fen, error, sizeof error);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << error;
    }
};

// Three searches in a row below the threshold resign; a better score in between resets the streak.
TEST_F(ResultRules, ResignationNeedsAnUnbrokenStreak) {
    settings.resignEnabled = 1;
    struct Step {
        int score;
        bool resigns;
        const char* printed;
    };
    const Step resigning[] = {
        {-950, false, "[velmora] score is -950 | concede score is -900\n"},
        {-1200, false, "[velmora] score is -1200 | concede score is -900\n"},
        {-1000, true, "[velmora] score is -1000 | concede score is -900\nresign\n"},
    };
    for (const Step& s : resigning) {
        game.lastScore = static_cast<int16_t>(s.score);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ApplyResignRule(), s.resigns) << s.score;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), s.printed);
    }
    EXPECT_EQ(game.forceMode, 1);
    EXPECT_EQ(game.engineSide, Black);

    resignStreak = 0;
    const Step broken[] = {
        {-950, false, "[velmora] score is -950 | concede score is -900\n"},
        {-800, false, ""},
        {-950, false, "[velmora] score is -950 | concede score is -900\n"},
    };
    for (const Step& s : broken) {
        game.lastScore = static_cast<int16_t>(s.score);
        testing::internal::CaptureStdout();
        EXPECT_EQ(ApplyResignRule(), s.resigns) << s.score;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), s.printed);
    }
    EXPECT_EQ(resignStreak, 1);
}

// King and knight against king, in the endgame with the switch on: the claim ends the game.
TEST_F(ResultRules, InsufficientMaterialIsClaimed) {
    Setup("8/8/4k3/8/8/3NK3/8/8 w - - 0 1");
    ReviewMaterial();
    EXPECT_EQ(drawClaimPending, 0) << "the switch is off";
    settings.insufficientMaterialDraw = 1;
    ReviewMaterial();
    EXPECT_EQ(drawClaimPending, 0) << "not yet in the endgame";
    endgamePhase = 1;
    ReviewMaterial();
    EXPECT_EQ(drawClaimPending, 1);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ApplyDrawClaimRule());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Velmora] claiming draw (insufficiant material)\ngame is a draw\n1/2-1/2 {Insufficient material}\n");
    EXPECT_EQ(game.forceMode, 1);
}

// Two rooks (or the other drawish pairs) set the pending offer, which repeats until a milestone move.
TEST_F(ResultRules, DrawOffersRepeatUntilAMilestone) {
    struct Pair {
        const char* fen;
        int pending;
    };
    const Pair pairs[] = {
        {"4k3/8/8/8/8/8/8/R3K2r w - - 0 1", 1},   // rook against rook
        {"4k3/8/8/8/8/8/8/R3K2b w - - 0 1", 1},   // white rook and black bishop
        {"4k3/8/8/8/8/8/8/N3K2n w - - 0 1", 1},   // knight against knight
        {"4k3/8/8/8/8/8/8/B3K2b w - - 0 1", 0},   // bishops
        {"4k3/8/8/8/8/8/8/Q3K2q w - - 0 1", 0},   // queens
    };
    for (const Pair& p : pairs) {
        drawOfferPending = 0;
        Setup(p.fen);
        ReviewMaterial();
        EXPECT_EQ(drawOfferPending, p.pending) << p.fen;
    }

    settings.drawOfferEnabled = 1;
    drawOfferPending = 1;
    game.lastScore = 50;
    game.moveNumber = 41;
    testing::internal::CaptureStdout();
    ApplyDrawOfferRule();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\noffer draw\n");
    EXPECT_EQ(drawOfferPending, 1);
    game.moveNumber = 300;
    testing::internal::CaptureStdout();
    ApplyDrawOfferRule();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\noffer draw\n");
    EXPECT_EQ(drawOfferPending, 0) << "a milestone move does not carry the offer on";
    // Late in a long game a score of at most 0 offers by itself.
    game.moveNumber = 240;
    game.lastScore = 0;
    testing::internal::CaptureStdout();
    ApplyDrawOfferRule();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\noffer draw\n");
}

// The answer to "draw": accepted at -300 or with an offer pending, declined without the word "offer".
TEST_F(ResultRules, DrawAnswer) {
    game.lastScore = -300;
    testing::internal::CaptureStdout();
    AnswerDrawOffer();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\noffer draw\n");

    game.lastScore = -299;
    game.icsMode = 1;
    testing::internal::CaptureStdout();
    AnswerDrawOffer();
    const std::string declined = testing::internal::GetCapturedStdout();
    EXPECT_EQ(declined,
              "\ndraw declined!\nVelMora is still optimistic about it's chances\nto win!\n"
              "tellics say draw declined!\ntellics say still optimistic about my chances\n");
    EXPECT_EQ(declined.find("offer"), std::string::npos) << "a GUI reads offer and draw as an offer";
}

// A lone pawn doubles the pawn values once; the bishop bonus ends when the engine keeps one bishop.
TEST_F(ResultRules, MaterialReviewAdjustsValues) {
    Setup("4k3/8/8/8/8/8/4P3/2B1KB2 w - - 0 1");
    game.engineSide = White;
    ReviewMaterial();
    EXPECT_EQ(settings.middleValue[KindPawn], 160);
    EXPECT_EQ(settings.endValue[KindPawn], 160);
    EXPECT_EQ(captureAdjustment, 40);
    EXPECT_EQ(bishopBonusOn, 1);
    ReviewMaterial();
    EXPECT_EQ(settings.middleValue[KindPawn], 160) << "doubled once per process";
    Setup("4k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1");
    ReviewMaterial();
    EXPECT_EQ(bishopBonusOn, 0);
    EXPECT_EQ(materialValue[Bishop | White], 325);
}

}   // namespace
