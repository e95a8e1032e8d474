// Legality: the legal-move tests of the side to move, the king's steps and castling shared with the
// generator, the en-passant exposure test, and the legality of a set-up position.
#include "board/legality.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/geometry.h"
#include "checks.h"
#include "coreoutput.h"

bool ShortCastleAllowed(Position& pos) {
    const int side = pos.sideToMove;
    const Square e = side == White ? SqE1 : SqE8;
    if (!(pos.castlingRights[pos.ply] & (side == White ? 1 : 4))) return false;
    const Square f = e + 1, g = e + 2;
    if (pos.board[f] || pos.board[g]) return false;
    const Bitboard occ = Occupied(pos);
    return !AttackedWith(pos, bitIndex[f], side ^ 1, occ) && !AttackedWith(pos, bitIndex[g], side ^ 1, occ);
}

bool LongCastleAllowed(Position& pos) {
    const int side = pos.sideToMove;
    const Square e = side == White ? SqE1 : SqE8;
    if (!(pos.castlingRights[pos.ply] & (side == White ? 2 : 8))) return false;
    const Square d = e - 1, c = e - 2, b = e - 3;
    // b1 (b8) is only crossed by the rook: it must be empty, it may be attacked.
    if (pos.board[d] || pos.board[c] || pos.board[b]) return false;
    const Bitboard occ = Occupied(pos);
    return !AttackedWith(pos, bitIndex[d], side ^ 1, occ) && !AttackedWith(pos, bitIndex[c], side ^ 1, occ);
}

bool KingHasLegalMove(Position& pos, Square square) {
    ASSERT(square < SquareCount);
    const int side = pos.sideToMove;
    // 1. The occupancy without the king, so that sliders attack through its square: a step along a
    // checking line, toward the checker or away from it, then lands on an attacked square.
    const Bitboard occ = Occupied(pos) ^ SquareBit(pos.kingSquare[side]);
    // 2-3. The neighbours without an own piece, the first one no enemy piece attacks.
    for (Bitboard t = kingAttacks[bitIndex[square]] & ~pos.colourBits[side]; t; t = WithoutLowest(t))
        if (!AttackedWith(pos, LowestBit(t), side ^ 1, occ)) return true;
    // 4-6. Castling, only out of check, taken on the rights alone.
    return pos.checkCount == 0 && (ShortCastleAllowed(pos) || LongCastleAllowed(pos));
}

bool EnPassantExposesKing(Position& pos, Square s, Square v) {
    const int side = pos.sideToMove;
    const Square k = pos.kingSquare[side];
    const int ki = bitIndex[k];
    // 1. King on the capturing pawn's rank: both pawns leave it; look for an enemy rook or queen either side.
    if (RankOf(k) == RankOf(s)) {
        const Bitboard occ = Occupied(pos) ^ SquareBit(s) ^ SquareBit(v);
        const Bitboard rank = Bitboard(0xff) << (ki & ~7);
        return (RookAttacks(ki, occ) & rank & OrthogonalSlidersOf(pos, side ^ 1)) != 0;
    }
    // 2. King on a diagonal through the captured pawn: removing it may open that diagonal. In play this
    // cannot happen (the pawn's double step would have blocked a check); a set-up position can hold it.
    const int df = FileOf(v) - FileOf(k);
    const int dr = RankOf(v) - RankOf(k);
    if (df != dr && df != -dr) return false;
    // Only the ray from the king through v counts: the slider found must have v between it and the king.
    const Bitboard vBit = SquareBit(v);
    Bitboard hits = BishopAttacks(ki, Occupied(pos) ^ vBit) & lineBits[ki][bitIndex[v]] &
                    DiagonalSlidersOf(pos, side ^ 1);
    for (; hits; hits = WithoutLowest(hits))
        if (betweenBits[ki][LowestBit(hits)] & vBit) return true;
    return false;
}

bool CanBlockCheck(Position& pos, const Checker& checker) {
    const int side = pos.sideToMove;
    const int step = checker.direction;
    const int back = side == White ? -16 : 16;   // one square behind, for the side's pawns
    const int doubleRank = side == White ? 4 : 5;
    const Piece ownPawn = static_cast<Piece>(side | Pawn);
    Square t = static_cast<Square>(pos.kingSquare[side] + step);
    // 1. A checker next to the king leaves no square to block.
    if (t == checker.square) return false;
    // 2. Every square strictly between king and checker.
    for (; t != checker.square; t = static_cast<Square>(t + step)) {
        // Pawn pushes: one step, or two from the start rank when the square between is empty.
        const Square b1 = static_cast<Square>(t + back);
        if (pos.board[b1] == ownPawn) {
            if (PinAllows(pos.pinDirection[b1], RankStep)) return true;
        } else if (pos.board[b1] == 0 && RankOf(t) == doubleRank) {
            const Square b2 = static_cast<Square>(b1 + back);
            if (pos.board[b2] == ownPawn && PinAllows(pos.pinDirection[b2], RankStep)) return true;
        }
        // Knights.
        for (int i = 0; i < 8 && knightTargets[t][i]; i++) {
            const Square s = knightTargets[t][i];
            if (pos.board[s] == (side | Knight) && pos.pinDirection[s] == 0) return true;
        }
        // Diagonal, then orthogonal sliders.
        for (int d = 0; d < 4; d++) {
            const Square s = FirstOccupied(pos, bishopRays[t][d]);
            if (s && (pos.board[s] & 1) == side && (pos.board[s] & DiagonalSlider) &&
                PinAllows(pos.pinDirection[s], bishopDirections[d]))
                return true;
        }
        for (int d = 0; d < 4; d++) {
            const Square s = FirstOccupied(pos, rookRays[t][d]);
            if (s && (pos.board[s] & 1) == side && (pos.board[s] & OrthogonalSlider) &&
                PinAllows(pos.pinDirection[s], rookDirections[d]))
                return true;
        }
    }
    // 3. No piece reaches the line.
    return false;
}

// Legal-move test without check: the first piece found with a move ends it.
static bool HasMoveNotInCheck(Position& pos, int side) {
    const Square ep = pos.epSquare[pos.ply];
    const int16_t* captureSteps = side == White ? whitePawnCaptureOffsets : blackPawnCaptureOffsets;
    for (int i = 0; i < pos.pieceCount[side]; i++) {
        const Square sq = pos.pieceList[side][i].square;
        const Piece piece = pos.pieceList[side][i].piece;
        const int pin = pos.pinDirection[sq];
        if (piece & Pawn) {
            if (PinAllows(pin, RankStep) && pos.board[pawnPushTable[side][sq][0]] == 0) return true;
            for (int j = 0; j < 2; j++) {
                if (!PinAllows(pin, captureSteps[j])) continue;
                const Square t = pawnCaptureTable[side][sq][j];
                if (t == NoSquare) continue;
                if (IsEnemy(pos.board[t], side)) return true;
                if (t == ep && !EnPassantExposesKing(pos, sq, pawnPushTable[side ^ 1][t][0])) return true;
            }
        }
        if (piece & Knight) {
            if (pin != 0) continue;
            for (int k = 0; k < 8 && knightTargets[sq][k] != NoSquare; k++) {
                if (IsTarget(pos.board[knightTargets[sq][k]], side)) return true;
            }
        }
        if (piece & King) {
            if (KingHasLegalMove(pos, sq)) return true;
        }
        if (piece & DiagonalSlider) {
            for (int k = 0; k < 4; k++) {
                const Square t = bishopRays[sq][k][0];
                if (t != NoSquare && PinAllows(pin, bishopDirections[k]) && IsTarget(pos.board[t], side)) return true;
            }
        }
        if (piece & OrthogonalSlider) {
            for (int k = 0; k < 4; k++) {
                const Square t = rookRays[sq][k][0];
                if (t != NoSquare && PinAllows(pin, rookDirections[k]) && IsTarget(pos.board[t], side)) return true;
            }
        }
    }
    return false;
}

// Legal-move test against a single checker: capture it, block it, or move the king.
static bool HasMoveAgainstOneChecker(Position& pos, int side) {
    const int other = side ^ 1;
    const Square c = pos.checkers[0].square;
    const int dir = pos.checkers[0].direction;
    const Square king = pos.kingSquare[side];
    const Piece ownPawn = static_cast<Piece>(Pawn | side);
    // 1. A pawn captures the checker.
    const int16_t* otherSteps = other == White ? whitePawnCaptureOffsets : blackPawnCaptureOffsets;
    for (int j = 0; j < 2; j++) {
        const Square s = pawnCaptureTable[other][c][j];
        if (s != NoSquare && pos.board[s] == ownPawn && PinAllows(pos.pinDirection[s], otherSteps[j])) return true;
    }
    // 2. The checker just made a double push and is taken en passant, unless that opens a line to the king.
    const Square ep = pos.epSquare[pos.ply];
    if (ep == (side == White ? c + RankStep : c - RankStep)) {
        for (int delta = -1; delta <= 1; delta += 2) {
            const Square s = static_cast<Square>(c + delta);
            if (pos.board[s] == ownPawn && PinAllows(pos.pinDirection[s], ep - s) && !EnPassantExposesKing(pos, s, c))
                return true;
        }
    }
    // 3. A knight captures it.
    for (int k = 0; k < 8 && knightTargets[c][k] != NoSquare; k++) {
        const Square s = knightTargets[c][k];
        if (pos.board[s] == static_cast<Piece>(Knight | side) && pos.pinDirection[s] == 0) return true;
    }
    // 4. and 5. A slider captures it.
    for (int k = 0; k < 4; k++) {
        const Square s = FirstOccupied(pos, bishopRays[c][k]);
        if (s == NoSquare) continue;
        const Piece p = pos.board[s];
        if ((p & 1) == side && (p & DiagonalSlider) && PinAllows(pos.pinDirection[s], bishopDirections[k])) return true;
    }
    for (int k = 0; k < 4; k++) {
        const Square s = FirstOccupied(pos, rookRays[c][k]);
        if (s == NoSquare) continue;
        const Piece p = pos.board[s];
        if ((p & 1) == side && (p & OrthogonalSlider) && PinAllows(pos.pinDirection[s], rookDirections[k])) return true;
    }
    // 6. A distant slider's check is blocked.
    if (dir != 0 && king + dir != c && CanBlockCheck(pos, pos.checkers[0])) return true;
    // 7. The king steps away.
    return KingHasLegalMove(pos, king);
}

bool SideHasLegalMove(Position& pos) {
    const int side = pos.sideToMove;
    if (pos.checkCount == 0) return HasMoveNotInCheck(pos, side);
    if (pos.checkCount == 1) return HasMoveAgainstOneChecker(pos, side);
    if (pos.checkCount == 2) return KingHasLegalMove(pos, pos.kingSquare[side]);
    CorePrintf("Error (times in check): %d\n", pos.checkCount);
    return false;
}

bool CheckPositionLegal(Position& pos, char* reason, size_t size) {
    if (size > 0) reason[0] = '\0';
    static const char* const colourName[2] = {"black", "white"};
    Square king[2] = {NoSquare, NoSquare};
    // 1. Counts per colour, from the board alone.
    for (int c = 0; c < 2; c++) {
        int kings = 0, total = 0, kinds[7] = {0, 0, 0, 0, 0, 0, 0};   // by kind bit: 1 pawn .. 6 king
        for (Square s = SqA1; s <= SqH8; s++) {
            const Piece p = pos.board[s];
            if (p == 0 || p == OffBoard || (p & 1) != c) continue;
            total++;
            for (int b = 1; b <= 6; b++)
                if (p & (1 << b)) {
                    kinds[b]++;
                    break;
                }
            if (p & King) {
                kings++;
                king[c] = s;
            }
            if ((p & Pawn) && (RankOf(s) == 1 || RankOf(s) == 8)) {
                snprintf(reason, size, "%s pawn on rank %d", colourName[c], RankOf(s));
                return false;
            }
        }
        if (kings != 1) {
            snprintf(reason, size, "%s has %d kings", colourName[c], kings);
            return false;
        }
        if (total > 16) {
            snprintf(reason, size, "%s has %d pieces", colourName[c], total);
            return false;
        }
        const int pawns = kinds[1];
        if (pawns > 8) {
            snprintf(reason, size, "%s has %d pawns", colourName[c], pawns);
            return false;
        }
        // Pieces beyond the initial set must be promoted pawns.
        int promoted = 0;
        if (kinds[2] > 2) promoted += kinds[2] - 2;   // knights
        if (kinds[3] > 2) promoted += kinds[3] - 2;   // bishops
        if (kinds[4] > 2) promoted += kinds[4] - 2;   // rooks
        if (kinds[5] > 1) promoted += kinds[5] - 1;   // queens
        if (promoted > 8 - pawns) {
            snprintf(reason, size, "%s has %d promoted pieces and %d pawns", colourName[c], promoted, pawns);
            return false;
        }
    }
    // 2. Checks: the side not to move may not be in check, the side to move by at most two pieces.
    const int side = pos.sideToMove;
    if (IsAttackedByWalk(pos, king[side ^ 1], side)) {
        snprintf(reason, size, "the side not to move (%s) is in check", colourName[side ^ 1]);
        return false;
    }
    const int checkers = CountAttackers(pos, king[side], side ^ 1);
    if (checkers > 2) {
        snprintf(reason, size, "%s is checked by %d pieces", colourName[side], checkers);
        return false;
    }
    return true;
}
