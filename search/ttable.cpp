// The transposition table: one heap block of 20-byte entries, an optional second level and five
// replacement schemes.
#include "search/ttable.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/movegen.h"
#include "checks.h"
#include "coreoutput.h"
#include "fatal.h"
#include "gamecontrol.h"
#include "search/worker.h"
#include "settings.h"

int transpo, ref, twoLevelTable, ttValue, ttMove, useFlag, timeStamp;
int keepMethod = KeepNew;
int nrTtBits = 0;
int ageLimit = 720;
uint32_t nodeLimit = 0xffffffffu;
uint16_t tracePly = 0;
uint8_t ttGeneration = 0;
TtEntry* ttTable = nullptr;
int ttSizeBitsCap = 0;

static const int DefaultSizeBits = 19;
static const size_t HugePageBytes = static_cast<size_t>(2) << 20;
static const size_t CacheLineBytes = 64;
static const int MinTtBits = 7;
static const char* const keepMethodNames[5] = {"New", "Old", "Deep", "Big1", "BigAll"};

// Mate scores are kept relative to the stored node: value fields beyond these bounds are mates.
static const uint32_t MateFieldHigh = 16000 + MateThreshold;      // 25899
static const uint32_t MateFieldLow = 16000 - MateThreshold - 1;   // 6100

// The data word of an entry, high bits first:
//   31-26 from square (squareTo64), 25-20 to square, 19-18 promotion index, 17-15 move-type index,
//   14-0 value + 16000.
static const int DataFromShift = 26;
static const int DataToShift = 20;
static const int DataPromotionShift = 18;
static const int DataTypeShift = 15;
static const uint32_t DataSquareMask = 63u;
static const uint32_t DataPromotionMask = 3u;
static const uint32_t DataTypeMask = 7u;
static const uint32_t DataValueMask = 0x7fffu;
static const int DataValueBias = 16000;

// The data word of a move and a value (-16000..16767).
static inline uint32_t PackData(const Move& move, int value) {
    return (static_cast<uint32_t>(squareTo64[move.from]) << DataFromShift) |
           (static_cast<uint32_t>(squareTo64[move.to]) << DataToShift) |
           (static_cast<uint32_t>(promotionIndex[move.promotion]) << DataPromotionShift) |
           (static_cast<uint32_t>(moveTypeIndex[move.flags]) << DataTypeShift) |
           (static_cast<uint32_t>(value + DataValueBias) & DataValueMask);
}

// The value field of a data word (the value + 16000).
static inline uint32_t DataValueField(uint32_t data) { return data & DataValueMask; }

// The squares, flags and promotion of a data word's move; the promotion piece is of colour side.
static inline void UnpackDataMove(uint32_t data, int side, Move* m) {
    m->from = squareFrom64[data >> DataFromShift];
    m->to = squareFrom64[(data >> DataToShift) & DataSquareMask];
    m->flags = moveTypeFlags[(data >> DataTypeShift) & DataTypeMask];
    m->promotion = (m->flags & Promotion)
                       ? static_cast<Piece>(promotionPiece[(data >> DataPromotionShift) & DataPromotionMask] | side)
                       : 0;
}

// "true" or "false" for a switch.
static const char* BoolText(int on) { return on ? "true" : "false"; }

// Entries in use: both levels with the two-level table, else the first level only.
static uint32_t EntriesInUse() { return twoLevelTable ? (1u << (nrTtBits + 1)) : (1u << nrTtBits); }

// One word of the shared table, read or written on its own: another thread may be writing the same slot.
static inline uint32_t LoadWord(const uint32_t& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
static inline void StoreWord(uint32_t& word, uint32_t value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }

// The slot's words, each read once: the caller looks only at this copy, so that the words it judges are the
// words it uses.
static inline TtEntry ReadEntry(const TtEntry& slot) {
    TtEntry e;
    e.tag = LoadWord(slot.tag);
    e.check = LoadWord(slot.check);
    e.data = LoadWord(slot.data);
    e.subtreeNodes = LoadWord(slot.subtreeNodes);
    e.age = LoadWord(slot.age);
    return e;
}

// Writes an entry into the slot word by word.
static inline void WriteEntry(TtEntry& slot, const TtEntry& e) {
    StoreWord(slot.tag, e.tag);
    StoreWord(slot.check, e.check);
    StoreWord(slot.data, e.data);
    StoreWord(slot.subtreeNodes, e.subtreeNodes);
    StoreWord(slot.age, e.age);
}

// True when the entry read from a table with 2^bits entries a level holds the position of key (flag set,
// lock and check word agree, the check word with the other words too) and is of the current generation.
static inline bool EntryMatches(const TtEntry& e, const HashKey& key, int bits) {
    return TtFlagOf(e) != 0 && (e.tag >> bits) == (key.low >> bits) && TtGenerationOf(e) == ttGeneration &&
           (e.check ^ TtWordMix(e.tag, e.data, e.subtreeNodes, e.age)) == key.high;
}

// True when the entry was written in an earlier generation, or more than ageLimit plies before the search
// whose root is at startPly.
static inline bool EntryIsStale(const TtEntry& e, int startPly) {
    return TtGenerationOf(e) != ttGeneration || static_cast<int>(TtStampOf(e)) + ageLimit < static_cast<int>(startPly);
}

// Prints the eight "Choosing default" lines; sizeBits is the table's size choice.
void PrintTtDefaults(int sizeBits) {
    CorePrintf("Choosing default transpo %d\n", 1);
    CorePrintf("Choosing default ref %d\n", 1);
    CorePrintf("Choosing default nrTtBits %d\n", sizeBits);
    CorePrintf("Choosing default twoLevelTable %d\n", 1);
    CorePrintf("Choosing default ttValue %d\n", 1);
    CorePrintf("Choosing default ttMove %d\n", 1);
    CorePrintf("Choosing default timeStamp %d\n", 1);
    CorePrintf("Choosing default useFlag %d\n", 1);
}

// Prints the "Settings" block.
void PrintTtSettings() {
    CorePrint("\nSettings\n");
    CorePrint("--------\n");
    CorePrintf("Refutation table   : %s\n", BoolText(ref));
    CorePrintf("Transposition table: %s\n", BoolText(transpo));
    if (!transpo) return;
    CorePrintf("\nClearing entries with age %d ply\n", ageLimit + 1);
    const int method = keepMethod >= KeepNew && keepMethod <= KeepBigAll ? keepMethod : KeepNew;
    CorePrintf("Keepmethod   : %s\n", keepMethodNames[method]);
    CorePrintf("TwoLevelTable: %s\n", BoolText(twoLevelTable));
    CorePrintf("UseTtValue   : %s\n", BoolText(ttValue));
    CorePrintf("UseTtMove    : %s\n", BoolText(ttMove));
    CorePrintf("useFlag      : %s\n", BoolText(useFlag));
    CorePrintf("timeStamp    : %s\n", BoolText(timeStamp));
}

// A block of 2^sizeBits empty entries that free() releases, or null when it cannot be had. The block starts on
// a huge-page boundary and asks for huge pages: probes land anywhere in it, and with small pages nearly every
// probe would also miss the address translation cache.
static TtEntry* NewTableBlock(int sizeBits) {
    const size_t bytes = (static_cast<size_t>(1) << sizeBits) * sizeof(TtEntry);
    const size_t alignment = bytes >= HugePageBytes ? HugePageBytes : CacheLineBytes;
    void* block = nullptr;
    if (posix_memalign(&block, alignment, bytes) != 0) return nullptr;
    if (bytes >= HugePageBytes) madvise(block, bytes, MADV_HUGEPAGE);
    // Every tag 0 is the Empty flag.
    memset(block, 0, bytes);
    return static_cast<TtEntry*>(block);
}

// Replaces any earlier table by 2^nrTtBits entries, every tag 0; ends the process on failure.
void AllocateTranspositionTable() {
    // The earlier game's table is released rather than reused: the size may have changed.
    free(ttTable);
    ttTable = NewTableBlock(nrTtBits);
    if (ttTable == nullptr) ExitOnAllocationFailure();
}

// Sets the settings, prints them, allocates and empties the table; ends the process on failure.
void InitTranspositionTable() {
    // 1. Search limits and switches.
    nodeLimit = 0xffffffffu;
    tracePly = 0;
    transpo = ref = twoLevelTable = ttValue = ttMove = useFlag = timeStamp = 1;
    // 2. Table size.
    const int sizeBits = game.hashSizeBits > 0 ? game.hashSizeBits : DefaultSizeBits;
    nrTtBits = sizeBits;
    ageLimit = 720;
    ttGeneration = 0;
    // 3. Keep method from the configuration, first switch set wins; none keeps the current one.
    if (settings.useNew) keepMethod = KeepNew;
    else if (settings.useBig1) keepMethod = KeepBig1;
    else if (settings.useBigAll) keepMethod = KeepBigAll;
    else if (settings.useDeep) keepMethod = KeepDeep;
    else if (settings.useOld) keepMethod = KeepOld;
    // 4. and 5. Report the settings.
    PrintTtDefaults(sizeBits);
    PrintTtSettings();
    // 6. Report the size.
    const unsigned long entries = 1ul << sizeBits;
    CorePrintf("Initializing transposition table (%lu entries * %d)", entries, static_cast<int>(sizeof(TtEntry)));
    CorePrintf(" --> %lu bytes", entries * sizeof(TtEntry));
    CoreFlush();
    // 7. The table, both levels in one block.
    AllocateTranspositionTable();
    // 8. Half the entries form each level.
    CorePrint("\n");
    nrTtBits = sizeBits - 1;
    if (nrTtBits < MinTtBits) {
        CorePrintf("\nERROR: nrTtBits must be at least %d.\n", MinTtBits);
        exit(0);
    }
}

// Key table of a piece code on the board, or nullptr for a code that is no piece (no message: this only
// guides a prefetch).
static inline const HashKey* PieceKeysOf(Piece code) {
    const int c = code & 1;
    switch (code & ~1) {
    case Pawn: return pawnHashTable[c];
    case Knight: return knightHashTable[c];
    case Bishop: return bishopHashTable[c];
    case Rook: return rookHashTable[c];
    case Queen: return queenHashTable[c];
    case King: return kingHashTable[c];
    default: return nullptr;
    }
}

// Starts loading the first-level slot of the position after m into the cache (key estimated).
void TtPrefetchChild(const SearchWorker& w, const Move& m) {
    const Position& pos = w.pos;
    const HashKey* keys = PieceKeysOf(pos.board[m.from]);
    if (keys == nullptr || w.table.entries == nullptr) return;
    uint32_t low = pos.hashKeyHistory[pos.ply].low ^ keys[m.from].low ^ keys[m.to].low ^ movedHash.low;
    if (m.flags & Capture) {
        const HashKey* captured = PieceKeysOf(pos.board[m.to]);
        if (captured != nullptr) low ^= captured[m.to].low;
    }
    __builtin_prefetch(w.table.entries + (low & ((1u << w.table.bits) - 1)));
}

// Probes the current position: depth -1 and zeros on a miss.
void TtProbe(SearchWorker& w, TtResult* result) {
    ASSERT(w.table.entries != nullptr && w.table.bits >= MinTtBits && result != nullptr);
    const Position& pos = w.pos;
    const TtEntry* const table = w.table.entries;
    const int bits = w.table.bits;
    const HashKey key = pos.hashKeyHistory[pos.ply];
    const uint32_t index = key.low & ((1u << bits) - 1);
    // 1. The first level; an empty slot means no second-level entry either.
    w.ttReads++;
    TtEntry e = ReadEntry(table[index]);
    if (TtFlagOf(e) == 0) {
        *result = TtResult{-1, 0, 0, 0, Move{0, 0, 0, 0, 0}};
        return;
    }
    // 2. and 3. The first level, else the second.
    if (!EntryMatches(e, key, bits)) {
        if (!twoLevelTable) {
            *result = TtResult{-1, 0, 0, 0, Move{0, 0, 0, 0, 0}};
            return;
        }
        w.ttReads++;
        e = ReadEntry(table[index + (1u << bits)]);
        if (!EntryMatches(e, key, bits)) {
            *result = TtResult{-1, 0, 0, 0, Move{0, 0, 0, 0, 0}};
            return;
        }
    }
    // 4. Unpack the hit; mate scores go back to root distance.
    w.ttHits++;
    result->depth = static_cast<int8_t>(TtDepthOf(e));
    result->flag = static_cast<uint8_t>(TtFlagOf(e));
    result->nodes = e.subtreeNodes;
    const uint32_t data = e.data;
    const uint32_t field = DataValueField(data);
    int value = static_cast<int>(field) - DataValueBias;
    const int distance = static_cast<int>(pos.ply) - static_cast<int>(w.startPly);
    if (field > MateFieldHigh) value -= distance;
    else if (field <= MateFieldLow) value += distance;
    result->value = static_cast<int16_t>(value);
    Move& m = result->move;
    UnpackDataMove(data, pos.sideToMove, &m);
    if (!(m.flags & Capture)) m.captured = 0;
    else if (m.flags & EnPassant) m.captured = static_cast<Piece>(Pawn | (pos.sideToMove ^ 1));
    else m.captured = pos.board[m.to];
}

// True when the move is legal: a word of the table that another thread tore, or another position's entry,
// may hold any bits, and a move played from them must not corrupt the board (castling or promotion bits
// on another piece, en passant without its pawn, a king captured).
bool TableMoveFitsBoard(Position& pos, const Move& m) {
    // The board test first: most misfits end here without the generator.
    const int side = pos.sideToMove;
    const Piece mover = pos.board[m.from];
    if (mover == 0 || (mover & OffBoard) || (mover & 1) != side) return false;
    const Piece target = pos.board[m.to];
    if (!(m.flags & Capture)) {
        if (target != 0) return false;
    } else if (target == 0) {
        if (!(m.flags & EnPassant)) return false;
    } else if ((target & OffBoard) || (target & 1) == side) {
        return false;
    }
    return IsLegalMove(pos, m);
}

// Stores a result for the current position under the replacement rules.
void TtStore(SearchWorker& w, int depth, int flag, int value, const Move& move, uint32_t subtreeNodes) {
    ASSERT(w.table.entries != nullptr && w.table.bits >= MinTtBits && flag >= 1 && flag <= 3);
    const Position& pos = w.pos;
    TtEntry* const table = w.table.entries;
    const int bits = w.table.bits;
    const HashKey key = pos.hashKeyHistory[pos.ply];
    const uint32_t indexMask = (1u << bits) - 1;
    const uint32_t index = key.low & indexMask;
    // 1. Build the new entry; mate scores are kept as distances from this node.
    w.ttWrites++;
    const int distance = static_cast<int>(pos.ply) - static_cast<int>(w.startPly);
    if (value > MateThreshold) value += distance;
    else if (value < -MateThreshold) value -= distance;
    const uint32_t storedDepth = depth > 31 ? 31u : depth < 0 ? 0u : static_cast<uint32_t>(depth);
    const TtEntry fresh = MakeTtEntry(key, bits, storedDepth, static_cast<uint32_t>(flag), PackData(move, value),
                                      subtreeNodes, static_cast<uint8_t>(w.startPly), ttGeneration);

    // 2. An empty slot or the same position: overwrite. The decisions read a copy of the slot.
    TtEntry& first = table[index];
    const TtEntry old = ReadEntry(first);
    if (TtFlagOf(old) == 0 || EntryMatches(old, key, bits)) {
        WriteEntry(first, fresh);
        return;
    }
    // 3. Another position holds the slot.
    const int oldDepth = TtDepthOf(old);
    if (twoLevelTable) {
        // The second level is overwritten without looking at what it holds.
        TtEntry& second = table[index + indexMask + 1];
        // 3.1. A stale entry moves down without a contest.
        if (timeStamp && EntryIsStale(old, w.startPly)) {
            WriteEntry(second, old);
            WriteEntry(first, fresh);
            return;
        }
        // 3.2. The keep method decides which entry stays on the first level; ties favour the new one.
        w.ttCollisions++;
        bool oldStays;
        switch (keepMethod) {
        case KeepDeep: oldStays = oldDepth > depth; break;
        case KeepBig1:
        case KeepBigAll: oldStays = subtreeNodes < old.subtreeNodes; break;
        default: oldStays = true; break;   // New and Old
        }
        if (oldStays) {
            WriteEntry(second, fresh);
        } else {
            WriteEntry(second, old);
            WriteEntry(first, fresh);
        }
        return;
    }
    // 3.1 (one level). A stale entry is overwritten.
    if (timeStamp && EntryIsStale(old, w.startPly)) {
        WriteEntry(first, fresh);
        return;
    }
    // 3.2 (one level). An exact result displaces a bound, else the keep method decides.
    w.ttCollisions++;
    bool overwrite;
    if (useFlag && flag == TtExact && TtFlagOf(old) != TtExact) {
        overwrite = true;
    } else {
        switch (keepMethod) {
        case KeepOld: overwrite = false; break;
        case KeepDeep: overwrite = !(depth < oldDepth); break;
        case KeepBig1:
        case KeepBigAll: overwrite = !(subtreeNodes < old.subtreeNodes); break;
        default: overwrite = true; break;   // New
        }
    }
    if (overwrite) WriteEntry(first, fresh);
}

// Empties every stale entry among the entries in use.
void ClearStaleEntries(int startPly) {
    if (ttTable == nullptr) return;
    const uint32_t n = EntriesInUse();
    for (uint32_t i = 0; i < n; i++) {
        const TtEntry e = ReadEntry(ttTable[i]);
        if (TtFlagOf(e) != 0 && EntryIsStale(e, startPly)) StoreWord(ttTable[i].tag, 0);
    }
}

void AgeTranspositionTable() {
    ttGeneration = static_cast<uint8_t>(ttGeneration + 1);
    // The generation byte has come round: entries written 256 generations ago would count as new.
    if (ttGeneration == 0) ClearTranspositionTable();
}

// Entries in use whose flag is not Empty.
uint32_t CountFilledEntries() {
    if (ttTable == nullptr) return 0;
    const uint32_t n = EntriesInUse();
    uint32_t filled = 0;
    for (uint32_t i = 0; i < n; i++) {
        if ((LoadWord(ttTable[i].tag) & 3u) != 0) filled++;
    }
    return filled;
}

// Filled entries as a percentage of the entries in use.
double FillPercentage() { return CountFilledEntries() * 100.0 / EntriesInUse(); }

// Collisions expected after n random writes into the entries in use: n - N(1 - e^(-n/N)).
uint32_t ExpectedCollisions(uint32_t n) {
    const double slots = static_cast<double>(EntriesInUse());
    const double writes = static_cast<double>(n);
    return static_cast<uint32_t>(writes - slots * (1.0 - exp(-writes / slots)));
}

int SampleFillPermille() {
    if (ttTable == nullptr) return 0;
    // The first entries of each level stand for the whole table: a full scan of a large table takes too long
    // for a line printed during the search.
    const uint32_t levelSize = 1u << nrTtBits;
    const uint32_t sample = levelSize < 500 ? levelSize : 500;
    const int levels = twoLevelTable ? 2 : 1;
    uint32_t filled = 0;
    for (int level = 0; level < levels; level++) {
        const TtEntry* base = ttTable + static_cast<size_t>(level) * levelSize;
        for (uint32_t i = 0; i < sample; i++) {
            const TtEntry e = ReadEntry(base[i]);
            if (TtFlagOf(e) != 0 && TtGenerationOf(e) == ttGeneration) filled++;
        }
    }
    return static_cast<int>(filled * 1000u / (sample * static_cast<uint32_t>(levels)));
}

int TtSizeBitsFor(int64_t megabytes) {
    if (megabytes <= 0) return 0;
    const uint64_t entries = static_cast<uint64_t>(megabytes) * 1048576u / sizeof(TtEntry);
    int bits = 0;
    while (bits < MaxTtSizeBits && (static_cast<uint64_t>(2) << bits) <= entries) bits++;
    return bits;
}

bool ResizeTranspositionTable(int sizeBits) {
    if (sizeBits - 1 < MinTtBits || sizeBits > MaxTtSizeBits) return false;
    if (ttSizeBitsCap > 0 && sizeBits > ttSizeBitsCap) sizeBits = ttSizeBitsCap;
    TtEntry* block = NewTableBlock(sizeBits);
    // The old table stays in use when the new one cannot be had.
    if (block == nullptr) return false;
    free(ttTable);
    ttTable = block;
    nrTtBits = sizeBits - 1;
    return true;
}

void ClearTranspositionTable() {
    if (ttTable == nullptr) return;
    memset(ttTable, 0, (static_cast<size_t>(1) << (nrTtBits + 1)) * sizeof(TtEntry));
}
