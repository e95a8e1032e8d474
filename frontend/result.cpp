// The engine's own result decisions: material review, resignation, draw claims, offers and answers.
#include "frontend/result.h"

#include <cstdio>

#include "eval/evaltables.h"
#include "frontend/config.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/think.h"

int32_t resignStreak = 0;
int drawOfferPending = 0;
int drawClaimPending = 0;
int lonePawnDoubled = 0;

void SaveRuleState(RuleState* state) {
    SaveEvalState(&state->eval);
    state->settings = settings;
    state->resignStreak = resignStreak;
    state->drawOfferPending = drawOfferPending;
    state->drawClaimPending = drawClaimPending;
    state->lonePawnDoubled = lonePawnDoubled;
}

void RestoreRuleState(const RuleState& state) {
    RestoreEvalState(state.eval);
    settings = state.settings;
    resignStreak = state.resignStreak;
    drawOfferPending = state.drawOfferPending;
    drawClaimPending = state.drawClaimPending;
    lonePawnDoubled = state.lonePawnDoubled;
}

void ResetRuleState() {
    ResetEvalState();
    settings = Settings{};
    resignStreak = 0;
    drawOfferPending = 0;
    drawClaimPending = 0;
    lonePawnDoubled = 0;
}

// Pieces of one colour on the board, kings excepted, by kind.
struct MaterialCount {
    int pawns, knights, bishops, rooks, queens;
};

// Counts the pieces of both colours on the 64 playing squares.
static void CountMaterial(MaterialCount count[2]) {
    count[Black] = MaterialCount{0, 0, 0, 0, 0};
    count[White] = MaterialCount{0, 0, 0, 0, 0};
    for (int rank = 1; rank <= 8; rank++) {
        for (int file = 1; file <= 8; file++) {
            Piece code = pos.board[MakeSquare(file, rank)];
            MaterialCount& c = count[code & 1];
            if (code & Pawn) c.pawns++;
            else if (code & Knight) c.knights++;
            else if (code & Bishop) c.bishops++;
            else if (code & Rook) c.rooks++;
            else if (code & Queen) c.queens++;
        }
    }
}

// Reviews the material before a search: lone-pawn values, bishop bonus, capture adjustment, draw triggers.
void ReviewMaterial() {
    // 1. Count the pieces by kind and colour, kings excepted.
    MaterialCount count[2];
    CountMaterial(count);
    const MaterialCount& w = count[White];
    const MaterialCount& b = count[Black];
    int pawns = w.pawns + b.pawns;
    int knights = w.knights + b.knights;
    int bishops = w.bishops + b.bishops;
    int rooks = w.rooks + b.rooks;
    int queens = w.queens + b.queens;
    int total = pawns + knights + bishops + rooks + queens;

    // 2. A lone pawn on the board doubles both pawn values, once per process.
    if (!lonePawnDoubled && pawns == 1) {
        settings.middleValue[KindPawn] *= 2;
        settings.endValue[KindPawn] *= 2;
        lonePawnDoubled = 1;
    }

    // 3. The bishop bonus ends once the engine's colour has fewer than two bishops.
    if (bishopBonusOn && count[game.engineSide].bishops < 2) bishopBonusOn = 0;

    // 4. Captures now cost the victim's side a little more.
    captureAdjustment = 40;

    // 5. Draw claim by insufficient material, in the endgame only.
    bool checkOffer = (total == 2);
    if (settings.insufficientMaterialDraw && endgamePhase) {
        if (total == 0) drawClaimPending = 1;
        if (total == 1 && (knights == 1 || bishops == 1)) drawClaimPending = 1;
    }

    // 6. Draw-offer trigger with two pieces left.
    if (checkOffer) {
        // Quirk: white rooks and black bishops are counted together: a white rook against a black bishop offers a
        // draw, a black rook against a white bishop does not.
        if (rooks == 2 || w.rooks + b.bishops == 2 || knights == 2) drawOfferPending = 1;
    }

    // 7. Rebuild the values and tables.
    InitMaterialValues();
    ScaleEvalTables();
}

// Resignation rule; true when the engine resigned.
bool ApplyResignRule() {
    if (!settings.resignEnabled) return false;
    // 1. A bearable score, or a streak already complete, resets the streak.
    if (game.lastScore >= -settings.resignThreshold || resignStreak >= settings.resignCount) {
        resignStreak = 0;
        return false;
    }
    // 2. Report the hopeless score and count it.
    std::printf("[velmora] score is %d | concede score is -%d\n", game.lastScore, settings.resignThreshold);
    if (game.icsMode)
        std::printf("tellics whisper [velmora] score is %d | concede score is -%d\n", game.lastScore,
                    settings.resignThreshold);
    resignStreak++;
    // 3. A complete streak resigns and ends the game.
    if (resignStreak != settings.resignCount) return false;
    std::printf("resign\n");
    if (game.icsMode) std::printf("tellics say I resign\n");
    game.engineSide = Black;
    game.forceMode = 1;
    return true;
}

// Draw-claim rule; true when the engine claimed a draw.
bool ApplyDrawClaimRule() {
    if (!drawClaimPending) return false;
    std::printf("[Velmora] claiming draw (insufficiant material)\n");
    std::printf("game is a draw\n");
    PrintResultLine(GameOutcome::InsufficientMaterial);
    game.engineSide = Black;
    game.forceMode = 1;
    return true;
}

// Prints a draw offer (and its relay line).
static void OfferDraw() {
    std::printf("\noffer draw\n");
    if (game.icsMode) std::printf("tellics say offer draw\n");
}

// Draw-offer rule after the engine's move and score lines.
void ApplyDrawOfferRule() {
    if (!settings.drawOfferEnabled) return;
    // 1. Offer late in long games when not ahead, or when the review asked for it.
    bool offer = (game.moveNumber >= 240 && game.lastScore <= 0) || drawOfferPending;
    // 2. The offer.
    if (offer) OfferDraw();
    // 3. Repeat it after every engine move, except past the milestone move numbers.
    int n = game.moveNumber;
    bool milestone = (n == 300 || n == 320 || n == 340 || n == 360 || n == 380);
    drawOfferPending = (offer && !milestone) ? 1 : 0;
}

// Answer to the opponent's "draw": accept by offering back, or decline.
void AnswerDrawOffer() {
    if (drawOfferPending || game.lastScore <= -300) {
        OfferDraw();
        return;
    }
    // The decline never holds both "offer" and "draw": a GUI reads such a line as an offer, which would
    // agree the draw.
    std::printf("\ndraw declined!\n");
    std::printf("VelMora is still optimistic about it's chances\n");
    std::printf("to win!\n");
    if (game.icsMode) {
        std::printf("tellics say draw declined!\n");
        std::printf("tellics say still optimistic about my chances\n");
    }
}
