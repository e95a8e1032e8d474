// Attack, check and pin detection.
#include "board/attacks.h"

#include "board/bitboards.h"
#include "board/geometry.h"
#include "checks.h"

// Colour value (1 White, 0 Black) of a colour argument where anything but 1 means Black.
static inline int ColourOf(int colour) { return colour == 1 ? 1 : 0; }

bool IsAttacked(Position& pos, Square square, int colour) {
    ASSERT(square < SquareCount);
    const bool attacked = AttackedWith(pos, bitIndex[square], ColourOf(colour), Occupied(pos));
    ASSERT(attacked == IsAttackedByWalk(pos, square, colour));
    return attacked;
}

bool IsAttackedByWalk(Position& pos, Square square, int colour) {
    ASSERT(square < SquareCount);
    const int c = ColourOf(colour);
    // The tests only answer yes or no, so the single-lookup ones go first.
    // 1. Pawns: the squares from which a pawn of colour c would capture on square.
    const Piece pawn = static_cast<Piece>(c | Pawn);
    const Square p0 = pawnCaptureTable[c ^ 1][square][0];
    const Square p1 = pawnCaptureTable[c ^ 1][square][1];
    if (p0 && pos.board[p0] == pawn) return true;
    if (p1 && pos.board[p1] == pawn) return true;
    // 2. Knights.
    const Piece knight = static_cast<Piece>(c | Knight);
    const Square* targets = knightTargets[square];
    for (int i = 0; i < 8 && targets[i]; i++)
        if (pos.board[targets[i]] == knight) return true;
    // 3. Kings: the nearest square of every ray.
    const Piece king = static_cast<Piece>(c | King);
    for (int d = 0; d < 4; d++) {
        const Square b = bishopRays[square][d][0];
        const Square r = rookRays[square][d][0];
        if ((b && pos.board[b] == king) || (r && pos.board[r] == king)) return true;
    }
    // 4. Sliders: per direction index the diagonal, then the orthogonal ray.
    for (int d = 0; d < 4; d++) {
        Square s = FirstOccupied(pos, bishopRays[square][d]);
        if (s) {
            const Piece p = pos.board[s];
            if ((p & 1) == c && (p & DiagonalSlider)) return true;
        }
        s = FirstOccupied(pos, rookRays[square][d]);
        if (s) {
            const Piece p = pos.board[s];
            if ((p & 1) == c && (p & OrthogonalSlider)) return true;
        }
    }
    // 5. No attacker.
    return false;
}

int CountAttackers(Position& pos, Square square, int colour) {
    ASSERT(square < SquareCount);
    const int c = ColourOf(colour);
    int n = 0;
    for (int d = 0; d < 4; d++) {
        Square s = FirstOccupied(pos, bishopRays[square][d]);
        if (s && (pos.board[s] & 1) == c && (pos.board[s] & DiagonalSlider)) n++;
        s = FirstOccupied(pos, rookRays[square][d]);
        if (s && (pos.board[s] & 1) == c && (pos.board[s] & OrthogonalSlider)) n++;
        const Square b = bishopRays[square][d][0];
        const Square r = rookRays[square][d][0];
        if (b && pos.board[b] == (c | King)) n++;
        if (r && pos.board[r] == (c | King)) n++;
    }
    for (int i = 0; i < 8 && knightTargets[square][i]; i++)
        if (pos.board[knightTargets[square][i]] == (c | Knight)) n++;
    for (int j = 0; j < 2; j++) {
        const Square s = pawnCaptureTable[c ^ 1][square][j];
        if (s && pos.board[s] == (c | Pawn)) n++;
    }
    return n;
}

// Records one checker; only the first two fit the record, the rest are only counted.
static inline void AddChecker(Position& pos, int* n, Square square, int16_t direction) {
    if (*n < 2) {
        pos.checkers[*n].square = square;
        pos.checkers[*n].direction = direction;
    }
    (*n)++;
}

// Ray bits of a square difference (to - from + 128): bit 2d when the difference is a whole number of
// steps along bishop direction d (17, 15, -15, -17), bit 2d + 1 along rook direction d (16, -16, 1, -1).
// The 16-column mailbox makes every difference of two playable squares name at most one direction.
struct RayBitTable {
    uint8_t bits[256];
};
static constexpr RayBitTable MakeRayBits() {
    RayBitTable t{};
    const int diagonal[4] = {17, 15, -15, -17};
    const int orthogonal[4] = {RankStep, -RankStep, 1, -1};
    for (int d = 0; d < 4; d++) {
        for (int k = 1; k <= 7; k++) {
            t.bits[128 + k * diagonal[d]] = static_cast<uint8_t>(t.bits[128 + k * diagonal[d]] | (1 << (2 * d)));
            t.bits[128 + k * orthogonal[d]] =
                static_cast<uint8_t>(t.bits[128 + k * orthogonal[d]] | (1 << (2 * d + 1)));
        }
    }
    return t;
}
static constexpr RayBitTable rayBits = MakeRayBits();

void ForgetPins(Position& pos) { pos.pinnedCount = 0; }

// The step of each ray order bit (2d: bishop direction d, 2d + 1: rook direction d).
static const int16_t rayStepOfOrder[8] = {17, 16, 15, -16, -15, 1, -17, -1};

// Fills the checkers of one ray order each (diagonal before orthogonal per direction index, as the record
// lists them) and the pins, from the enemy sliders on the king's lines.
static void FindSliderChecksAndPins(Position& pos, Square k, int enemy, int* n) {
    const int ki = bitIndex[k];
    const Bitboard occ = Occupied(pos);
    const Bitboard own = pos.colourBits[enemy ^ 1];
    Bitboard snipers = (bishopLines[ki] & DiagonalSlidersOf(pos, enemy)) |
                       (rookLines[ki] & OrthogonalSlidersOf(pos, enemy));
    Square checkerOfOrder[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool anyChecker = false;
    for (; snipers; snipers = WithoutLowest(snipers)) {
        const int si = LowestBit(snipers);
        const Square s = bitSquare[si];
        const int order = __builtin_ctz(rayBits.bits[(s - k + 128) & 255]);
        const Bitboard between = betweenBits[ki][si] & occ;
        if (!between) {
            checkerOfOrder[order] = s;
            anyChecker = true;
        } else if (!MoreThanOne(between) && (between & own)) {
            const Square pinned = bitSquare[LowestBit(between)];
            pos.pinDirection[pinned] = rayStepOfOrder[order];
            pos.pinnedSquares[pos.pinnedCount++] = pinned;
        }
    }
    if (!anyChecker) return;
    for (int order = 0; order < 8; order++)
        if (checkerOfOrder[order]) AddChecker(pos, n, checkerOfOrder[order], rayStepOfOrder[order]);
}

void ComputeCheckAndPins(Position& pos) {
    const int side = pos.sideToMove;
    const int enemy = side ^ 1;
    const Square k = pos.kingSquare[side];
    // 1. Clear the checker directions and the pins of the last call, which leaves the side's pieces
    // (and every other square) without a pin.
    pos.checkers[0].direction = 0;
    pos.checkers[1].direction = 0;
    for (int i = 0; i < pos.pinnedCount; i++) pos.pinDirection[pos.pinnedSquares[i]] = 0;
    pos.pinnedCount = 0;
    // 2. Sliders: per direction index the diagonal, then the orthogonal ray from the king.
    int n = 0;
    FindSliderChecksAndPins(pos, k, enemy, &n);
    // 3. Knights, in the order of the knight's targets.
    const int ki = bitIndex[k];
    if (knightAttacks[ki] & PiecesOf(pos, KnightSlot, enemy)) {
        for (int i = 0; i < 8 && knightTargets[k][i]; i++)
            if (pos.board[knightTargets[k][i]] == (enemy | Knight)) AddChecker(pos, &n, knightTargets[k][i], 0);
    }
    // 4. Pawns: where a pawn of the side on k would capture, an enemy pawn attacks k.
    if (pawnAttacks[side][ki] & PiecesOf(pos, PawnSlot, enemy)) {
        for (int j = 0; j < 2; j++) {
            const Square s = pawnCaptureTable[side][k][j];
            if (s && pos.board[s] == (enemy | Pawn)) AddChecker(pos, &n, s, 0);
        }
    }
    // 5. The count includes checkers beyond the two recorded (only edited positions have them).
    pos.checkCount = static_cast<uint8_t>(n);
}

bool FirstPieceOnRay(Position& pos, int limit, const Square* ray, PieceEntry* out) {
    for (int i = 0; i < limit && ray[i]; i++) {
        const Piece p = pos.board[ray[i]];
        if (p) {
            if (p == OffBoard) return false;
            out->square = ray[i];
            out->piece = p;
            return true;
        }
    }
    return false;
}
