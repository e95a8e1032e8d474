// Material values and piece-square tables.
#include "eval/evaltables.h"

int16_t materialValue[128];
int16_t evalTable[EvalTypeCount][2][SquareCount];
int endgamePhase = 0;
int bishopBonusOn = 1;
int32_t captureAdjustment = 1;

void InitMaterialValues() {}
void BuildEvalTables() {}
void ComputePsqSums() {}
int16_t* GetEvalTable(Piece, int colour) { return evalTable[0][colour]; }
void ScaleEvalTables() {}
void ResetSourceTables() {}
