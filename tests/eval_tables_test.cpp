// Material values, piece-square tables and sums, the eval table choice and the table-scaling step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "frontend/reset.h"
#include "gamecontrol.h"
#include "settings.h"

// Saves and restores the process-wide values these tests change, and starts each test from InitAll with the
// built-in source tables.
class EvalTables : public testing::Test {
protected:
    // The order matters: the old values are saved before anything is reset, and ResetSourceTables
    // comes last because InitAll scales the engine side's source tables, which would otherwise
    // start the tests changed.
    void SetUp() override {
        savedSettings = settings;
        savedEngineSide = game.engineSide;
        savedPhase = endgamePhase;
        savedBonus = bishopBonusOn;
        memcpy(savedEvalTable, evalTable, sizeof(evalTable));
        // Copies the tables themselves, not the pointers, so TearDown can write them back through
        // the same list in the same order.
        for (int i = 0; i < 12; i++) savedSources[i] = *sources[i];
        ResetEngineState();   // process-start values, whatever earlier tests in this process left
        InitAll();
        ResetSourceTables();
    }
    void TearDown() override {
        settings = savedSettings;
        game.engineSide = savedEngineSide;
        endgamePhase = savedPhase;
        bishopBonusOn = savedBonus;
        for (int i = 0; i < 12; i++) *sources[i] = savedSources[i];
        // materialValue is not saved but rebuilt, so this must follow the restoring of the
        // settings, the phase and the bonus switch it is worked out from.
        InitMaterialValues();
        memcpy(evalTable, savedEvalTable, sizeof(evalTable));
    }
    // BuildEvalTables without its newline in the test output.
    static void Build() {
        testing::internal::CaptureStdout();
        BuildEvalTables(pos);
        testing::internal::GetCapturedStdout();
    }
    Settings savedSettings;
    uint8_t savedEngineSide = 0;
    int savedPhase = 0;
    int savedBonus = 1;
    int16_t savedEvalTable[EvalTypeCount][2][SquareCount];
    // Points at the global source tables that scaling changes in place; a table missing here would
    // carry its changes into later tests.
    SourceTable* const sources[12] = {&knightTable,          &kingTable,         &whiteBishopTable,
                                      &blackBishopTable,     &whiteRookTable,    &blackRookTable,
                                      &whiteQueenTable,      &blackQueenTable,   &whitePawnMiddleTable,
                                      &blackPawnMiddleTable, &whitePawnEndTable, &blackPawnEndTable};
    SourceTable savedSources[12];
};

// White codes are odd and black ones even, as with bishops 9 and 8. The bishop bonus is half the
// middle-game pawn value: 325 + 80 / 2 = 365. Rows whose middle and end values differ show which
// of the two the phase picks.
TEST_F(EvalTables, MaterialValuesByPhaseAndBonus) {
    struct Case {
        const char* what;
        int phase;
        int bonus;
        int kind;
        int32_t middle;
        int32_t end;
        Piece code;
        int16_t expected;
    };
    static const Case cases[] = {
        {"default pawn", 0, 1, KindPawn, 80, 80, 3, 80},
        {"bishop with bonus", 0, 1, KindBishop, 325, 325, 9, 365},
        {"black bishop with bonus", 0, 1, KindBishop, 325, 325, 8, 365},
        {"bishop without bonus", 0, 0, KindBishop, 325, 325, 9, 325},
        {"default rook", 0, 1, KindRook, 500, 500, 17, 500},
        {"default queen", 0, 1, KindQueen, 975, 975, 33, 975},
        {"default king", 0, 1, KindKing, 3200, 3200, 65, 3200},
        {"middle-game rook 450", 0, 1, KindRook, 450, 500, 16, 450},
        {"middle-game rook 450, white", 0, 1, KindRook, 450, 500, 17, 450},
        {"endgame bishop 300", 1, 0, KindBishop, 325, 300, 8, 300},
        {"endgame bishop 300, white", 1, 0, KindBishop, 325, 300, 9, 300},
        {"endgame knight", 1, 1, KindKnight, 325, 290, 5, 290},
        {"endgame pawn", 1, 1, KindPawn, 80, 100, 2, 100},
    };
    for (const Case& c : cases) {
        // Each row starts from the saved settings, so the values a previous row set for another
        // kind do not leak into it.
        settings = savedSettings;
        settings.middleValue[c.kind] = c.middle;
        settings.endValue[c.kind] = c.end;
        endgamePhase = c.phase;
        bishopBonusOn = c.bonus;
        InitMaterialValues();
        EXPECT_EQ(materialValue[c.code], c.expected) << c.what;
        EXPECT_EQ(materialValue[0], 0) << c.what;
        EXPECT_EQ(materialValue[OffBoard - 1], 0) << c.what;
    }
}

// The two pawn values differ so that the source of the bonus shows: half of 90 gives 370, while
// half of 200 would give 425. The pawn's own entry does follow the phase and becomes 200.
TEST_F(EvalTables, EndgameBishopBonusUsesTheMiddleGamePawn) {
    settings.middleValue[KindPawn] = 90;
    settings.endValue[KindPawn] = 200;
    endgamePhase = 1;
    bishopBonusOn = 1;
    InitMaterialValues();
    EXPECT_EQ(materialValue[9], 325 + 45);
    EXPECT_EQ(materialValue[3], 200);
}

// The sums hold for the built-in tables as SetUp leaves them, before any scaling. The second Build
// is needed because a change of endgamePhase reaches the tables and sums only when they are built
// again.
TEST_F(EvalTables, StartPositionSumsUnscaled) {
    Build();
    EXPECT_EQ(pos.psqSum[White], 526);
    EXPECT_EQ(pos.psqSum[Black], 444);
    endgamePhase = 1;
    Build();
    EXPECT_EQ(pos.psqSum[White], 560);
    EXPECT_EQ(pos.psqSum[Black], 496);
}

TEST_F(EvalTables, PawnValuesOfBothPhases) {
    Build();
    // Of the 54, 42 is the rank term that is left when the source table is all zero, as the
    // scaling test below shows; the other 12 come from the table. For Black on e7 it is 42 + 6.
    EXPECT_EQ(evalTable[EvalPawn][White][MakeSquare(5, 2)], 54);
    EXPECT_EQ(evalTable[EvalPawn][Black][MakeSquare(5, 7)], 48);
    endgamePhase = 1;
    Build();
    EXPECT_EQ(evalTable[EvalPawn][White][MakeSquare(1, 2)], 52);
    EXPECT_EQ(evalTable[EvalPawn][Black][MakeSquare(1, 7)], 62);
}

TEST_F(EvalTables, OffBoardEntriesAreZero) {
    Build();
    for (int type = 0; type < EvalTypeCount; type++)
        for (int colour = 0; colour < 2; colour++)
            for (int s = 0; s < SquareCount; s++) {
                // Squares lie in rows of 16 with the file in the low four bits, so only columns 1
                // to 8 from a1 on are playable. Columns 0 and 9 to 15 and everything before a1
                // must be 0.
                const bool playable = s >= SqA1 && (s & 15) >= 1 && (s & 15) <= 8;
                if (!playable) {
                    ASSERT_EQ(evalTable[type][colour][s], 0) << type << " " << colour << " " << s;
                }
            }
}

// This newline is the output that Build captures and throws away in the other tests.
TEST_F(EvalTables, ComputePsqSumsWritesOneNewline) {
    testing::internal::CaptureStdout();
    ComputePsqSums(pos);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
}

// Pointers are compared, so the call must return the row of evalTable itself and not a copy. The
// second argument picks the colour, not the colour bit in the code: a white bishop asked for as
// Black gets Black's row.
TEST_F(EvalTables, EvalTableChoiceByPieceCode) {
    Build();
    EXPECT_EQ(GetEvalTable(Pawn | White, White), evalTable[EvalPawn][White]);
    EXPECT_EQ(GetEvalTable(Knight, Black), evalTable[EvalKnight][Black]);
    EXPECT_EQ(GetEvalTable(Bishop | White, Black), evalTable[EvalBishop][Black]);
    EXPECT_EQ(GetEvalTable(Rook, White), evalTable[EvalRook][White]);
    EXPECT_EQ(GetEvalTable(Queen | White, White), evalTable[EvalQueen][White]);
    EXPECT_EQ(GetEvalTable(King, Black), evalTable[EvalKing][Black]);
    // None of these codes holds a piece kind; 1 is the white bit alone. Besides the message, the
    // caller must get a row it can index, with 0 for each square.
    for (Piece bad : {Piece{0}, Piece{1}, Piece{128}}) {
        testing::internal::CaptureStdout();
        const int16_t* row = GetEvalTable(bad, White);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: wrong piece " + std::to_string(bad) + " in GetEvalTable\n");
        ASSERT_NE(row, nullptr);
        for (int s = 0; s < SquareCount; s++) ASSERT_EQ(row[s], 0);
    }
}

// True when every playable entry of the table is 0.
static bool AllZero(const SourceTable& table) {
    for (int i = 0; i < SquareCount; i++)
        if (table.value[i] != 0) return false;
    return true;
}

// One division by 12 would leave 9 of the king table's 110 on e1, so an all-zero table shows that
// InitAll shrinks it further than the single step tested below. Both sides share the king table,
// so it is emptied for either engine side, while of the middle-game pawn tables only the engine
// side's is.
TEST_F(EvalTables, ScalingAfterInitAllZeroesTheEngineSidesTables) {
    for (uint8_t side : {Black, White}) {
        // The side must be set before InitAll, which picks the tables to scale by it. The reset in
        // between undoes the previous round.
        game.engineSide = side;
        ResetSourceTables();
        InitAll();
        EXPECT_TRUE(AllZero(kingTable));
        EXPECT_EQ(AllZero(whitePawnMiddleTable), side == White);
        EXPECT_EQ(AllZero(blackPawnMiddleTable), side == Black);
        EXPECT_FALSE(AllZero(whiteRookTable));
        EXPECT_FALSE(AllZero(blackRookTable));
        // The other side's tables and the rest keep their values.
        EXPECT_EQ(knightTable.value[MakeSquare(4, 4)], 16);
        Build();
        EXPECT_EQ(evalTable[EvalKing][White][SqE1], 0);
        // The engine side's pawns keep only the rank term.
        const Square pawnSquare = side == Black ? MakeSquare(5, 7) : MakeSquare(5, 2);
        EXPECT_EQ(evalTable[EvalPawn][side][pawnSquare], 42);
    }
}

// The divisor is 1000 over the pawn value in whole numbers: 1000 / 80 = 12. In the endgame phase
// with White as the engine side, the king, white rook and white endgame pawn tables shrink (110 to
// 9, 30 to 2, 40 to 3), while the black tables and the middle-game pawn table stay.
TEST_F(EvalTables, OneScalingStepDividesByTwelve) {
    game.engineSide = White;
    endgamePhase = 1;
    ScaleEvalTables();
    EXPECT_EQ(kingTable.value[SqE1], 110 / 12);
    EXPECT_EQ(whiteRookTable.value[SqD1], 30 / 12);
    EXPECT_EQ(whitePawnEndTable.value[MakeSquare(1, 2)], 40 / 12);
    EXPECT_EQ(blackRookTable.value[SqD1], 30);
    EXPECT_EQ(blackPawnEndTable.value[MakeSquare(1, 2)], 25);
    EXPECT_EQ(whitePawnMiddleTable.value[MakeSquare(4, 2)], 16);
    // Negative entries truncate toward zero.
    game.engineSide = Black;
    endgamePhase = 0;
    ResetSourceTables();
    ScaleEvalTables();
    EXPECT_EQ(blackPawnMiddleTable.value[MakeSquare(8, 1)], 0);
    EXPECT_EQ(blackPawnMiddleTable.value[MakeSquare(4, 1)], 1);
}

TEST_F(EvalTables, PawnValueWithoutDivisorSkipsScaling) {
    // 0 cannot be divided by, and for 1001, 5000 and -1001 the quotient of 1000 is 0, which cannot
    // serve as a divisor either. Both phases get the value, so the result does not hang on
    // endgamePhase.
    for (int32_t pawn : {0, 1001, 5000, -1001}) {
        settings.middleValue[KindPawn] = pawn;
        settings.endValue[KindPawn] = pawn;
        // The new pawn value reaches materialValue only through this call, so it has to come
        // before the scaling.
        InitMaterialValues();
        ResetSourceTables();
        ScaleEvalTables();
        // With the default pawn of 80 this entry would fall to 9, so an unchanged 110 shows the
        // step was skipped.
        EXPECT_EQ(kingTable.value[SqE1], 110) << pawn;
        EXPECT_EQ(blackPawnMiddleTable.value[MakeSquare(4, 1)], 16) << pawn;
    }
    // A pawn value of 1000 still divides, by 1.
    settings.middleValue[KindPawn] = 1000;
    InitMaterialValues();
    ScaleEvalTables();
    EXPECT_EQ(kingTable.value[SqE1], 110);
}
