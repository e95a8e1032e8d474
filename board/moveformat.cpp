// Move texts: the seven-character display form, rendered before the move is played, and the UCI form.
#include "board/moveformat.h"

#include <cstring>

#include "board/geometry.h"
#include "board/position.h"
#include "gamecontrol.h"

// Lower-case letter of a promotion piece, so that a reader can tell an underpromotion from a queen.
static char PromotionLetter(Piece promotion) {
    if (promotion & Queen) return 'q';
    if (promotion & Rook) return 'r';
    if (promotion & Bishop) return 'b';
    if (promotion & Knight) return 'n';
    return ' ';
}

void FormatMove(Position& pos, const Move& m, char out[8]) {
    // 1. Castling: the engine's own castling in zeros, the other side's as the king's move.
    const bool own = game.engineSide == pos.sideToMove;
    if (m.flags & ShortCastle) {
        std::memcpy(out, own ? "  0-0  " : (game.engineSide == Black ? " e1-g1 " : " e8-g8 "), 8);
        return;
    }
    if (m.flags & LongCastle) {
        std::memcpy(out, own ? " 0-0-0 " : (game.engineSide == Black ? " e1-c1 " : " e8-c8 "), 8);
        return;
    }
    // 2. Piece column, the two squares with their separator, the promotion column. Ranks are single digits.
    const char mark = (own && !game.forceMode) ? 'x' : '-';
    const Piece piece = pos.board[m.from];
    out[0] = (piece & Pawn) ? ' ' : pieceChar[piece | 1];
    out[1] = static_cast<char>(0x60 + (m.from & 15));
    out[2] = static_cast<char>('0' + RankOf(m.from));
    out[3] = m.captured ? mark : '-';
    out[4] = static_cast<char>(0x60 + (m.to & 15));
    out[5] = static_cast<char>('0' + RankOf(m.to));
    out[6] = (m.flags & Promotion) ? PromotionLetter(m.promotion) : ' ';
    out[7] = '\0';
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
