// Move texts: the seven-character display form, and the UCI form.
#pragma once

#include "board/position.h"
#include "gamecontrol.h"

// Fields of the inputs of a display text: the mover's code in the low byte, then the side to move, the
// engine's colour and force mode.
constexpr int TextSideShift = 8;
constexpr int TextEngineSideShift = 9;
constexpr uint16_t TextForceMode = 1u << 10;

// The inputs that the display text of a move of mover (side to move: side) is rendered from, now.
inline uint16_t MoveTextInputs(Piece mover, uint8_t side) {
    return static_cast<uint16_t>(mover | (side & 1) << TextSideShift | (game.engineSide & 1) << TextEngineSideShift |
                                 (game.forceMode ? TextForceMode : 0));
}

// Renders the move (before it is played) into out, seven characters and a terminating zero. A capture is
// marked 'x' when the engine moves outside force mode, '-' otherwise.
void FormatMove(Position& pos, const Move& m, char out[8]);
// The display text of the move played at ply p (below moveTextCount), as FormatMove gave it when it was
// played.
void PlayedMoveText(const Position& pos, int p, char out[8]);
// Writes the move as UCI text ("e2e4", "e7e8q", castling as the king's move "e1g1") into out.
void FormatUciMove(const Move& m, char out[6]);
