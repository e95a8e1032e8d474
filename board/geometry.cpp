// Geometry and move-code tables and pieceChar.
#include "board/geometry.h"

#include <cstring>

const int16_t knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
const int16_t bishopDirections[4] = {17, 15, -15, -17};
const int16_t rookDirections[4] = {16, -16, 1, -1};
const int16_t whitePawnCaptureOffsets[2] = {17, 15};
const int16_t blackPawnCaptureOffsets[2] = {-15, -17};

Square knightTargets[SquareCount][8];
Square bishopRays[SquareCount][4][BishopRaySlots];
Square rookRays[SquareCount][4][RookRaySlots];
Square pawnPushTable[2][SquareCount][2];
Square pawnCaptureTable[2][SquareCount][2];
uint8_t squareTo64[SquareCount];
Square squareFrom64[64];
uint8_t promotionIndex[128];
uint8_t promotionPiece[4];
uint8_t moveTypeIndex[64];
uint8_t moveTypeFlags[8];
char pieceChar[256];

// The twelve piece codes, Black and White of each kind.
static const Piece pieceCodes[12] = {2, 3, 4, 5, 8, 9, 16, 17, 32, 33, 64, 65};
// Their letters, in the same order.
static const char pieceLetters[12] = {'p', 'P', 'n', 'N', 'b', 'B', 'r', 'R', 'q', 'Q', 'k', 'K'};

// Appends the playable squares of the ray from s in direction d to ray, nearest first.
static void BuildRay(Position& pos, Square* ray, Square s, int d) {
    int n = 0;
    for (int t = s + d; pos.board[t] == 0; t += d) ray[n++] = static_cast<Square>(t);
}

void InitGeometry(Position& pos) {
    // The lists are packed to the front of cleared tables, so every unused entry stays 0.
    memset(knightTargets, 0, sizeof(knightTargets));
    memset(bishopRays, 0, sizeof(bishopRays));
    memset(rookRays, 0, sizeof(rookRays));
    memset(pawnPushTable, 0, sizeof(pawnPushTable));
    memset(pawnCaptureTable, 0, sizeof(pawnCaptureTable));
    for (int file = 1; file <= 8; file++) {
        for (int rank = 1; rank <= 8; rank++) {
            const Square s = MakeSquare(file, rank);
            // 1. Knight targets on the board, in the order of the offsets.
            int n = 0;
            for (int k = 0; k < 8; k++)
                if (pos.board[s + knightOffsets[k]] == 0)
                    knightTargets[s][n++] = static_cast<Square>(s + knightOffsets[k]);
            // 2-3. Bishop and rook rays to the edge.
            for (int d = 0; d < 4; d++) BuildRay(pos, bishopRays[s][d], s, bishopDirections[d]);
            for (int d = 0; d < 4; d++) BuildRay(pos, rookRays[s][d], s, rookDirections[d]);
            // 4. Pawn pushes: entry 0 without an edge test; the double step from the home rank only.
            pawnPushTable[White][s][0] = static_cast<Square>(s + RankStep);
            pawnPushTable[White][s][1] = rank == 2 ? static_cast<Square>(s + 32) : NoSquare;
            pawnPushTable[Black][s][0] = static_cast<Square>(s - RankStep);
            pawnPushTable[Black][s][1] = rank == 7 ? static_cast<Square>(s - 32) : NoSquare;
            // 4. Pawn captures onto the board; none from the last rank.
            for (int k = 0; k < 2; k++) {
                const int w = s + whitePawnCaptureOffsets[k];
                const int b = s + blackPawnCaptureOffsets[k];
                if (rank <= 7 && pos.board[w] == 0) pawnCaptureTable[White][s][k] = static_cast<Square>(w);
                if (rank >= 2 && pos.board[b] == 0) pawnCaptureTable[Black][s][k] = static_cast<Square>(b);
            }
        }
    }
}

void InitCodeTables() {
    // 1. Promotion index by code: knight 0, bishop 1, rook 2, queen 3, testing the knight bit first.
    for (int code = 0; code < 128; code++) {
        uint8_t index = 0;
        if (code & Knight) index = 0;
        else if (code & Bishop) index = 1;
        else if (code & Rook) index = 2;
        else if (code & Queen) index = 3;
        promotionIndex[code] = index;
    }
    // 2. Promotion piece by index.
    promotionPiece[0] = Knight;
    promotionPiece[1] = Bishop;
    promotionPiece[2] = Rook;
    promotionPiece[3] = Queen;
    // 3. Square to 0..63 ((file - 1) * 8 + rank - 1) and back.
    memset(squareTo64, 0, sizeof(squareTo64));
    for (int file = 1; file <= 8; file++) {
        for (int rank = 1; rank <= 8; rank++) {
            const int index = (file - 1) * 8 + (rank - 1);
            squareTo64[MakeSquare(file, rank)] = static_cast<uint8_t>(index);
            squareFrom64[index] = MakeSquare(file, rank);
        }
    }
    // 4. Move-type flags to 0..7 and back.
    static const uint8_t typeFlags[8] = {0,       DoublePush, ShortCastle,        LongCastle, Capture | EnPassant,
                                         Capture, Promotion,  Promotion | Capture};
    memset(moveTypeIndex, 0, sizeof(moveTypeIndex));
    for (int i = 0; i < 8; i++) {
        moveTypeIndex[typeFlags[i]] = static_cast<uint8_t>(i);
        moveTypeFlags[i] = typeFlags[i];
    }
}

void InitPieceChar() {
    memset(pieceChar, '#', sizeof(pieceChar));
    for (Piece code : pieceCodes) pieceChar[code] = ' ';
}

char PieceLetter(Piece code) {
    for (int i = 0; i < 12; i++)
        if (pieceCodes[i] == code) return pieceLetters[i];
    return 0;
}

Piece PieceOfLetter(char letter) {
    for (int i = 0; i < 12; i++)
        if (pieceLetters[i] == letter) return pieceCodes[i];
    return 0;
}
