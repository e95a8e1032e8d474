// Material values, piece-square tables and the evaluation sums.
#pragma once

#include "position.h"

// evalTable type order.
enum EvalType { EvalKing = 0, EvalQueen, EvalRook, EvalBishop, EvalKnight, EvalPawn, EvalTypeCount };

extern int16_t materialValue[128];                        // by piece code
extern int16_t evalTable[EvalTypeCount][2][SquareCount];  // [type][colour][square]
extern int endgamePhase;                                   // endgame values and pawn tables in use
extern int bishopBonusOn;                                  // bishops worth half a pawn more
extern int32_t captureAdjustment;                          // subtracted from a capture victim's psqSum

// Fills materialValue from the configured values for the current phase and bishop bonus.
void InitMaterialValues();
// Fills evalTable from the source tables for the current phase, then ComputePsqSums.
void BuildEvalTables();
// Recomputes both psqSum entries from the piece lists; writes one newline to standard output.
void ComputePsqSums();
// The evalTable row of the piece type of code for colour; reports a code with no type bit.
int16_t* GetEvalTable(Piece code, int colour);
// The table-scaling step: divides the engine side's named source tables by 1000 / pawn value.
void ScaleEvalTables();
// Restores the source tables to their built-in values (process start).
void ResetSourceTables();
