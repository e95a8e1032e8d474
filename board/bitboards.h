// Bitboards kept beside the mailbox: the 0..63 square index, piece-set updates and the attack sets of
// every piece kind (sliders by magic multiplication, or PEXT where the build's processor has it).
#pragma once

#include "positionrecord.h"

#if defined(__BMI2__) && defined(VELMORA_PEXT)
#include <immintrin.h>
#endif

using Bitboard = uint64_t;

// The index tables, computed at compile time: the bit index of a playable square, rank-major (a1 = 0,
// h1 = 7, a8 = 56; border cells 0), the square of each index, and the slot in kindBits of a piece code by
// its lowest kind bit (pawn 0 .. king 5; 6 for a code with no kind bit). The index is not squareTo64 (the
// table's file-major move code): rank-major, a pawn's step is a shift by 8.
struct BitIndexTables {
    uint8_t index[SquareCount];
    Square square[64];
    uint8_t slot[256];
};
constexpr BitIndexTables MakeBitIndexTables() {
    BitIndexTables t{};
    for (int rank = 1; rank <= 8; rank++) {
        for (int file = 1; file <= 8; file++) {
            const int i = (rank - 1) * 8 + (file - 1);
            t.index[MakeSquare(file, rank)] = static_cast<uint8_t>(i);
            t.square[i] = MakeSquare(file, rank);
        }
    }
    for (int code = 0; code < 256; code++) {
        int slot = 6;
        for (int k = 5; k >= 0; k--)
            if (code & (Pawn << k)) slot = k;
        t.slot[code] = static_cast<uint8_t>(slot);
    }
    return t;
}
inline constexpr BitIndexTables bitTables = MakeBitIndexTables();
inline constexpr const uint8_t (&bitIndex)[SquareCount] = bitTables.index;
inline constexpr const Square (&bitSquare)[64] = bitTables.square;
inline constexpr const uint8_t (&kindSlot)[256] = bitTables.slot;
constexpr int PawnSlot = 0, KnightSlot = 1, BishopSlot = 2, RookSlot = 3, QueenSlot = 4, KingSlot = 5;
constexpr int KindSlots = 7;

extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard pawnAttacks[2][64];    // squares a pawn of the colour on the square captures onto
extern Bitboard betweenBits[64][64];   // squares strictly between two squares on a line, else none
extern Bitboard lineBits[64][64];      // the whole line through two squares on a line, else none
// The squares from a square to the edge along one direction, by order: 2d for bishop direction d (17, 15,
// -15, -17 on the 16-wide board), 2d + 1 for rook direction d (16, -16, 1, -1).
extern Bitboard directionRays[64][8];
// The squares a bishop and a rook attack from a square on the empty board.
extern Bitboard bishopLines[64];
extern Bitboard rookLines[64];

// One square's slider table: the relevant occupancy, its multiplier, the attack sets and the index shift.
struct SliderMagic {
    Bitboard mask;
    Bitboard magic;
    const Bitboard* attacks;
    unsigned shift;
};
extern SliderMagic bishopMagics[64];
extern SliderMagic rookMagics[64];

// The bit of a playable square.
inline Bitboard SquareBit(Square s) { return Bitboard(1) << bitIndex[s]; }

// Number of set bits; the portable build counts without the popcount instruction.
inline int PopCount(Bitboard b) {
#if defined(__POPCNT__)
    return __builtin_popcountll(b);
#else
    b = b - ((b >> 1) & 0x5555555555555555ull);
    b = (b & 0x3333333333333333ull) + ((b >> 2) & 0x3333333333333333ull);
    b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0full;
    return static_cast<int>((b * 0x0101010101010101ull) >> 56);
#endif
}

// Index of the lowest set bit of a non-empty set, and the set without it.
inline int LowestBit(Bitboard b) { return __builtin_ctzll(b); }
inline Bitboard WithoutLowest(Bitboard b) { return b & (b - 1); }
// Index of the highest set bit of a non-empty set.
inline int HighestBit(Bitboard b) { return 63 - __builtin_clzll(b); }
// True when a non-empty set holds more than one square.
inline bool MoreThanOne(Bitboard b) { return (b & (b - 1)) != 0; }

// Slider attack sets from bit index i over the occupancy occ.
inline Bitboard SliderAttacks(const SliderMagic& m, Bitboard occ) {
#if defined(__BMI2__) && defined(VELMORA_PEXT)
    return m.attacks[_pext_u64(occ, m.mask)];
#else
    return m.attacks[((occ & m.mask) * m.magic) >> m.shift];
#endif
}
inline Bitboard BishopAttacks(int i, Bitboard occ) { return SliderAttacks(bishopMagics[i], occ); }
inline Bitboard RookAttacks(int i, Bitboard occ) { return SliderAttacks(rookMagics[i], occ); }

// Occupancy of both colours.
inline Bitboard Occupied(const Position& pos) { return pos.colourBits[0] | pos.colourBits[1]; }
// Pieces of one kind slot and colour.
inline Bitboard PiecesOf(const Position& pos, int slot, int colour) {
    return pos.kindBits[slot] & pos.colourBits[colour];
}
// Bishops and queens, rooks and queens, of a colour.
inline Bitboard DiagonalSlidersOf(const Position& pos, int colour) {
    return (pos.kindBits[BishopSlot] | pos.kindBits[QueenSlot]) & pos.colourBits[colour];
}
inline Bitboard OrthogonalSlidersOf(const Position& pos, int colour) {
    return (pos.kindBits[RookSlot] | pos.kindBits[QueenSlot]) & pos.colourBits[colour];
}

// Adds or removes the piece code on a playable square in the sets (the board cell is the caller's).
inline void TogglePieceBits(Position& pos, Piece code, Square s) {
    const Bitboard b = SquareBit(s);
    pos.colourBits[code & 1] ^= b;
    pos.kindBits[kindSlot[code]] ^= b;
}
// Moves the piece code from one playable square to another in the sets.
inline void MovePieceBits(Position& pos, Piece code, Square from, Square to) {
    const Bitboard b = SquareBit(from) | SquareBit(to);
    pos.colourBits[code & 1] ^= b;
    pos.kindBits[kindSlot[code]] ^= b;
}

// True when a piece of colour c (0 or 1) attacks bit index i with the board occupied as occ.
inline bool AttackedWith(const Position& pos, int i, int c, Bitboard occ) {
    const Bitboard them = pos.colourBits[c];
    if (pawnAttacks[c ^ 1][i] & pos.kindBits[PawnSlot] & them) return true;
    if (knightAttacks[i] & pos.kindBits[KnightSlot] & them) return true;
    if (kingAttacks[i] & pos.kindBits[KingSlot] & them) return true;
    if (BishopAttacks(i, occ) & DiagonalSlidersOf(pos, c)) return true;
    return (RookAttacks(i, occ) & OrthogonalSlidersOf(pos, c)) != 0;
}

// Sets every bitboard of the position from its board cells.
void ComputeBitboards(Position& pos);
// True when the bitboards hold exactly the pieces on the board.
bool BitboardsAgree(const Position& pos);
