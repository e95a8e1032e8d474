// The transposition table: 20-byte entries, two levels, five keep methods.
#pragma once

#include <cstddef>

#include "positionrecord.h"

enum TtFlag : uint8_t { TtEmpty = 0, TtExact = 1, TtUpperBound = 2, TtLowerBound = 3 };

// Five 32-bit words, each read and written on its own with relaxed atomic accesses: searches on several
// threads share the table, and a slot may be read while another thread writes it. The check word ties the
// words together, so that an entry whose words come from two stores reads as a miss.
struct TtEntry {
    uint32_t tag;            // flag bits 0-1, depth bits 2-6, lock from bit nrTtBits
    uint32_t check;          // the key's high word XOR TtWordMix of the other four words
    uint32_t data;           // from, to, promotion, move type, value + 16000
    uint32_t subtreeNodes;   // nodes searched below the stored node
    uint32_t age;            // bits 0-7 low byte of startPly at the store, bits 8-15 the table's generation
};
static_assert(sizeof(TtEntry) == 20, "TtEntry is the table's 20-byte memory format");

// The fields of an entry's words.
inline uint32_t TtFlagOf(const TtEntry& e) { return e.tag & 3u; }
inline int TtDepthOf(const TtEntry& e) { return static_cast<int>((e.tag >> 2) & 31u); }
inline uint8_t TtStampOf(const TtEntry& e) { return static_cast<uint8_t>(e.age); }
inline uint8_t TtGenerationOf(const TtEntry& e) { return static_cast<uint8_t>(e.age >> 8); }
// The words other than the check word mixed into one, each through its own odd multiplier: unlike a plain
// XOR, a mixture of two entries' words of one position then matches only by chance (2^-32).
inline uint32_t TtWordMix(uint32_t tag, uint32_t data, uint32_t nodes, uint32_t age) {
    return tag * 0x9e3779b1u ^ data * 0x85ebca77u ^ nodes * 0xc2b2ae3du ^ age * 0x27d4eb2fu;
}
// The entry of key's position in a table of 2^bits entries a level; data as TtEntry describes it.
inline TtEntry MakeTtEntry(const HashKey& key, int bits, uint32_t depth, uint32_t flag, uint32_t data, uint32_t nodes,
                           uint8_t stamp, uint8_t generation) {
    TtEntry e;
    e.tag = (key.low & ~((1u << bits) - 1)) | (depth << 2) | (flag & 3u);
    e.data = data;
    e.subtreeNodes = nodes;
    e.age = static_cast<uint32_t>(stamp) | (static_cast<uint32_t>(generation) << 8);
    e.check = key.high ^ TtWordMix(e.tag, e.data, e.subtreeNodes, e.age);
    return e;
}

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
// True when a move rebuilt from the table is a legal move of the position (every field as the generator
// writes it); leaves fresh check and pin information behind.
bool TableMoveFitsBoard(Position& pos, const Move& m);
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
