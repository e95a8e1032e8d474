// Bitboard tables: the leapers' attack sets, the lines between squares and the slider tables, built at
// start-up; the agreement of the sets with the board.
#include "board/bitboards.h"

Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard pawnAttacks[2][64];
Bitboard betweenBits[64][64];
Bitboard lineBits[64][64];
Bitboard directionRays[64][8];
Bitboard bishopLines[64];
Bitboard rookLines[64];
SliderMagic bishopMagics[64];
SliderMagic rookMagics[64];

// Multipliers that map each square's relevant occupancies to distinct table slots (or slots of equal
// attack sets), found once by a search over sparse random numbers.
static const Bitboard rookMultipliers[64] = {
    0x1080004008801020ull, 0x0840092002c03000ull, 0x1900200010400900ull, 0x0880100008000480ull, 0x4200100420080200ull,
    0x8100020100080400ull, 0x0200040110886200ull, 0x0200008040220411ull, 0x0404800084400220ull, 0x0000401000402000ull,
    0x0086001081220440ull, 0x0408800800100280ull, 0x000a001201040820ull, 0x8848800200840080ull, 0x4001000100040200ull,
    0x0442000102105084ull, 0x9080010020804100ull, 0x0040404000201009ull, 0x0000808010002009ull, 0x2200090021d00100ull,
    0x0008008008040080ull, 0x0004004002010040ull, 0x0011040008015042ull, 0x00000a0001768104ull, 0x0000800080204009ull,
    0x2010004140002001ull, 0x9800200280100080ull, 0x1000100080080080ull, 0x0442000a00049020ull, 0x2100040080020080ull,
    0x0800120400900148ull, 0x0010040a00128541ull, 0x2800804000800030ull, 0x1010002000400041ull, 0x4000200011004100ull,
    0x0610008410800800ull, 0x0400802402800800ull, 0xc100020080800400ull, 0x0002000802000401ull, 0x0182085882000401ull,
    0x0220204000808000ull, 0x2860100040024022ull, 0x0001002004110040ull, 0x99101042000a0020ull, 0x0004080004008080ull,
    0x0010040002008080ull, 0x2012004881020004ull, 0x8300842444820011ull, 0x0088403882010200ull, 0x0820400080210100ull,
    0x0110910040a00300ull, 0x0801100280080480ull, 0x0242009008200600ull, 0x1002000489500200ull, 0x0040800200010080ull,
    0x0091800041000080ull, 0x0000209300488001ull, 0x04c1002414824001ull, 0x020020000b001041ull, 0x7000100004200901ull,
    0x8002002004100802ull, 0x30010002084c0007ull, 0x0888221800813004ull, 0x4000002840840112ull,
};
static const Bitboard bishopMultipliers[64] = {
    0xa010041108003100ull, 0x006082020a002900ull, 0x6810010619200000ull, 0x08281a0520000408ull, 0x0001104001000400ull,
    0x0018901008048400ull, 0x00040a0210245280ull, 0x000200210808a402ull, 0x9140048410821200ull, 0x0800091010820041ull,
    0x20504804832202c0ull, 0x0100091401081000ull, 0x8021011140000012ull, 0x0810020804450400ull, 0x208b0542109008a2ull,
    0x0080084a08040204ull, 0x0040e2a80811244cull, 0x2505022008008108ull, 0x0430220100420040ull, 0x010a040420220040ull,
    0x1105000290400000ull, 0x0093001200822120ull, 0x4000a62048043004ull, 0x280120048a015004ull, 0x006090002a020814ull,
    0x44042000240800d0ull, 0x01102800040a4400ull, 0x1004080080220040ull, 0x0001001011004024ull, 0x0010044000805040ull,
    0x0914041200820100ull, 0x0004821012821480ull, 0x0024040500c05021ull, 0x0088611002080200ull, 0x0116080a00040020ull,
    0x4000020080080080ull, 0x2450450140840040ull, 0x0000880201484100ull, 0x0222020404020092ull, 0x8081110600002e00ull,
    0x2842101105000801ull, 0x1100809008001025ull, 0x00020202221c0400ull, 0x0422014022009020ull, 0x0210046102100c00ull,
    0xc004008082029102ull, 0x00aa461801101200ull, 0x0404080080201108ull, 0x020542108c205002ull, 0x0410544804100100ull,
    0x0040910841100000ull, 0x0400200042021100ull, 0x00004204850400c0ull, 0x0200100410a42102ull, 0x1040020801210102ull,
    0x0805040410420000ull, 0x2884804130100200ull, 0x800c262201242000ull, 0x1058000194108800ull, 0x0014221054420204ull,
    0x0104000012a02200ull, 0x0200881003300100ull, 0x0140400202840100ull, 0x0402020801010201ull,
};

// Entries of the slider tables: 2^(relevant bits) per square, 102400 for the rooks and 5248 for the bishops.
constexpr int SliderTableSize = 102400 + 5248;
static Bitboard sliderTable[SliderTableSize];

// The set of (file, rank) when it lies on the board (both 0..7), else none.
static Bitboard BitAt(int file, int rank) {
    if (file < 0 || file > 7 || rank < 0 || rank > 7) return 0;
    return Bitboard(1) << (rank * 8 + file);
}

// Squares a slider on i reaches along the four steps (file, rank) over the occupancy occ, blockers included.
static Bitboard WalkAttacks(int i, const int steps[4][2], Bitboard occ) {
    Bitboard a = 0;
    for (int d = 0; d < 4; d++) {
        int f = (i & 7) + steps[d][0], r = (i >> 3) + steps[d][1];
        for (Bitboard b; (b = BitAt(f, r)) != 0; f += steps[d][0], r += steps[d][1]) {
            a |= b;
            if (occ & b) break;
        }
    }
    return a;
}

static const int bishopSteps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
static const int rookSteps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};

// The occupancy bits that can change a slider's attacks from i: its empty-board rays without their last square.
static Bitboard RelevantMask(int i, const int steps[4][2]) {
    Bitboard m = 0;
    for (int d = 0; d < 4; d++) {
        int f = (i & 7) + steps[d][0], r = (i >> 3) + steps[d][1];
        while (BitAt(f + steps[d][0], r + steps[d][1])) {
            m |= BitAt(f, r);
            f += steps[d][0];
            r += steps[d][1];
        }
    }
    return m;
}

// Slot of an occupancy in a square's table, as SliderAttacks computes it.
static unsigned SliderSlot(const SliderMagic& m, Bitboard occ) {
#if defined(__BMI2__) && defined(VELMORA_PEXT)
    return static_cast<unsigned>(_pext_u64(occ, m.mask));
#else
    return static_cast<unsigned>(((occ & m.mask) * m.magic) >> m.shift);
#endif
}

// Fills one kind's tables from *next on, every subset of each square's mask in turn.
static void BuildSliderTables(SliderMagic* magics, const Bitboard* multipliers, const int steps[4][2],
                              Bitboard** next) {
    for (int i = 0; i < 64; i++) {
        SliderMagic& m = magics[i];
        m.mask = RelevantMask(i, steps);
        m.magic = multipliers[i];
        m.shift = static_cast<unsigned>(64 - PopCount(m.mask));
        m.attacks = *next;
        Bitboard subset = 0;
        do {
            (*next)[SliderSlot(m, subset)] = WalkAttacks(i, steps, subset);
            subset = (subset - m.mask) & m.mask;
        } while (subset);
        *next += Bitboard(1) << PopCount(m.mask);
    }
}

// The leapers' sets and the lines between every two squares.
static void BuildLeapersAndLines() {
    static const int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int i = 0; i < 64; i++) {
        const int f = i & 7, r = i >> 3;
        knightAttacks[i] = kingAttacks[i] = 0;
        for (const auto& s : knightSteps) knightAttacks[i] |= BitAt(f + s[0], r + s[1]);
        for (int df = -1; df <= 1; df++)
            for (int dr = -1; dr <= 1; dr++)
                if (df || dr) kingAttacks[i] |= BitAt(f + df, r + dr);
        pawnAttacks[White][i] = BitAt(f - 1, r + 1) | BitAt(f + 1, r + 1);
        pawnAttacks[Black][i] = BitAt(f - 1, r - 1) | BitAt(f + 1, r - 1);
    }
    // Rays by order: the (file, rank) step of each.
    static const int orderSteps[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {0, -1}, {1, -1}, {1, 0}, {-1, -1}, {-1, 0}};
    for (int i = 0; i < 64; i++) {
        for (int order = 0; order < 8; order++) {
            const int sf = orderSteps[order][0], sr = orderSteps[order][1];
            directionRays[i][order] = 0;
            for (int f = (i & 7) + sf, r = (i >> 3) + sr; BitAt(f, r); f += sf, r += sr)
                directionRays[i][order] |= BitAt(f, r);
        }
        bishopLines[i] = directionRays[i][0] | directionRays[i][2] | directionRays[i][4] | directionRays[i][6];
        rookLines[i] = directionRays[i][1] | directionRays[i][3] | directionRays[i][5] | directionRays[i][7];
    }
    // Lines: from a along the step (sf, sr) toward b when b lies on a rank, file or diagonal through a.
    for (int a = 0; a < 64; a++) {
        for (int b = 0; b < 64; b++) {
            betweenBits[a][b] = lineBits[a][b] = 0;
            const int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
            if (a == b || !(df == 0 || dr == 0 || df == dr || df == -dr)) continue;
            const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
            for (int f = (a & 7) + sf, r = (a >> 3) + sr; f != (b & 7) || r != (b >> 3); f += sf, r += sr)
                betweenBits[a][b] |= BitAt(f, r);
            lineBits[a][b] = Bitboard(1) << a;
            for (int f = (a & 7) + sf, r = (a >> 3) + sr; BitAt(f, r); f += sf, r += sr) lineBits[a][b] |= BitAt(f, r);
            for (int f = (a & 7) - sf, r = (a >> 3) - sr; BitAt(f, r); f -= sf, r -= sr) lineBits[a][b] |= BitAt(f, r);
        }
    }
}

// Builds every table once, before main runs.
static bool BuildBitboardTables() {
    BuildLeapersAndLines();
    Bitboard* next = sliderTable;
    BuildSliderTables(rookMagics, rookMultipliers, rookSteps, &next);
    BuildSliderTables(bishopMagics, bishopMultipliers, bishopSteps, &next);
    return next == sliderTable + SliderTableSize;
}
static const bool tablesBuilt = BuildBitboardTables();

// The colour and kind sets of the pieces on the board cells.
static void SetsFromBoard(const Position& pos, Bitboard colour[2], Bitboard kind[KindSlots]) {
    colour[0] = colour[1] = 0;
    for (int k = 0; k < KindSlots; k++) kind[k] = 0;
    for (int i = 0; i < 64; i++) {
        const Piece p = pos.board[bitSquare[i]];
        if (!p) continue;
        colour[p & 1] |= Bitboard(1) << i;
        kind[kindSlot[p]] |= Bitboard(1) << i;
    }
}

void ComputeBitboards(Position& pos) { SetsFromBoard(pos, pos.colourBits, pos.kindBits); }

bool BitboardsAgree(const Position& pos) {
    Bitboard colour[2], kind[KindSlots];
    SetsFromBoard(pos, colour, kind);
    if (!tablesBuilt || colour[0] != pos.colourBits[0] || colour[1] != pos.colourBits[1]) return false;
    for (int k = 0; k < KindSlots; k++)
        if (kind[k] != pos.kindBits[k]) return false;
    return true;
}
