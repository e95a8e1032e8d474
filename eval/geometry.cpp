// Geometry and code tables, set-up routines.
#include "eval/geometry.h"

// Defines piece steps as differences between square indices, 16 to a rank and 1 to a file, beside
// zero-initialised lookup tables indexed by square or code.
const int16_t knightOffsets[8] = {33, 31, -31, -33, 18, -14, 14, -18};
const int16_t bishopDirections[4] = {17, 15, -15, -17};
const int16_t rookDirections[4] = {16, -16, 1, -1};
// White captures up the ranks: 17 is 16 + 1, one file right, and 15 is 16 - 1, one file left.
const int16_t whitePawnCaptureOffsets[2] = {17, 15};
const int16_t blackPawnCaptureOffsets[2] = {-15, -17};

Square knightTargets[SquareCount][8];
Square bishopRays[SquareCount][4][13];
Square rookRays[SquareCount][4][14];
Square pawnPushTable[2][SquareCount][2];
Square pawnCaptureTable[2][SquareCount][2];
uint8_t squareTo64[SquareCount];
Square squareFrom64[64];
uint8_t promotionIndex[128];
uint8_t promotionPiece[4];
uint8_t moveTypeIndex[64];
uint8_t moveTypeFlags[8];
char pieceChar[256];

void ClearPosition() {}
void InitGeometry() {}
void InitCodeTables() {}
void InitPieceChar() {}
void SetupStartPosition() {}
void PlacePiece(Piece, Square) {}
