// Result handling.
#include "frontend/result.h"

int32_t resignStreak = 0;
int drawOfferPending = 0;
int drawClaimPending = 0;
int lonePawnDoubled = 0;

void ReviewMaterial() {}
bool ApplyResignRule() { return false; }
bool ApplyDrawClaimRule() { return false; }
void ApplyDrawOfferRule() {}
void AnswerDrawOffer() {}
