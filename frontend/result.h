// The engine's own result decisions: material review, resignation, draw claims, offers and answers.
#pragma once

#include <cstdint>

#include "eval/evaltables.h"
#include "settings.h"

extern int32_t resignStreak;
extern int drawOfferPending;
extern int drawClaimPending;
extern int lonePawnDoubled;

// Every value the evaluation and the game rules change over a game: the evaluation, the configured values
// (the lone-pawn rule doubles the pawn's), and the resignation and draw state.
struct RuleState {
    EvalState eval;
    Settings settings;
    int32_t resignStreak;
    int drawOfferPending, drawClaimPending, lonePawnDoubled;
};

// Copies those values into state.
void SaveRuleState(RuleState* state);
// Puts back the values SaveRuleState copied.
void RestoreRuleState(const RuleState& state);
// Puts them back to their process-start values, before any configuration file is read.
void ResetRuleState();

// Reviews the material before a search.
void ReviewMaterial();
// Resignation rule; true when the engine resigned (the loop must return).
bool ApplyResignRule();
// Draw-claim rule; true when the engine claimed a draw (the loop must return).
bool ApplyDrawClaimRule();
// Draw-offer rule after the engine's move and score lines.
void ApplyDrawOfferRule();
// Answer to the opponent's "draw".
void AnswerDrawOffer();
