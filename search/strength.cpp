// Playing strength below the full: levels, their mapping to ratings, and the weakened root's choice.
#include "search/strength.h"

#include <cmath>

#include "types.h"

// The ratings of the levels, on the scale of Stockfish 15.1's UCI_Elo, fitted to matches at 10 s + 0.1 s
// (README, strength levels): level in hundredths, rating; both rise.
struct LevelRating {
    int32_t level;
    int32_t elo;
};
static const LevelRating levelRatings[] = {
    {0, 650}, {650, 725}, {815, 965}, {890, 1073}, {1000, 1190}, {1900, 1660}, {FullLevel, MaxLimitedElo},
};
static const int LevelRatingCount = static_cast<int>(sizeof levelRatings / sizeof levelRatings[0]);

// The node cap: NodeCapAtZero at level 0, doubling every LevelsPerDoubling hundredths.
static constexpr double NodeCapAtZero = 128.0;
static constexpr double LevelsPerDoubling = 2000.0 / 11.0;
// The margin at level 0, falling evenly to 0 at full strength; below the three pawns that make a blunder.
static constexpr int32_t MarginAtZero = 160;
// Lines searched: more at the lower levels, where the margin lets more of them count.
static constexpr int32_t ThreeLinesFrom = 1000;
static constexpr int32_t TwoLinesFrom = 1500;

// Mate drive weights: per step of the bare king from the centre, and per step the kings come closer.
static constexpr int EdgeWeight = 10;
static constexpr int ApproachWeight = 4;
static constexpr int FarthestKings = 14;

int32_t RequestedLevel(const StrengthRequest& request) {
    if (request.limitStrength) return LevelOfElo(request.elo);
    const int32_t skill = request.skillLevel < MinSkillLevel ? MinSkillLevel : request.skillLevel;
    return skill >= FullSkillLevel ? FullLevel : skill * LevelScale;
}

int32_t LevelOfElo(int32_t elo) {
    if (elo <= levelRatings[0].elo) return levelRatings[0].level;
    for (int i = 1; i < LevelRatingCount; i++) {
        const LevelRating& a = levelRatings[i - 1];
        const LevelRating& b = levelRatings[i];
        if (elo > b.elo) continue;
        return a.level + (b.level - a.level) * (elo - a.elo) / (b.elo - a.elo);
    }
    return FullLevel;
}

// True when the side not to move has nothing but its king.
static bool OpponentHasBareKing(const Position& pos) { return pos.pieceCount[pos.sideToMove ^ 1] == 1; }

// True when the side to move has a rook or a queen.
static bool MoverHasRookOrQueen(const Position& pos) {
    const uint8_t side = pos.sideToMove;
    for (int i = 0; i < pos.pieceCount[side]; i++) {
        if ((pos.pieceList[side][i].piece & OrthogonalSlider) != 0) return true;
    }
    return false;
}

Weakening WeakeningFor(const Position& pos, int32_t level) {
    Weakening weak = {false, 1, 0, 0, false};
    // Against a bare king every level searches at full strength with the drive, so that it mates in time; full
    // strength itself takes the drive only with a rook or queen to mate with (other endings search as ever).
    if (OpponentHasBareKing(pos) && (level < FullLevel || MoverHasRookOrQueen(pos))) {
        weak.driveMate = true;
        return weak;
    }
    if (level >= FullLevel) return weak;
    weak.active = true;
    weak.lines = level < ThreeLinesFrom ? 4 : (level < TwoLinesFrom ? 3 : 2);
    weak.nodeCap = static_cast<uint32_t>(NodeCapAtZero * std::exp2(level / LevelsPerDoubling));
    weak.margin = MarginAtZero * (FullLevel - level) / FullLevel;
    return weak;
}

// Steps of a file or rank (1 to 8) from the four central ones.
static int FromCentre(int line) { return line <= 4 ? 4 - line : line - 5; }

int MateDriveBonus(const Position& pos, int driver) {
    const Square weak = pos.kingSquare[driver ^ 1];
    const Square strong = pos.kingSquare[driver];
    const int fileGap = FileOf(weak) > FileOf(strong) ? FileOf(weak) - FileOf(strong) : FileOf(strong) - FileOf(weak);
    const int rankGap = RankOf(weak) > RankOf(strong) ? RankOf(weak) - RankOf(strong) : RankOf(strong) - RankOf(weak);
    const int bonus = EdgeWeight * (FromCentre(FileOf(weak)) + FromCentre(RankOf(weak))) +
                      ApproachWeight * (FarthestKings - fileGap - rankGap);
    return pos.sideToMove == driver ? bonus : -bonus;
}

// A well-mixed 64-bit value of x (the finaliser of splitmix64).
static uint64_t Mix(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

int ChooseLine(const int* scores, int count, int32_t margin, HashKey key, uint32_t seed) {
    if (count <= 1 || margin <= 0 || scores[0] > MateThreshold || scores[0] < -MateThreshold) return 0;
    const uint64_t base = Mix((static_cast<uint64_t>(key.high) << 32 | key.low) ^ Mix(seed));
    int chosen = 0;
    int64_t bestValue = INT64_MIN;
    for (int i = 0; i < count; i++) {
        if (scores[i] < scores[0] - margin) continue;
        const int64_t share = static_cast<int64_t>(Mix(base + static_cast<uint64_t>(i)) % (margin + 1));
        const int64_t value = scores[i] + share;
        if (value > bestValue) {
            bestValue = value;
            chosen = i;
        }
    }
    return chosen;
}
