// The position record: board, piece lists, side to move, check and pin state and the per-ply stacks.
#pragma once

#include "types.h"

// Longest game the engine keeps: longer than any game the rules allow to be played.
constexpr int MaxGamePlies = 18000;
// Plies above the game that a search may use (depth limit, check extensions and captures).
constexpr int SearchPlies = 1000;
constexpr int PlyStackSize = MaxGamePlies + SearchPlies;

struct PieceEntry {
    Square square;
    Piece piece;
};

struct Checker {
    Square square;
    int16_t direction;   // step from the king toward a checking slider; 0 for knight or pawn
};

struct Position {
    Piece board[BoardCells];
    PieceEntry pieceList[2][16];
    uint8_t pieceCount[2];
    uint8_t pieceIndex[SquareCount];
    Square kingSquare[2];
    uint8_t sideToMove;
    uint16_t ply;
    int32_t firstMoveNumber;   // full-move number of the position at ply 0: 1, or the set-up FEN's
    Square lastToSquare;
    uint16_t moveTextCount;
    int32_t material[2];
    int16_t psqSum[2];
    uint8_t checkCount;
    Checker checkers[2];
    int16_t pinDirection[SquareCount];
    Square pinnedSquares[8];   // squares the last ComputeCheckAndPins gave a pin direction: the only ones holding one
    uint8_t pinnedCount;
    uint64_t colourBits[2];   // occupancy per colour, bit 8 * (rank - 1) + file - 1 (board/bitboards.h)
    uint64_t kindBits[7];     // occupancy per kind, both colours: pawn .. king, then codes of no kind
    HashKey hashKeyHistory[PlyStackSize];
    uint8_t castlingRights[PlyStackSize];
    Square epSquare[PlyStackSize];
    uint16_t irreversiblePly[PlyStackSize];
    Move playedMoves[PlyStackSize];
    // What the display text of the move of each ply is rendered from when read (board/moveformat.h): the
    // mover's code, the side to move, the engine's colour and force mode as they were when it was played.
    uint16_t moveTextInputs[PlyStackSize];
};
