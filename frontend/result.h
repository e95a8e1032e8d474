// The engine's own result decisions: material review, resignation, draw claims, offers and answers.
#pragma once

#include <cstdint>

extern int32_t resignStreak;
extern int drawOfferPending;
extern int drawClaimPending;
extern int lonePawnDoubled;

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
