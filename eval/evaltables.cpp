// Material values and piece-square tables, and the table-scaling step.
#include "eval/evaltables.h"

#include <cstdio>
#include <cstring>

#include "coreoutput.h"
#include "gamecontrol.h"
#include "settings.h"

int16_t materialValue[128];
int16_t evalTable[EvalTypeCount][2][SquareCount];
int endgamePhase = 0;
int bishopBonusOn = 1;
int32_t captureAdjustment = 1;

// The built-in source tables, as printed: rank 8 first, files a..h.
// clang-format off
static constexpr int16_t knightTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    {-16, -10,  -8,  -8,  -8,  -8, -10, -16},   // rank 7
    {-10,   0,   3,   4,   4,   3,   0, -10},   // rank 6
    { -8,   4,  16,  16,  16,   7,   4,  -8},   // rank 5
    { -8,   4,  16,  16,  16,   6,   4,  -8},   // rank 4
    { -8,   2,  16,  16,  16,   5,   2,  -8},   // rank 3
    { -8,   1,   5,   5,   5,   5,   1,  -8},   // rank 2
    {-10,  -3,   1,   3,   3,   1,  -3, -10},   // rank 1
};
static constexpr int16_t whiteBishopTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    { 13,  10,  10,  10,  10,  10,  10,  13},   // rank 7
    { 11,  14,  12,  12,  12,  12,  14,  11},   // rank 6
    { 13,  14,  16,  16,  16,  16,  14,  13},   // rank 5
    { 12,  13,  15,  17,  17,  15,  14,  12},   // rank 4
    { 11,  12,  13,  14,  14,  13,  12,  11},   // rank 3
    { 10,  10,  11,  11,  11,  11,  10,  10},   // rank 2
    {  8,  12,   8,   9,   9,   8,  12,   8},   // rank 1
};
static constexpr int16_t blackBishopTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    { 10,   8,   6,   4,   4,   6,   8,  10},   // rank 7
    {  8,  12,   8,   9,   9,   8,  12,   8},   // rank 6
    { 10,  10,  11,  11,  11,  11,  10,  10},   // rank 5
    { 11,  12,  13,  14,  14,  13,  12,  11},   // rank 4
    { 12,  13,  15,  17,  17,  15,  14,  12},   // rank 3
    { 13,  14,  16,  16,  16,  16,  14,  13},   // rank 2
    { 11,  14,  12,  12,  12,  12,  14,  11},   // rank 1
};
static constexpr int16_t whiteRookTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    { 30,  30,  30,  30,  30,  30,  30,  30},   // rank 7
    { 30,  30,  30,  30,  30,  30,  30,  30},   // rank 6
    { 30,  30,  30,  30,  30,  30,  30,  30},   // rank 5
    {  0,   1,   2,  30,  30,  30,   1,   0},   // rank 4
    {  0,   1,   2,  30,  30,  30,   1,   0},   // rank 3
    {  0,   1,   2,  30,  30,  30,   1,   0},   // rank 2
    {  8,   8,   8,  30,  30,  30,   8,   8},   // rank 1
};
static constexpr int16_t blackRookTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    {  0,   0,   0,  30,  30,  30,   0,   0},   // rank 7
    {  8,   8,   8,  30,  30,  30,   8,   8},   // rank 6
    {  0,   1,   2,  30,  30,  30,   1,   0},   // rank 5
    {  0,   1,   2,  30,  30,  30,   1,   0},   // rank 4
    {  0,   1,   2,  30,  30,  30,   1,   0},   // rank 3
    { 30,  30,  30,  30,  30,  30,  30,  30},   // rank 2
    { 30,  30,  30,  30,  30,  30,  30,  30},   // rank 1
};
static constexpr int16_t whiteQueenTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    {  5,   6,   7,   8,   8,   7,   6,   5},   // rank 7
    {  5,   6,   7,   8,   8,   7,   6,   5},   // rank 6
    {  5,   6,  16,  16,  16,   7,   6,   5},   // rank 5
    {  6,   7,  16,  16,  16,   8,   7,   6},   // rank 4
    {  6,   7,   8,   9,   9,   8,   7,   6},   // rank 3
    {  5,   6,   7,   8,   8,   7,   6,   5},   // rank 2
    {  8,   8,   8,   8,   8,   8,   8,   8},   // rank 1
};
static constexpr int16_t blackQueenTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    {  0,   1,   2,   3,   3,   2,   1,   0},   // rank 7
    {  8,   8,   8,   8,   8,   8,   8,   8},   // rank 6
    {  5,   6,   7,   8,   8,   7,   6,   5},   // rank 5
    {  6,   7,   8,   9,   9,   8,   7,   6},   // rank 4
    {  6,   7,  16,  16,  16,   8,   7,   6},   // rank 3
    {  5,   6,  16,  16,  16,   7,   6,   5},   // rank 2
    {  5,   6,   7,   8,   8,   7,   6,   5},   // rank 1
};
static constexpr int16_t kingTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    { 10,  30,  50,  70,  70,  50,  30,  10},   // rank 7
    { 20,  50,  80, 110, 110,  80,  50,  20},   // rank 6
    { 40,  70, 110, 160, 160, 110,  70,  40},   // rank 5
    { 40,  70, 110, 160, 160, 110,  70,  40},   // rank 4
    { 20,  50,  80, 110, 110,  80,  50,  20},   // rank 3
    { 40,  70, 110, 160, 160, 110,  70,  40},   // rank 2
    { 20,  50,  80, 110, 110,  80,  50,  20},   // rank 1
};
static constexpr int16_t whitePawnMiddleTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    { 16,  16,  16,   6,   6,  16,   0,  16},   // rank 7
    {  0,   0,   0,  16,  12, -10,  16, -10},   // rank 6
    {  0,   0,   0,  16,  12,  -5,  -5,  -5},   // rank 5
    {  0,   1,   6,  16,  12,   6,   1,   0},   // rank 4
    {  0,   1,   5,   8,   8,   5,   1,   0},   // rank 3
    {  0,   0,   0,  16,  12,   6,   6,   6},   // rank 2
    {  0,   0,   0,  16,  12,   6,   6,   6},   // rank 1
};
static constexpr int16_t blackPawnMiddleTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    { 16,  16,  16,   6,   6,  16,  16,  16},   // rank 7
    {  0,   0,   0,  16,  12,   6,   6,   6},   // rank 6
    {  0,   0,   0,  16,  12,   6,   6,   6},   // rank 5
    {  0,   1,   6,  16,  12,   6,   1,   0},   // rank 4
    {  0,   1,   5,   8,   8,   5,   1,   0},   // rank 3
    {  0,   0,   0,  16,  12,  -5,  -5,  -5},   // rank 2
    {  0,   0,   0,  16,  12, -10,  16, -10},   // rank 1
};
static constexpr int16_t whitePawnEndTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 7
    { 20,  20,  20,  20,  20,  20,  20,  20},   // rank 6
    { 25,  25,  25,  25,  25,  25,  25,  25},   // rank 5
    { 30,  30,  30,  30,  30,  30,  30,  30},   // rank 4
    { 35,  35,  35,  35,  35,  35,  35,  35},   // rank 3
    { 40,  40,  40,  40,  40,  40,  40,  40},   // rank 2
    { 45,  45,  45,  45,  45,  45,  45,  45},   // rank 1
};
static constexpr int16_t blackPawnEndTableRows[8][8] = {
    {  0,   0,   0,   0,   0,   0,   0,   0},   // rank 8
    { 50,  50,  50,  50,  50,  50,  50,  50},   // rank 7
    { 45,  45,  45,  45,  45,  45,  45,  45},   // rank 6
    { 40,  40,  40,  40,  40,  40,  40,  40},   // rank 5
    { 35,  35,  35,  35,  35,  35,  35,  35},   // rank 4
    { 30,  30,  30,  30,  30,  30,  30,  30},   // rank 3
    { 25,  25,  25,  25,  25,  25,  25,  25},   // rank 2
    { 20,  20,  20,  20,  20,  20,  20,  20},   // rank 1
};
// clang-format on

// Spreads an 8 x 8 table (rank 8 first) over the square indices; every other index is 0.
static constexpr SourceTable ExpandRows(const int16_t (&rows)[8][8]) {
    SourceTable table{};
    for (int rank = 1; rank <= 8; rank++)
        for (int file = 1; file <= 8; file++) table.value[MakeSquare(file, rank)] = rows[8 - rank][file - 1];
    return table;
}

static constexpr SourceTable builtInKnightTable = ExpandRows(knightTableRows);
static constexpr SourceTable builtInWhiteBishopTable = ExpandRows(whiteBishopTableRows);
static constexpr SourceTable builtInBlackBishopTable = ExpandRows(blackBishopTableRows);
static constexpr SourceTable builtInWhiteRookTable = ExpandRows(whiteRookTableRows);
static constexpr SourceTable builtInBlackRookTable = ExpandRows(blackRookTableRows);
static constexpr SourceTable builtInWhiteQueenTable = ExpandRows(whiteQueenTableRows);
static constexpr SourceTable builtInBlackQueenTable = ExpandRows(blackQueenTableRows);
static constexpr SourceTable builtInKingTable = ExpandRows(kingTableRows);
static constexpr SourceTable builtInWhitePawnMiddleTable = ExpandRows(whitePawnMiddleTableRows);
static constexpr SourceTable builtInBlackPawnMiddleTable = ExpandRows(blackPawnMiddleTableRows);
static constexpr SourceTable builtInWhitePawnEndTable = ExpandRows(whitePawnEndTableRows);
static constexpr SourceTable builtInBlackPawnEndTable = ExpandRows(blackPawnEndTableRows);

// Working copies: they start as the built-ins and the scaling step changes them for the life of the process.
SourceTable knightTable = builtInKnightTable;
SourceTable whiteBishopTable = builtInWhiteBishopTable;
SourceTable blackBishopTable = builtInBlackBishopTable;
SourceTable whiteRookTable = builtInWhiteRookTable;
SourceTable blackRookTable = builtInBlackRookTable;
SourceTable whiteQueenTable = builtInWhiteQueenTable;
SourceTable blackQueenTable = builtInBlackQueenTable;
SourceTable kingTable = builtInKingTable;
SourceTable whitePawnMiddleTable = builtInWhitePawnMiddleTable;
SourceTable blackPawnMiddleTable = builtInBlackPawnMiddleTable;
SourceTable whitePawnEndTable = builtInWhitePawnEndTable;
SourceTable blackPawnEndTable = builtInBlackPawnEndTable;

// The evalTable type of each piece code: the first kind bit in the order pawn, knight, bishop, rook, queen,
// king; EvalTypeCount for a code with none of them.
struct EvalTypeMap {
    uint8_t type[256];
};
static constexpr EvalTypeMap BuildEvalTypeMap() {
    EvalTypeMap map{};
    for (int code = 0; code < 256; code++) {
        uint8_t type = EvalTypeCount;
        if (code & Pawn) type = EvalPawn;
        else if (code & Knight) type = EvalKnight;
        else if (code & Bishop) type = EvalBishop;
        else if (code & Rook) type = EvalRook;
        else if (code & Queen) type = EvalQueen;
        else if (code & King) type = EvalKing;
        map.type[code] = type;
    }
    return map;
}
static constexpr EvalTypeMap evalTypeOfCode = BuildEvalTypeMap();

static constexpr std::array<int16_t*, 256> BuildEvalRowByCode() {
    std::array<int16_t*, 256> rows{};
    for (int code = 0; code < 256; code++) {
        const uint8_t type = evalTypeOfCode.type[code];
        rows[code] = type == EvalTypeCount ? nullptr : evalTable[type][code & 1];
    }
    return rows;
}
extern const std::array<int16_t*, 256> evalRowByCode = BuildEvalRowByCode();

// Row handed out for a code with no kind bit: such a piece adds nothing to psqSum. Callers only read it.
static int16_t noPieceRow[SquareCount];

void InitMaterialValues() {
    // 1. Clear every entry.
    memset(materialValue, 0, sizeof(materialValue));
    // 2. Half the middle-game pawn value, in either phase.
    const int32_t halfPawn = settings.middleValue[KindPawn] / 2;
    // 3. The value set of the current phase.
    const int32_t* value = endgamePhase ? settings.endValue : settings.middleValue;
    // 4. Both colours of each kind.
    for (int colour = 0; colour < 2; colour++) {
        materialValue[Pawn | colour] = static_cast<int16_t>(value[KindPawn]);
        materialValue[Knight | colour] = static_cast<int16_t>(value[KindKnight]);
        materialValue[Bishop | colour] = static_cast<int16_t>(value[KindBishop] + (bishopBonusOn == 1 ? halfPawn : 0));
        materialValue[Rook | colour] = static_cast<int16_t>(value[KindRook]);
        materialValue[Queen | colour] = static_cast<int16_t>(value[KindQueen]);
        materialValue[King | colour] = static_cast<int16_t>(value[KindKing]);
    }
}

void BuildEvalTables(Position& pos) {
    // 1. Clear all twelve rows.
    memset(evalTable, 0, sizeof(evalTable));
    // 2. Copy the source tables of the current phase onto the playable squares.
    for (int file = 1; file <= 8; file++) {
        for (int rank = 1; rank <= 8; rank++) {
            const Square s = MakeSquare(file, rank);
            evalTable[EvalKnight][White][s] = knightTable.value[s];
            evalTable[EvalKnight][Black][s] = knightTable.value[s];
            evalTable[EvalKing][White][s] = kingTable.value[s];
            evalTable[EvalKing][Black][s] = kingTable.value[s];
            evalTable[EvalBishop][White][s] = whiteBishopTable.value[s];
            evalTable[EvalBishop][Black][s] = blackBishopTable.value[s];
            evalTable[EvalRook][White][s] = whiteRookTable.value[s];
            evalTable[EvalRook][Black][s] = blackRookTable.value[s];
            evalTable[EvalQueen][White][s] = whiteQueenTable.value[s];
            evalTable[EvalQueen][Black][s] = blackQueenTable.value[s];
            if (endgamePhase == 0) {
                evalTable[EvalPawn][White][s] = static_cast<int16_t>(whitePawnMiddleTable.value[s] + 54 - 6 * rank);
                evalTable[EvalPawn][Black][s] = static_cast<int16_t>(blackPawnMiddleTable.value[s] + 6 * rank);
            } else {
                evalTable[EvalPawn][White][s] = static_cast<int16_t>(whitePawnEndTable.value[s] + 6 * rank);
                evalTable[EvalPawn][Black][s] = static_cast<int16_t>(blackPawnEndTable.value[s] + 54 - 6 * rank);
            }
        }
    }
    // 3. The sums of the current position.
    ComputePsqSums(pos);
}

int16_t PsqSumOf(Position& pos, int colour) {
    uint16_t sum = 0;
    for (int i = 0; i < pos.pieceCount[colour]; i++) {
        const PieceEntry& entry = pos.pieceList[colour][i];
        sum = static_cast<uint16_t>(sum + GetEvalTable(entry.piece, colour)[entry.square]);
    }
    return static_cast<int16_t>(sum);
}

int16_t StaticEval(Position& pos) {
    const int side = pos.sideToMove;
    const int other = side ^ 1;
    return static_cast<int16_t>(pos.psqSum[side] + pos.material[side] - pos.psqSum[other] - pos.material[other]);
}

void ComputePsqSums(Position& pos) {
    pos.psqSum[White] = PsqSumOf(pos, White);
    // Quirk: every recomputation writes an empty line between the two sums, which xboard clients see in the
    // output. A UCI session prints only UCI lines.
    if (!game.uciMode) CorePrint("\n");
    pos.psqSum[Black] = PsqSumOf(pos, Black);
}

int16_t* GetEvalTable(Piece code, int colour) {
    const uint8_t type = evalTypeOfCode.type[code];
    if (type == EvalTypeCount) {
        CorePrintf("ERROR: wrong piece %d in GetEvalTable\n", code);
        return noPieceRow;
    }
    return evalTable[type][colour];
}

// Divides every entry of a source table by divisor, truncating toward zero.
static void DivideTable(SourceTable& table, int divisor) {
    for (int i = 0; i < SquareCount; i++) table.value[i] = static_cast<int16_t>(table.value[i] / divisor);
}

void ScaleEvalTables() {
    // 1. The divisor: 1000 over the pawn value (12 with the default 80).
    const int pawnValue = materialValue[Pawn | White];
    // A pawn value of 0 (division by zero) or of a size above 1000 (divisor 0) gives no divisor: no scaling.
    if (pawnValue == 0) return;
    const int divisor = 1000 / pawnValue;
    if (divisor == 0) return;
    // 2. The engine side's tables of the current phase, and the kings' table.
    const bool white = game.engineSide == White;
    if (endgamePhase == 0) {
        DivideTable(white ? whitePawnMiddleTable : blackPawnMiddleTable, divisor);
    } else {
        DivideTable(white ? whitePawnEndTable : blackPawnEndTable, divisor);
        DivideTable(white ? whiteRookTable : blackRookTable, divisor);
    }
    DivideTable(kingTable, divisor);
}

void SwitchToEndgameIfDue(Position& pos) {
    if (endgamePhase == 0 && pos.material[Black] <= 5000 && pos.material[White] <= 5000) {
        endgamePhase = 1;
        ScaleEvalTables();
    }
}

// The working source tables in one fixed order.
static SourceTable* const workingTables[12] = {&knightTable,          &kingTable,         &whiteBishopTable,
                                               &blackBishopTable,     &whiteRookTable,    &blackRookTable,
                                               &whiteQueenTable,      &blackQueenTable,   &whitePawnMiddleTable,
                                               &blackPawnMiddleTable, &whitePawnEndTable, &blackPawnEndTable};

void SaveEvalState(EvalState* state) {
    memcpy(state->materialValue, materialValue, sizeof materialValue);
    memcpy(state->evalTable, evalTable, sizeof evalTable);
    state->endgamePhase = endgamePhase;
    state->bishopBonusOn = bishopBonusOn;
    state->captureAdjustment = captureAdjustment;
    for (int i = 0; i < 12; i++) state->source[i] = *workingTables[i];
}

void RestoreEvalState(const EvalState& state) {
    memcpy(materialValue, state.materialValue, sizeof materialValue);
    memcpy(evalTable, state.evalTable, sizeof evalTable);
    endgamePhase = state.endgamePhase;
    bishopBonusOn = state.bishopBonusOn;
    captureAdjustment = state.captureAdjustment;
    for (int i = 0; i < 12; i++) *workingTables[i] = state.source[i];
}

void ResetSourceTables() {
    knightTable = builtInKnightTable;
    whiteBishopTable = builtInWhiteBishopTable;
    blackBishopTable = builtInBlackBishopTable;
    whiteRookTable = builtInWhiteRookTable;
    blackRookTable = builtInBlackRookTable;
    whiteQueenTable = builtInWhiteQueenTable;
    blackQueenTable = builtInBlackQueenTable;
    kingTable = builtInKingTable;
    whitePawnMiddleTable = builtInWhitePawnMiddleTable;
    blackPawnMiddleTable = builtInBlackPawnMiddleTable;
    whitePawnEndTable = builtInWhitePawnEndTable;
    blackPawnEndTable = builtInBlackPawnEndTable;
}

void ResetEvalState() {
    memset(materialValue, 0, sizeof materialValue);
    memset(evalTable, 0, sizeof evalTable);
    endgamePhase = 0;
    bishopBonusOn = 1;
    captureAdjustment = 1;
    ResetSourceTables();
}
