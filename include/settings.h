// Values the configuration file sets, with their built-in defaults.
#pragma once

#include <cstdint>

// Piece kinds in the order of the value settings.
enum PieceKindIndex { KindPawn = 0, KindKnight, KindBishop, KindRook, KindQueen, KindKing, KindCount };

// Skill levels: 0 is the weakest, 20 full strength.
constexpr int32_t MinSkillLevel = 0;
constexpr int32_t FullSkillLevel = 20;
// The ratings a limited strength takes; the highest is full strength's.
constexpr int32_t MinLimitedElo = 800;
constexpr int32_t MaxLimitedElo = 1750;

// The playing strength asked for: a skill level, or a rating when limitStrength is set (which then wins).
struct StrengthRequest {
    int32_t skillLevel = FullSkillLevel;
    int limitStrength = 0;
    int32_t elo = MaxLimitedElo;
};

// Keep methods of the transposition table, by code.
enum KeepMethod { KeepNew = 0, KeepOld = 1, KeepDeep = 2, KeepBig1 = 3, KeepBigAll = 4 };

struct Settings {
    int bookThinker = 0;
    int resignEnabled = 0;
    int32_t resignThreshold = 900;
    int32_t resignCount = 3;
    int32_t lastUseResign = 0;         // last use_resign value read, kept across reads
    int timeAdjustGivenThisRead = 0;   // this read of the file gave a non-zero time_adjust
    int32_t timeAdjustFromFile = 0;
    int32_t middleValue[KindCount] = {80, 325, 325, 500, 975, 3200};
    int32_t endValue[KindCount] = {80, 325, 325, 500, 975, 3200};
    int32_t castlingIncentive = 80;
    int drawOfferEnabled = 0;
    int insufficientMaterialDraw = 0;
    int32_t useNew = 1;
    int32_t useBig1 = 0;
    int32_t useBigAll = 0;
    int32_t useDeep = 0;
    int32_t useOld = 0;
    int32_t showHashStats = 0;
    int threadsFromFile = 0;    // the file's "threads" key set the thread count, which "cores" then leaves
    StrengthRequest strength;   // skill_level and strength_elo, or the dialog's values over them
};

extern Settings settings;   // owned by frontend/config.cpp
