// Board geometry tables, move-code tables and pieceChar.
#pragma once

#include "positionrecord.h"

extern const int16_t knightOffsets[8];
extern const int16_t bishopDirections[4];
extern const int16_t rookDirections[4];
extern const int16_t whitePawnCaptureOffsets[2];
extern const int16_t blackPawnCaptureOffsets[2];

extern Square knightTargets[SquareCount][8];
// Entries of a ray's list: its squares, nearest first, then zeros.
constexpr int BishopRaySlots = 13;
constexpr int RookRaySlots = 14;

extern Square bishopRays[SquareCount][4][BishopRaySlots];
extern Square rookRays[SquareCount][4][RookRaySlots];
extern Square pawnPushTable[2][SquareCount][2];
extern Square pawnCaptureTable[2][SquareCount][2];

extern uint8_t squareTo64[SquareCount];
extern Square squareFrom64[64];
extern uint8_t promotionIndex[128];
extern uint8_t promotionPiece[4];
extern uint8_t moveTypeIndex[64];
extern uint8_t moveTypeFlags[8];

extern char pieceChar[256];

// Builds knightTargets, bishopRays, rookRays, pawnPushTable, pawnCaptureTable on the cleared board.
void InitGeometry(Position& pos);
// Builds the move-code tables.
void InitCodeTables();
// Fills pieceChar: '#' everywhere, a blank at the twelve piece codes.
void InitPieceChar();
// The letter of a piece code (White upper case, Black lower case, as in FEN); 0 for a code of no piece.
char PieceLetter(Piece code);
// The piece code of a letter (as in FEN); 0 for a letter that names no piece.
Piece PieceOfLetter(char letter);
