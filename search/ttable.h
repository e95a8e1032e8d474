// The transposition table: 20-byte entries, two levels, five keep methods.
#pragma once

#include <cstddef>

#include "position.h"

enum TtFlag : uint8_t { TtEmpty = 0, TtExact = 1, TtUpperBound = 2, TtLowerBound = 3 };

#pragma pack(push, 1)
struct TtEntry {
    uint32_t tag;            // flag bits 0-1, depth bits 2-6, lock from bit nrTtBits
    uint32_t check;          // the key's high word
    uint32_t data;           // from, to, promotion, move type, value + 16000
    uint32_t subtreeNodes;   // nodes searched below the stored node
    uint8_t stamp;           // low byte of startPly at the store
    uint8_t generation;      // the table's generation at the store
    uint8_t unused[2];
};
#pragma pack(pop)
static_assert(sizeof(TtEntry) == 20, "TtEntry is the table's 20-byte memory format");

// Settings, set by InitTranspositionTable at every initialisation.
extern int transpo, ref, twoLevelTable, ttValue, ttMove, useFlag, timeStamp;
extern int keepMethod;
extern int nrTtBits;
extern int ageLimit;
extern uint32_t nodeLimit;
extern uint16_t tracePly;

// Counters, reset by the root search.
extern uint32_t ttReads, ttHits, ttWrites, ttCollisions;

// The table's generation: entries of an earlier one are neither found nor kept against new entries.
extern uint8_t ttGeneration;

extern TtEntry* ttTable;

// The table a search probes and stores into: its block and the log2 of one level's entries.
struct TtTable {
    TtEntry* entries;
    int bits;
};
// The process's table (ttTable, nrTtBits) as a search sees it.
inline TtTable ProcessTable() { return TtTable{ttTable, nrTtBits}; }

struct SearchWorker;

// What a probe found.
struct TtResult {
    int8_t depth;    // -1 on a miss
    int16_t value;   // converted for mate distance
    uint8_t flag;
    uint32_t nodes;
    Move move;
};

// Largest size choice (log2 of entries, both levels): the entry counts and indices are 32-bit.
constexpr int MaxTtSizeBits = 31;
// The largest size choice up to MaxTtSizeBits whose table takes at most megabytes (0 below two entries).
int TtSizeBitsFor(int64_t megabytes);
// A harness's limit on the sizes ResizeTranspositionTable sets up (0: none); the engine itself never sets it.
extern int ttSizeBitsCap;

// Sets the settings, prints them, allocates and empties the table; ends the process on failure.
void InitTranspositionTable();
// Prints the eight "Choosing default" lines; sizeBits is the table's size choice.
void PrintTtDefaults(int sizeBits);
// Prints the "Settings" block.
void PrintTtSettings();
// Replaces any earlier table by 2^nrTtBits entries, every tag 0; ends the process on failure.
void AllocateTranspositionTable();
// Starts loading the first-level slot of the position after m into the cache, its key estimated from the
// moving and the captured piece (castling, promotion and en-passant changes left out: a wrong guess only
// loads a line in vain), so that the load overlaps MakeMove.
void TtPrefetchChild(const SearchWorker& w, const Move& m);
// Starts loading the table slots of key (first and last byte of both levels' entries) into the cache, so
// that the probe at the node's entry finds them there. A prefetch never faults, so an absent table is
// harmless.
inline void TtPrefetch(const TtTable& table, const HashKey& key) {
    const uint32_t levelSize = 1u << table.bits;
    const char* first = reinterpret_cast<const char*>(table.entries + (key.low & (levelSize - 1)));
    const char* second = first + static_cast<size_t>(levelSize) * sizeof(TtEntry);
    __builtin_prefetch(first);
    __builtin_prefetch(first + sizeof(TtEntry) - 1);
    __builtin_prefetch(second);
    __builtin_prefetch(second + sizeof(TtEntry) - 1);
}
// Probes the worker's position in its table.
void TtProbe(SearchWorker& w, TtResult* result);
// True when a move rebuilt from the table fits the board: own piece on from, a target that matches its capture flag.
bool TableMoveFitsBoard(const Position& pos, const Move& m);
// Stores a result for the worker's position in its table under the replacement rules.
void TtStore(SearchWorker& w, int depth, int flag, int value, const Move& move, uint32_t subtreeNodes);
// Empties every entry of the process's table that is stale for a search whose root stands at startPly.
void ClearStaleEntries(int startPly);
// Starts a new generation, for a position set up apart from the searches the table holds (whose values
// may come from another evaluation): the table is then as good as empty, without the time of clearing it.
void AgeTranspositionTable();
// Entries in use whose flag is not Empty.
uint32_t CountFilledEntries();
// Filled entries as a percentage of the entries in use.
double FillPercentage();
// Collisions expected after n random writes.
uint32_t ExpectedCollisions(uint32_t n);
// Filled entries of the current generation per thousand, estimated from the first entries of each level.
int SampleFillPermille();
// Replaces the table by an empty one of 2^sizeBits entries (both levels); false, the old table kept, when
// the size is out of range or the memory cannot be had.
bool ResizeTranspositionTable(int sizeBits);
// Empties every entry of the table.
void ClearTranspositionTable();
