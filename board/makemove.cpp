// Making and unmaking moves: board, bitboards, piece lists, sums, key and the per-ply stacks, all by differences.
#include "board/makemove.h"

#include <cstddef>

#include "board/bitboards.h"
#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/moveformat.h"
#include "board/position.h"
#include "checks.h"
#include "eval/evaltables.h"
#include "settings.h"

// Keys of a code that selects no table: after the error line such a piece changes no key.
static HashKey noPieceKeys[SquareCount];

// Key table of a piece code, never null; GetHashTable reports a code without one.
static inline const HashKey* KeysOf(Piece code) {
    const HashKey* keys = keyTableByCode[code];
    if (keys) return keys;
    GetHashTable(code);
    return noPieceKeys;
}

// GetEvalTable(code, colour) by a direct lookup; GetEvalTable itself reports a code without a row.
static inline const int16_t* EvalRow(Piece code, int colour) {
    const int16_t* row = evalRowByCode[(code & ~1) | colour];
    return row ? row : GetEvalTable(code, colour);
}

// Adds a value to a 16-bit wrapping piece-square sum.
static inline void AddPsq(Position& pos, int colour, int value) {
    pos.psqSum[colour] = static_cast<int16_t>(static_cast<uint16_t>(pos.psqSum[colour]) + static_cast<uint16_t>(value));
}

// Removes the piece on square from colour's list: the last entry takes its slot.
static inline void RemoveFromList(Position& pos, int colour, Square square) {
    const uint8_t i = pos.pieceIndex[square];
    const uint8_t n = static_cast<uint8_t>(pos.pieceCount[colour] - 1);
    pos.pieceList[colour][i] = pos.pieceList[colour][n];
    pos.pieceCount[colour] = n;
    pos.pieceIndex[pos.pieceList[colour][i].square] = i;
}

// Appends a piece on square to colour's list.
static inline void AppendToList(Position& pos, int colour, Square square, Piece code) {
    const uint8_t i = pos.pieceCount[colour];
    pos.pieceList[colour][i].square = square;
    pos.pieceList[colour][i].piece = code;
    pos.pieceIndex[square] = i;
    pos.pieceCount[colour] = static_cast<uint8_t>(i + 1);
}

// Moves the piece on from to the empty square to: board, sets, list entry and index (the vacated index 0).
static inline void ShiftPiece(Position& pos, Square from, Square to) {
    const uint8_t i = pos.pieceIndex[from];
    MovePieceBits(pos, pos.board[from], from, to);
    pos.board[to] = pos.board[from];
    pos.board[from] = 0;
    pos.pieceList[pos.board[to] & 1][i].square = to;
    pos.pieceIndex[to] = i;
    pos.pieceIndex[from] = 0;
}

// The rook's part of a castling move: its squares and what castling adds to the mover's psqSum
// (the bonus, half of it for the long side, plus the rook's table difference).
struct CastlingRook {
    Square from;
    Square to;
    int32_t psqGain;
};
static inline CastlingRook CastlingRookOf(uint8_t flags, int c) {
    const Square base = c == White ? SqA1 : SqA8;
    const bool isShort = (flags & ShortCastle) != 0;
    const Square from = isShort ? base + 7 : base;
    const Square to = isShort ? base + 5 : base + 3;
    const int32_t bonus = isShort ? settings.castlingIncentive : settings.castlingIncentive / 2;
    const int16_t* rookTable = EvalRow(static_cast<Piece>(c | Rook), c);
    return CastlingRook{from, to, bonus - rookTable[from] + rookTable[to]};
}

// Clears a castling right still held at ply n and removes its key.
static inline void DropRight(Position& pos, int n, uint8_t bit, const HashKey& key, HashKey* k) {
    if (pos.castlingRights[n] & bit) {
        pos.castlingRights[n] = static_cast<uint8_t>(pos.castlingRights[n] & ~bit);
        XorKey(k, key);
    }
}

// Records the move of piece for ply p with what its text is rendered from; what was kept stays when this
// very move was recorded for this ply and nothing lower changed since.
static inline void RecordMove(Position& pos, const Move& m, Piece piece, uint16_t p) {
    if (p < pos.moveTextCount && MoveEquals(pos.playedMoves[p], m)) return;
    pos.moveTextInputs[p] = MoveTextInputs(piece, pos.sideToMove);
    pos.playedMoves[p] = m;
    pos.moveTextCount = static_cast<uint16_t>(p + 1);
}

// Rights of ply n lost by a move of piece from or onto a corner, and by any king move of colour c.
static inline void DropCastlingRights(Position& pos, const Move& m, Piece piece, int c, int n, HashKey* k) {
    if (m.from == SqH1 || m.to == SqH1) DropRight(pos, n, 1, castlingHashTable[White][0], k);
    if (m.from == SqA1 || m.to == SqA1) DropRight(pos, n, 2, castlingHashTable[White][1], k);
    if (m.from == SqH8 || m.to == SqH8) DropRight(pos, n, 4, castlingHashTable[Black][0], k);
    if (m.from == SqA8 || m.to == SqA8) DropRight(pos, n, 8, castlingHashTable[Black][1], k);
    if (!(piece & King)) return;
    if (c == White) {
        DropRight(pos, n, 1, castlingHashTable[White][0], k);
        DropRight(pos, n, 2, castlingHashTable[White][1], k);
    } else {
        DropRight(pos, n, 4, castlingHashTable[Black][0], k);
        DropRight(pos, n, 8, castlingHashTable[Black][1], k);
    }
}

// The captured piece of colour o leaves material, sets, list, sum and key; the board cell of an ordinary
// capture is overwritten by the move itself.
static inline void RemoveCaptured(Position& pos, const Move& m, int o, HashKey* k) {
    if (m.flags & EnPassant) {
        const Square v = pawnPushTable[o][m.to][0];
        const Piece x = pos.board[v];
        pos.material[o] -= materialValue[x];
        pos.board[v] = 0;
        TogglePieceBits(pos, x, v);
        RemoveFromList(pos, o, v);
        AddPsq(pos, o, -EvalRow(x, o)[v]);
        XorKey(k, pawnHashTable[o][v]);
    } else {
        const Piece x = pos.board[m.to];
        pos.material[o] -= materialValue[x];
        TogglePieceBits(pos, x, m.to);
        RemoveFromList(pos, o, m.to);
        AddPsq(pos, o, -(EvalRow(x, o)[m.to] + captureAdjustment));
        XorKey(k, KeysOf(x)[m.to]);
    }
}

// The rook's part of castling for colour c, with the castling bonus (half of it for the long side).
static inline void MoveCastlingRook(Position& pos, uint8_t flags, int c, HashKey* k) {
    const CastlingRook r = CastlingRookOf(flags, c);
    ShiftPiece(pos, r.from, r.to);
    AddPsq(pos, c, r.psqGain);
    XorKey(k, rookHashTable[c][r.to]);
    XorKey(k, rookHashTable[c][r.from]);
}

// Promotion: the pawn on from becomes the new piece, counted at to in place of the pawn (pawnTable and
// pawnKeys: the pawn's rows); returns the new piece.
static inline Piece Promote(Position& pos, const Move& m, Piece pawn, const int16_t* pawnTable, const HashKey* pawnKeys,
                            int c, HashKey* k) {
    const Piece q = m.promotion;
    pos.material[c] += materialValue[q] - materialValue[pawn];
    pos.board[m.from] = q;
    pos.pieceList[c][pos.pieceIndex[m.from]].piece = q;
    AddPsq(pos, c, EvalRow(q, c)[m.to] - pawnTable[m.to]);
    XorKey(k, KeysOf(q)[m.to]);
    XorKey(k, pawnKeys[m.to]);
    return q;
}

// En-passant state of ply n: set by a double step, and the key of ply p's square removed.
static inline void UpdateEnPassant(Position& pos, const Move& m, uint16_t p, uint16_t n, int c, HashKey* k) {
    if (m.flags & DoublePush) {
        pos.epSquare[n] = pawnPushTable[c][m.from][0];
        XorKey(k, enPassantHashTable[FileOf(m.from)]);
    } else {
        pos.epSquare[n] = NoEpSquare;
    }
    if (pos.epSquare[p] != NoEpSquare) XorKey(k, enPassantHashTable[FileOf(pos.epSquare[p])]);
}

void MakeMove(Position& pos, const Move& m) {
    ASSERT(m.from < SquareCount && m.to < SquareCount && pos.ply + 1 < PlyStackSize);
    ASSERT(pos.board[m.from] != 0 && !(pos.board[m.from] & OffBoard) && (pos.board[m.from] & 1) == pos.sideToMove);
    const uint16_t p = pos.ply;
    const uint16_t n = static_cast<uint16_t>(p + 1);
    const int c = pos.sideToMove;
    const int o = c ^ 1;
    // 1. and 2. Destination of the move leading to the new position, and the move's record and text inputs.
    const Piece piece = pos.board[m.from];
    pos.lastToSquare = m.to;
    RecordMove(pos, m, piece, p);
    pos.ply = n;
    // 3. Stacks of the new ply start from the old ones.
    pos.castlingRights[n] = pos.castlingRights[p];
    HashKey k = pos.hashKeyHistory[p];
    // 4. A pawn move or a capture is irreversible.
    pos.irreversiblePly[n] = ((piece & Pawn) || m.captured) ? n : pos.irreversiblePly[p];
    // 5. The mover's own square change.
    const int16_t* table = EvalRow(piece, c);
    AddPsq(pos, c, table[m.to] - table[m.from]);
    const HashKey* keys = KeysOf(piece);
    XorKey(&k, keys[m.from]);
    XorKey(&k, keys[m.to]);
    // 6. and 7. Castling rights lost; a king move also moves its square.
    DropCastlingRights(pos, m, piece, c, n, &k);
    if (piece & King) pos.kingSquare[c] = m.to;
    // 8. to 10. The captured piece, the castling rook, the promotion.
    if (m.flags & (EnPassant | Capture)) RemoveCaptured(pos, m, o, &k);
    if (m.flags & (ShortCastle | LongCastle)) MoveCastlingRook(pos, m.flags, c, &k);
    const Piece landing = (m.flags & Promotion) ? Promote(pos, m, piece, table, keys, c, &k) : piece;
    // 11. The move itself.
    const uint8_t index = pos.pieceIndex[m.from];
    pos.board[m.to] = landing;
    pos.board[m.from] = 0;
    TogglePieceBits(pos, piece, m.from);
    TogglePieceBits(pos, landing, m.to);
    pos.pieceIndex[m.to] = index;
    pos.pieceList[c][index].square = m.to;
    pos.pieceIndex[m.from] = 0;
    // 12. and 13. En-passant state, the new key and the other side to move.
    UpdateEnPassant(pos, m, p, n, c, &k);
    XorKey(&k, movedHash);
    pos.hashKeyHistory[n] = k;
    pos.sideToMove = static_cast<uint8_t>(o);
    ASSERT(PositionIsSound(pos));
}

void UnmakeMove(Position& pos) {
    ASSERT(pos.ply > 0);
    const uint16_t p = static_cast<uint16_t>(pos.ply - 1);
    const Move m = pos.playedMoves[p];
    const int c = pos.sideToMove ^ 1;
    const int o = c ^ 1;
    // 1. Ply, last destination and side.
    pos.ply = p;
    pos.lastToSquare = p > 0 ? pos.playedMoves[p - 1].to : 0;
    pos.sideToMove = static_cast<uint8_t>(c);
    // 2. The piece goes back.
    const uint8_t index = pos.pieceIndex[m.to];
    pos.pieceList[c][index].square = m.from;
    pos.pieceIndex[m.from] = index;
    pos.pieceIndex[m.to] = 0;
    pos.board[m.from] = pos.board[m.to];
    pos.board[m.to] = 0;
    Piece piece = pos.board[m.from];
    TogglePieceBits(pos, piece, m.to);
    if (piece & King) pos.kingSquare[c] = m.from;
    // 3. A promoted piece turns back into the pawn.
    if (m.flags & Promotion) {
        const Piece pawn = static_cast<Piece>(c | Pawn);
        pos.material[c] += materialValue[pawn] - materialValue[piece];
        pos.board[m.from] = pawn;
        pos.pieceList[c][index].piece = pawn;
        AddPsq(pos, c, -(EvalRow(piece, c)[m.to] - EvalRow(pawn, c)[m.to]));
        piece = pawn;
    }
    TogglePieceBits(pos, piece, m.from);
    // 4. The castling rook returns, and the bonus is taken back.
    if (m.flags & (ShortCastle | LongCastle)) {
        const CastlingRook r = CastlingRookOf(m.flags, c);
        ShiftPiece(pos, r.to, r.from);
        AddPsq(pos, c, -r.psqGain);
    }
    // 5. The captured piece comes back at the end of its list.
    if (m.flags & EnPassant) {
        const Square v = pawnPushTable[o][m.to][0];
        pos.material[o] += materialValue[m.captured];
        AppendToList(pos, o, v, m.captured);
        pos.board[v] = m.captured;
        TogglePieceBits(pos, m.captured, v);
        AddPsq(pos, o, EvalRow(m.captured, o)[v]);
    } else if (m.flags & Capture) {
        pos.board[m.to] = m.captured;
        TogglePieceBits(pos, m.captured, m.to);
        pos.material[o] += materialValue[m.captured];
        AppendToList(pos, o, m.to, m.captured);
        AddPsq(pos, o, EvalRow(m.captured, o)[m.to] + captureAdjustment);
    }
    // 6. The mover's own square change.
    const int16_t* table = EvalRow(piece, c);
    AddPsq(pos, c, -(table[m.to] - table[m.from]));
    ASSERT(PositionIsSound(pos));
}
