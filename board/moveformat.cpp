// Move texts: the seven-character display form, rendered from the position before the move or from the
// inputs kept when it was played, and the UCI form.
#include "board/moveformat.h"

#include <cstring>

#include "board/geometry.h"
#include "board/position.h"
#include "checks.h"

// Lower-case letter of a promotion piece, so that a reader can tell an underpromotion from a queen.
static char PromotionLetter(Piece promotion) {
    if (promotion & Queen) return 'q';
    if (promotion & Rook) return 'r';
    if (promotion & Bishop) return 'b';
    if (promotion & Knight) return 'n';
    return ' ';
}

// Renders move m from its text inputs (MoveTextInputs).
static void RenderMove(const Move& m, uint16_t inputs, char out[8]) {
    const Piece piece = static_cast<Piece>(inputs & 0xff);
    const int side = inputs >> TextSideShift & 1;
    const int engineSide = inputs >> TextEngineSideShift & 1;
    // 1. Castling: the engine's own castling in zeros, the other side's as the king's move.
    const bool own = engineSide == side;
    if (m.flags & ShortCastle) {
        std::memcpy(out, own ? "  0-0  " : (engineSide == Black ? " e1-g1 " : " e8-g8 "), 8);
        return;
    }
    if (m.flags & LongCastle) {
        std::memcpy(out, own ? " 0-0-0 " : (engineSide == Black ? " e1-c1 " : " e8-c8 "), 8);
        return;
    }
    // 2. Piece column, the two squares with their separator, the promotion column. Ranks are single digits.
    const char mark = (own && !(inputs & TextForceMode)) ? 'x' : '-';
    out[0] = (piece & Pawn) ? ' ' : pieceChar[piece | 1];
    out[1] = static_cast<char>(0x60 + (m.from & 15));
    out[2] = static_cast<char>('0' + RankOf(m.from));
    out[3] = m.captured ? mark : '-';
    out[4] = static_cast<char>(0x60 + (m.to & 15));
    out[5] = static_cast<char>('0' + RankOf(m.to));
    out[6] = (m.flags & Promotion) ? PromotionLetter(m.promotion) : ' ';
    out[7] = '\0';
}

void FormatMove(Position& pos, const Move& m, char out[8]) {
    RenderMove(m, MoveTextInputs(pos.board[m.from], pos.sideToMove), out);
}

void PlayedMoveText(const Position& pos, int p, char out[8]) {
    ASSERT(p >= 0 && p < pos.moveTextCount);
    RenderMove(pos.playedMoves[p], pos.moveTextInputs[p], out);
}

void FormatUciMove(const Move& m, char out[6]) {
    out[0] = static_cast<char>('a' + FileOf(m.from) - 1);
    out[1] = static_cast<char>('0' + RankOf(m.from));
    out[2] = static_cast<char>('a' + FileOf(m.to) - 1);
    out[3] = static_cast<char>('0' + RankOf(m.to));
    out[4] = 0;
    if (m.flags & Promotion) {
        const Piece kind = static_cast<Piece>(m.promotion & ~1);
        out[4] = kind == Knight ? 'n' : kind == Bishop ? 'b' : kind == Rook ? 'r' : 'q';
        out[5] = 0;
    }
}
