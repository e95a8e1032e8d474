// Playing strength below the full: the levels, their ratings, and how a weakened search picks its move.
#pragma once

#include <cstdint>

#include "positionrecord.h"
#include "settings.h"

// A level in hundredths of a skill level: the finer scale that a rating maps to.
constexpr int32_t LevelScale = 100;
constexpr int32_t FullLevel = FullSkillLevel * LevelScale;

// How one search is weakened; active false: full strength.
struct Weakening {
    bool active;
    int lines;          // best lines searched, among which the move is picked
    uint32_t nodeCap;   // nodes after which the search stops
    int32_t margin;     // lines scoring this much below the best one still count (a pawn is 80)
    bool driveMate;     // the opponent has a bare king: a full-strength search that drives it to the edge
};

// The bonus, from the side to move's view, for driver's progress against the other side's bare king: that
// king near the edge and the kings close together, so that the search finds the mate within the fifty moves.
int MateDriveBonus(const Position& pos, int driver);

// The level, in hundredths (FullLevel: full strength), that the request asks for.
int32_t RequestedLevel(const StrengthRequest& request);
// The level, in hundredths, that plays at the given rating (clamped to the ratings offered).
int32_t LevelOfElo(int32_t elo);
// The weakening of a search of pos at level: none at full strength; at every level none but the mate drive when
// the opponent has a bare king.
Weakening WeakeningFor(const Position& pos, int32_t level);
// The line to play among count lines scored best first: line 0 when its score is a mate score, else the
// line whose score plus a random share of the margin is highest, among those within the margin of line 0.
// The draws come from the position's key and the seed, so a fixed seed repeats every choice.
int ChooseLine(const int* scores, int count, int32_t margin, HashKey key, uint32_t seed);
