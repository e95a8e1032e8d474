// Shared basic types: squares, piece codes, colours, the move record and score constants.
#pragma once

#include <cstdint>

// A square of the 16-column mailbox: 16 * (rank + 1) + file, files and ranks 1..8 (a1 = 33, h8 = 152).
using Square = uint16_t;
// A piece code: bit 0 the colour (1 White), one bit per kind, 0x80 a border cell.
using Piece = uint8_t;

constexpr uint8_t Black = 0;
constexpr uint8_t White = 1;

constexpr Piece Pawn = 0x02;
constexpr Piece Knight = 0x04;
constexpr Piece Bishop = 0x08;
constexpr Piece Rook = 0x10;
constexpr Piece Queen = 0x20;
constexpr Piece King = 0x40;
constexpr Piece OffBoard = 0x80;
constexpr Piece DiagonalSlider = Bishop | Queen;   // code & 0x28
constexpr Piece OrthogonalSlider = Rook | Queen;   // code & 0x30

constexpr Square NoSquare = 0;     // also ends every square list
constexpr Square NoEpSquare = 1;   // no en-passant square
constexpr int BoardCells = 192;    // 12 rows of 16 cells
constexpr int SquareCount = 153;   // square-indexed tables: 0..152

// Square names used by the rules.
constexpr Square SqA1 = 33, SqB1 = 34, SqC1 = 35, SqD1 = 36, SqE1 = 37, SqF1 = 38, SqG1 = 39, SqH1 = 40;
constexpr Square SqA8 = 145, SqB8 = 146, SqC8 = 147, SqD8 = 148, SqE8 = 149, SqF8 = 150, SqG8 = 151, SqH8 = 152;

// The step from a square to the one a rank above it: the board's rows are 16 cells wide.
constexpr int RankStep = 16;

// Square from file and rank (both 1..8), and back.
constexpr Square MakeSquare(int file, int rank) { return static_cast<Square>(RankStep * (rank + 1) + file); }
constexpr int FileOf(Square s) { return s & (RankStep - 1); }
constexpr int RankOf(Square s) { return s / RankStep - 1; }

// Move flags.
constexpr uint8_t DoublePush = 0x01;
constexpr uint8_t ShortCastle = 0x02;
constexpr uint8_t LongCastle = 0x04;
constexpr uint8_t EnPassant = 0x08;
constexpr uint8_t Capture = 0x10;
constexpr uint8_t Promotion = 0x20;

// One move: from and to squares, the captured piece code, the promotion code (with colour), flags.
struct Move {
    Square from;
    Square to;
    Piece captured;
    Piece promotion;
    uint8_t flags;
};
static_assert(sizeof(Move) == 8, "Move must stay an 8-byte record");

// True when two moves agree in every field.
inline bool MoveEquals(const Move& a, const Move& b) {
    return a.from == b.from && a.to == b.to && a.captured == b.captured && a.promotion == b.promotion &&
           a.flags == b.flags;
}

// A 64-bit position key kept as two 32-bit halves.
struct HashKey {
    uint32_t low;
    uint32_t high;
};
static_assert(sizeof(HashKey) == 8, "HashKey must stay two 32-bit words");

// XORs one key into another.
inline void XorKey(HashKey* k, const HashKey& add) {
    k->low ^= add.low;
    k->high ^= add.high;
}

// True when two keys agree in both halves.
inline bool KeyEquals(const HashKey& a, const HashKey& b) { return a.low == b.low && a.high == b.high; }

// Scores: signed 16-bit, from the side to move's view.
using Score = int16_t;
constexpr int ScoreInfinite = 16000;             // window bound; -16000 also marks an aborted search
constexpr int MateValue = 10000;                 // 10000 - d: mate given d plies below the search's start
constexpr int MateThreshold = 9899;              // magnitudes above this are mate scores
constexpr int MateAtOnceScore = MateValue - 1;   // the side to move mates with its next move

// Moves to the mate that a mate score announces: positive when the side to move mates, negative when it is
// mated; for scores above MateThreshold in magnitude.
constexpr int MateDistanceMoves(int score) {
    return score > 0 ? (MateValue - score + 1) / 2 : -((MateValue + score) / 2);
}

// Move lists: the largest legal position has 218 moves; working arrays leave room for more.
constexpr int MaxMoves = 256;
