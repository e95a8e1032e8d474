// Zobrist keys: the 48-bit generator, drawing, the uniqueness check and the table choice by piece code.
#include "board/hashkeys.h"
#include "coreoutput.h"

#include <cstdio>
#include <ctime>

HashKey pawnHashTable[2][SquareCount];
HashKey knightHashTable[2][SquareCount];
HashKey bishopHashTable[2][SquareCount];
HashKey rookHashTable[2][SquareCount];
HashKey queenHashTable[2][SquareCount];
HashKey kingHashTable[2][SquareCount];
HashKey enPassantHashTable[9];
HashKey castlingHashTable[2][2];
HashKey movedHash;
int hashSeedFixed = 0;
uint32_t hashSeedValue = 0;

// Generator state: X = x2 * 2^32 + x1 * 2^16 + x0, with X' = (a * X + c) mod 2^48.
static uint16_t randomLimb[3];
static uint64_t randomMultiplier;
static uint16_t randomAddend;

// The six piece key tables in the order of the kind bits pawn..king.
static HashKey (*const pieceKeyTables[6])[SquareCount] = {pawnHashTable, knightHashTable, bishopHashTable,
                                                          rookHashTable, queenHashTable,  kingHashTable};
static const char* const pieceKeyTableNames[6] = {"pawnHashTable", "knightHashTable", "bishopHashTable",
                                                  "rookHashTable", "queenHashTable",  "kingHashTable"};

// Kind index (0 pawn .. 5 king) of each piece code by its first kind bit; 6 for a code with none.
struct KindMap {
    uint8_t kind[256];
};
static constexpr KindMap BuildKindMap() {
    KindMap map{};
    for (int code = 0; code < 256; code++) {
        uint8_t kind = 6;
        for (int k = 5; k >= 0; k--)
            if (code & (Pawn << k)) kind = static_cast<uint8_t>(k);
        map.kind[code] = kind;
    }
    return map;
}
static constexpr KindMap kindOfCode = BuildKindMap();

static constexpr std::array<HashKey*, 256> BuildKeyTableByCode() {
    HashKey(*const tables[6])[SquareCount] = {pawnHashTable, knightHashTable, bishopHashTable,
                                              rookHashTable, queenHashTable,  kingHashTable};
    std::array<HashKey*, 256> map{};
    for (int code = 0; code < 256; code++) {
        const uint8_t kind = kindOfCode.kind[code];
        map[code] = kind == 6 ? nullptr : tables[kind][code & 1];
    }
    return map;
}
extern const std::array<HashKey*, 256> keyTableByCode = BuildKeyTableByCode();

void SeedRandom(uint32_t seed) {
    randomLimb[0] = 0x330E;
    randomLimb[1] = static_cast<uint16_t>(seed & 0xFFFF);
    randomLimb[2] = static_cast<uint16_t>(seed >> 16);
    randomMultiplier = 0x5DEECE66DULL;
    randomAddend = 0xB;
}

double NextRandom() {
    uint64_t x = (static_cast<uint64_t>(randomLimb[2]) << 32) | (static_cast<uint64_t>(randomLimb[1]) << 16) |
                 randomLimb[0];
    x = (randomMultiplier * x + randomAddend) & 0xFFFFFFFFFFFFULL;
    randomLimb[0] = static_cast<uint16_t>(x);
    randomLimb[1] = static_cast<uint16_t>(x >> 16);
    randomLimb[2] = static_cast<uint16_t>(x >> 32);
    // Every term is exact in a double, so the sum is exactly X / 2^48.
    double r = randomLimb[0] * (1.0 / 281474976710656.0) + randomLimb[1] * (1.0 / 4294967296.0);
    return r + randomLimb[2] * (1.0 / 65536.0);
}

// One nonzero 32-bit half: a draw scaled to 32 bits, drawn again while it is 0.
static uint32_t DrawHalf() {
    uint32_t half = 0;
    while (half == 0) half = static_cast<uint32_t>(NextRandom() * 4294967295.0);
    return half;
}

// One key: the low half first.
static void DrawKey(HashKey* key) {
    key->low = DrawHalf();
    key->high = DrawHalf();
}

void InitHashKeys() {
    // 1. Seed: the fixed seed when one was chosen, else the clock in whole seconds.
    SeedRandom(hashSeedFixed ? hashSeedValue : static_cast<uint32_t>(time(nullptr)));
    // 2. The twelve piece keys of each square, file by file, each file closed by its en-passant key.
    for (int file = 1; file <= 8; file++) {
        for (int rank = 1; rank <= 8; rank++) {
            const Square s = MakeSquare(file, rank);
            for (int kind = 0; kind < 6; kind++) {
                DrawKey(&pieceKeyTables[kind][White][s]);
                DrawKey(&pieceKeyTables[kind][Black][s]);
            }
        }
        DrawKey(&enPassantHashTable[file]);
    }
    // 3. The move key, then the castling keys.
    DrawKey(&movedHash);
    DrawKey(&castlingHashTable[White][0]);
    DrawKey(&castlingHashTable[White][1]);
    DrawKey(&castlingHashTable[Black][0]);
    DrawKey(&castlingHashTable[Black][1]);
}

// Number of the 781 keys in use equal to key in both halves.
static int CountEqualKeys(const HashKey& key) {
    int count = 0;
    for (int kind = 0; kind < 6; kind++)
        for (int colour = 0; colour < 2; colour++)
            for (int file = 1; file <= 8; file++)
                for (int rank = 1; rank <= 8; rank++)
                    count += KeyEquals(pieceKeyTables[kind][colour][MakeSquare(file, rank)], key);
    for (int file = 1; file <= 8; file++) count += KeyEquals(enPassantHashTable[file], key);
    count += KeyEquals(movedHash, key);
    for (int colour = 0; colour < 2; colour++)
        for (int i = 0; i < 2; i++) count += KeyEquals(castlingHashTable[colour][i], key);
    return count;
}

// A key is unique when it is not zero in both halves and no other key equals it.
static bool KeyIsUnique(const HashKey& key) {
    if (key.low == 0 && key.high == 0) return false;
    return CountEqualKeys(key) == 1;
}

void CheckHashKeys() {
    // 1. Piece keys square by square, file by file, each file followed by its en-passant key.
    for (int file = 1; file <= 8; file++) {
        for (int rank = 1; rank <= 8; rank++) {
            const Square s = MakeSquare(file, rank);
            for (int kind = 0; kind < 6; kind++) {
                if (!KeyIsUnique(pieceKeyTables[kind][White][s]))
                    CorePrintf("ERROR: %s[ White ][ %c%d ] not unique\n", pieceKeyTableNames[kind], (s & 15) + 96,
                               RankOf(s));
                if (!KeyIsUnique(pieceKeyTables[kind][Black][s]))
                    CorePrintf("ERROR: %s[ Black ][ %c%d ] not unique\n", pieceKeyTableNames[kind], (s & 15) + 96,
                               RankOf(s));
            }
        }
        if (!KeyIsUnique(enPassantHashTable[file]))
            CorePrintf("ERROR: enPassantHashTable[ %c ] not unique\n", file + 64);
    }
    // 2. The move key.
    if (!KeyIsUnique(movedHash)) CorePrint("ERROR: movedHash not unique\n");
    // 3. The castling keys, White then Black for each index.
    for (int i = 0; i < 2; i++) {
        if (!KeyIsUnique(castlingHashTable[White][i]))
            CorePrintf("ERROR: castlingHashTable[ White ][ %d ] not unique\n", i);
        if (!KeyIsUnique(castlingHashTable[Black][i]))
            CorePrintf("ERROR: castlingHashTable[ Black ][ %d ] not unique\n", i);
    }
}

HashKey* GetHashTable(Piece code) {
    const uint8_t kind = kindOfCode.kind[code];
    if (kind == 6) {
        CorePrintf("ERROR: wrong piece %d in GetHashTable\n", code);
        return nullptr;
    }
    return pieceKeyTables[kind][code & 1];
}
