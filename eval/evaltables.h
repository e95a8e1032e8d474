// Material values, piece-square tables and the evaluation sums.
#pragma once

#include <array>

#include "positionrecord.h"

// evalTable type order.
enum EvalType { EvalKing = 0, EvalQueen, EvalRook, EvalBishop, EvalKnight, EvalPawn, EvalTypeCount };

extern int16_t materialValue[128];                         // by piece code
extern int16_t evalTable[EvalTypeCount][2][SquareCount];   // [type][colour][square]
extern int endgamePhase;                                   // endgame values and pawn tables in use
extern int bishopBonusOn;                                  // bishops worth half a pawn more
extern int32_t captureAdjustment;                          // subtracted from a capture victim's psqSum

// One source table of piece-square values by square; only the playable squares carry values.
struct SourceTable {
    int16_t value[SquareCount];
};

// The working source tables that BuildEvalTables copies from; the scaling step divides some of them in place.
extern SourceTable knightTable, kingTable;
extern SourceTable whiteBishopTable, blackBishopTable, whiteRookTable, blackRookTable;
extern SourceTable whiteQueenTable, blackQueenTable;
extern SourceTable whitePawnMiddleTable, blackPawnMiddleTable, whitePawnEndTable, blackPawnEndTable;

// Every value the evaluation reads that a search or the review before it may change.
struct EvalState {
    int16_t materialValue[128];
    int16_t evalTable[EvalTypeCount][2][SquareCount];
    int endgamePhase;
    int bishopBonusOn;
    int32_t captureAdjustment;
    SourceTable source[12];
};

// Copies the evaluation's values into state.
void SaveEvalState(EvalState* state);
// Puts back the values SaveEvalState copied.
void RestoreEvalState(const EvalState& state);
// Fills materialValue from the configured values for the current phase and bishop bonus.
void InitMaterialValues();
// Fills evalTable from the source tables for the current phase, then ComputePsqSums.
void BuildEvalTables(Position& pos);
// Material and piece-square balance from the side to move's view, as a 16-bit score.
int16_t StaticEval(Position& pos);
// Sum of the colour's piece-square values in list order, wrapping at 16 bits.
int16_t PsqSumOf(Position& pos, int colour);
// Recomputes both psqSum entries from the piece lists; writes one newline to standard output.
void ComputePsqSums(Position& pos);
// The evalTable row of the piece type of code for colour; reports a code with no type bit and gives a row of 0.
int16_t* GetEvalTable(Piece code, int colour);
// GetEvalTable(code & ~1 | colour, colour) for every code, without the error line: nullptr where GetEvalTable
// reports the code (the type does not depend on bit 0, so GetEvalTable(code, colour) is entry code & ~1 | colour).
extern const std::array<int16_t*, 256> evalRowByCode;
// The table-scaling step: divides the engine side's named source tables by 1000 / pawn value.
void ScaleEvalTables();
// The endgame switch before a game search: once both sides' material is at most 5000, the endgame phase
// starts and the scaling step runs for it (once in the life of the process).
void SwitchToEndgameIfDue(Position& pos);
// Restores the source tables to their built-in values (process start).
void ResetSourceTables();
// Puts every value above back to its process-start value: no piece values, empty tables, the middle game with
// the bishop bonus, the first capture adjustment and the built-in source tables.
void ResetEvalState();
