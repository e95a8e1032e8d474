// The 48-bit generator against the C library, the drawn keys, their check and the table choice by code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board/hashkeys.h"
#include "frontend/gamesetup.h"

// Compares doubles for exact equality, since both generators must go through the same 48-bit
// states. The seeds include both sides of the 16-bit boundary and values with the top bit set,
// where a carry or sign mistake would show.
TEST(EvalRandom, SequenceMatchesTheLibraryGenerator) {
    static const uint32_t seeds[] = {0, 1, 42, 0xFFFF, 0x10000, 1700000000u, 0xDEADBEEFu, 0xFFFFFFFFu};
    for (uint32_t seed : seeds) {
        SeedRandom(seed);
        srand48(static_cast<long>(seed));
        for (int i = 0; i < 2000; i++) {
            const double expected = drand48();
            const double got = NextRandom();
            ASSERT_EQ(got, expected) << "seed " << seed << " draw " << i;
            ASSERT_GE(got, 0.0);
            ASSERT_LT(got, 1.0);
        }
    }
}

// Every piece-table entry that is not a playable square.
static bool OffBoardSquare(int s) { return s < SqA1 || (s & 15) < 1 || (s & 15) > 8; }

// Tries 300 seeds. Zero and nonzero entries are tested here directly, while uniqueness rests on
// CheckHashKeys printing nothing.
TEST(EvalHashKeys, KeysAreNonzeroUniqueAndOnlyOnPlayableSquares) {
    // Each element points to the two colour rows of one table, so the tables can be indexed as
    // kind, colour, square without copying them.
    HashKey(*const tables[6])[SquareCount] = {pawnHashTable, knightHashTable, bishopHashTable,
                                              rookHashTable, queenHashTable,  kingHashTable};
    // The seed settings are globals shared with the other tests, so they are saved here and put
    // back at the end.
    const int savedFixed = hashSeedFixed;
    const uint32_t savedValue = hashSeedValue;
    hashSeedFixed = 1;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        // The product wraps modulo 2^32. As the multiplier is odd, different loop values still
        // give different seeds, spread over the whole 32-bit range.
        hashSeedValue = seed * 2654435761u;
        InitHashKeys();
        for (int kind = 0; kind < 6; kind++)
            for (int colour = 0; colour < 2; colour++)
                for (int s = 0; s < SquareCount; s++) {
                    const HashKey& key = tables[kind][colour][s];
                    if (OffBoardSquare(s)) {
                        ASSERT_TRUE(key.low == 0 && key.high == 0) << kind << " " << colour << " " << s;
                    } else {
                        ASSERT_NE(key.low, 0u);
                        ASSERT_NE(key.high, 0u);
                    }
                }
        // Files count from 1, so entry 0 belongs to no file; being zero, it would change nothing
        // if XORed into a key.
        ASSERT_TRUE(enPassantHashTable[0].low == 0 && enPassantHashTable[0].high == 0);
        for (int file = 1; file <= 8; file++) ASSERT_NE(enPassantHashTable[file].low, 0u);
        ASSERT_NE(movedHash.high, 0u);
        testing::internal::CaptureStdout();
        CheckHashKeys();
        ASSERT_EQ(testing::internal::GetCapturedStdout(), "") << "seed " << hashSeedValue;
    }
    hashSeedFixed = savedFixed;
    hashSeedValue = savedValue;
}

TEST(EvalHashKeys, FixedSeedRedrawsTheSameKeysInDrawOrder) {
    const int savedFixed = hashSeedFixed;
    const uint32_t savedValue = hashSeedValue;
    hashSeedFixed = 1;
    hashSeedValue = 12345;
    InitHashKeys();
    // These two are copied because the second InitHashKeys below rewrites the tables in place.
    const HashKey firstA1 = pawnHashTable[White][SqA1];
    const HashKey lastCastle = castlingHashTable[Black][1];
    // The first two draws of the seed are the low and high halves of the white pawn's key on a1.
    SeedRandom(12345);
    // Repeats the conversion from draw to key half by hand. NextRandom stays below 1, so the
    // product is below 4294967295 and the cast cannot overflow. The two checks must stay in this
    // order, as each call consumes a draw.
    EXPECT_EQ(firstA1.low, static_cast<uint32_t>(NextRandom() * 4294967295.0));
    EXPECT_EQ(firstA1.high, static_cast<uint32_t>(NextRandom() * 4294967295.0));
    // The generator now stands two draws into the sequence, so equal keys prove that InitHashKeys
    // seeds it again with the fixed value.
    InitHashKeys();
    EXPECT_EQ(pawnHashTable[White][SqA1].low, firstA1.low);
    EXPECT_EQ(castlingHashTable[Black][1].high, lastCastle.high);
    hashSeedFixed = savedFixed;
    hashSeedValue = savedValue;
}

// Plants one fault at a time and compares the complete output. Both keys of an equal pair must be
// reported, and in the order of the tables, not of the copying: in the castling case Black's entry
// comes before White's. A zero key is reported in the same words as a duplicate.
TEST(EvalHashKeys, CheckReportsEveryOffendingKey) {
    const int savedFixed = hashSeedFixed;
    const uint32_t savedValue = hashSeedValue;
    hashSeedFixed = 1;
    hashSeedValue = 777;
    // Each case copies one key over another (or zeroes it when there is no source).
    struct Case {
        const char* what;
        HashKey* target;
        const HashKey* source;
        const char* lines;
    };
    static const Case cases[] = {
        {"piece duplicate", &knightHashTable[White][SqA1], &pawnHashTable[Black][SqH8],
         "ERROR: knightHashTable[ White ][ a1 ] not unique\nERROR: pawnHashTable[ Black ][ h8 ] not unique\n"},
        {"zero key", &movedHash, nullptr, "ERROR: movedHash not unique\n"},
        {"en passant", &enPassantHashTable[5], &enPassantHashTable[3],
         "ERROR: enPassantHashTable[ C ] not unique\nERROR: enPassantHashTable[ E ] not unique\n"},
        {"castling", &castlingHashTable[White][1], &castlingHashTable[Black][0],
         "ERROR: castlingHashTable[ Black ][ 0 ] not unique\nERROR: castlingHashTable[ White ][ 1 ] not unique\n"},
        {"piece and move key", &movedHash, &kingHashTable[Black][SqE8],
         "ERROR: kingHashTable[ Black ][ e8 ] not unique\nERROR: movedHash not unique\n"},
    };
    for (const Case& c : cases) {
        // Draws fresh keys first, which also removes the fault planted by the previous case.
        InitHashKeys();
        *c.target = c.source ? *c.source : HashKey{0, 0};
        testing::internal::CaptureStdout();
        CheckHashKeys();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.lines) << c.what;
    }
    hashSeedFixed = savedFixed;
    hashSeedValue = savedValue;
    // The last case left movedHash equal to a king key; this final draw replaces it before other
    // tests use the tables.
    InitHashKeys();
}

// Compares addresses, so it checks which table and colour row is returned, whatever keys are in
// it. The low bit of the code gives the colour: 3 is a white pawn, 64 a black king.
TEST(EvalHashKeys, TableChoiceByPieceCode) {
    InitHashKeys();
    EXPECT_EQ(GetHashTable(3), pawnHashTable[White]);
    EXPECT_EQ(GetHashTable(64), kingHashTable[Black]);
    EXPECT_EQ(GetHashTable(Knight | White), knightHashTable[White]);
    EXPECT_EQ(GetHashTable(Bishop), bishopHashTable[Black]);
    EXPECT_EQ(GetHashTable(Rook | White), rookHashTable[White]);
    EXPECT_EQ(GetHashTable(Queen), queenHashTable[Black]);
    // 0 and 1 have no piece bit, and 128 and 129 have one that no piece uses. All four must give
    // nullptr and a message with the code as a number, so a caller with a doubtful code has to
    // test the result.
    for (Piece bad : {Piece{0}, Piece{1}, Piece{128}, Piece{129}}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(GetHashTable(bad), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "ERROR: wrong piece " + std::to_string(bad) + " in GetHashTable\n");
    }
}
