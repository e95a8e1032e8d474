// Transposition table: probe and store, the keep methods in both table modes, mate distances,
// stale entries, the statistics and the printed initialisation.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/geometry.h"
#include "board/movegen.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "positionrecord.h"
#include "search/alphabeta.h"
#include "search/think.h"
#include "search/ttable.h"
#include "search/worker.h"
#include "settings.h"
#include "test_support.h"

namespace {

// The search record the tests search with: the one of the front ends' searches.
SearchWorker& w = mainWorker;

// Three positions sharing first-level slot 5 of a 2 x 128-entry table (locks 2, 4 and 6),
// and one with A's low word but another high word.
constexpr HashKey KeyA{0x105, 0xaaaa}, KeyB{0x205, 0xbbbb}, KeyC{0x305, 0xcccc}, KeyD{0x105, 0xdddd};
constexpr uint32_t Slot = 5, Level = 128;

const Move NoMove{0, 0, 0, 0, 0};

uint32_t LockOf(const TtEntry& e) { return e.tag >> 7; }
int DepthOf(const TtEntry& e) { return TtDepthOf(e); }
int FlagOf(const TtEntry& e) { return static_cast<int>(TtFlagOf(e)); }

// A small table (nrTtBits 7) with every switch on, keep method New, at the search's start.
class TtTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitCodeTables();
        nrTtBits = 8;
        AllocateTranspositionTable();
        nrTtBits = 7;
        transpo = ref = twoLevelTable = ttValue = ttMove = useFlag = timeStamp = 1;
        keepMethod = KeepNew;
        ageLimit = 720;
        ttGeneration = 0;
        w.ttReads = w.ttHits = w.ttWrites = w.ttCollisions = 0;
        w.startPly = 0;
        w.pos.ply = 0;
        w.pos.sideToMove = White;
    }
    static void Store(HashKey key, int depth, int flag, uint32_t nodes, int value = 0, Move move = NoMove) {
        w.table = ProcessTable();
        w.pos.hashKeyHistory[w.pos.ply] = key;
        TtStore(w, depth, flag, value, move, nodes);
    }
    static TtResult Probe(HashKey key) {
        w.table = ProcessTable();
        w.pos.hashKeyHistory[w.pos.ply] = key;
        TtResult r;
        TtProbe(w, &r);
        return r;
    }
    // A raw entry of key's position, as a store at startPly 0 writes it.
    static TtEntry Raw(HashKey key, int depth, int flag, uint32_t nodes) {
        return MakeTtEntry(key, 7, static_cast<uint32_t>(depth), static_cast<uint32_t>(flag), 0, nodes, 0, 0);
    }
};

TEST_F(TtTest, ProbeFindsOnlyTheStoredPosition) {
    TtResult r = Probe(KeyA);
    EXPECT_EQ(r.depth, -1);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.flag, 0);
    EXPECT_EQ(r.nodes, 0u);
    EXPECT_TRUE(MoveEquals(r.move, NoMove));
    EXPECT_EQ(w.ttReads, 1u);   // an empty first level ends the probe

    Store(KeyA, 6, TtLowerBound, 1234, 55);
    EXPECT_EQ(w.ttWrites, 1u);
    r = Probe(KeyA);
    EXPECT_EQ(r.depth, 6);
    EXPECT_EQ(r.flag, TtLowerBound);
    EXPECT_EQ(r.nodes, 1234u);
    EXPECT_EQ(r.value, 55);
    EXPECT_EQ(w.ttHits, 1u);
    EXPECT_EQ(Probe(KeyD).depth, -1) << "the check word must agree";
    EXPECT_EQ(Probe(KeyC).depth, -1) << "the lock must agree";
    EXPECT_EQ(w.ttHits, 1u);
}

TEST_F(TtTest, SecondLevelIsFoundOnlyBehindAnOccupiedFirstLevel) {
    Store(KeyA, 3, TtExact, 10);
    Store(KeyB, 2, TtExact, 10);   // New: into the second level
    w.ttReads = 0;
    EXPECT_EQ(Probe(KeyB).depth, 2);
    EXPECT_EQ(w.ttReads, 2u);
    EXPECT_EQ(Probe(KeyC).depth, -1);
    EXPECT_EQ(w.ttReads, 4u);

    twoLevelTable = 0;
    w.ttReads = 0;
    EXPECT_EQ(Probe(KeyB).depth, -1);
    EXPECT_EQ(w.ttReads, 1u);

    twoLevelTable = 1;
    ttTable[Slot].tag = 0;
    w.ttReads = 0;
    EXPECT_EQ(Probe(KeyB).depth, -1);
    EXPECT_EQ(w.ttReads, 1u);
}

TEST_F(TtTest, DepthIsClampedTo31) {
    Store(KeyA, 40, TtExact, 1);
    EXPECT_EQ(Probe(KeyA).depth, 31);
    EXPECT_EQ(FlagOf(ttTable[Slot]), TtExact);
    EXPECT_EQ(LockOf(ttTable[Slot]), 2u);
}

struct MoveCase {
    const char* name;
    uint8_t side;
    Move move;
    Piece onTo;   // the board cell of the to-square at the probe
};

TEST_F(TtTest, StoredMoveIsRebuiltFromTheBoard) {
    const MoveCase cases[] = {
        {"quiet", White, Move{SqG1, MakeSquare(6, 3), 0, 0, 0}, 0},
        {"double push", White, Move{MakeSquare(5, 2), MakeSquare(5, 4), 0, 0, DoublePush}, 0},
        {"short castling", White, Move{SqE1, SqG1, 0, 0, ShortCastle}, 0},
        {"long castling", Black, Move{SqE8, SqC8, 0, 0, LongCastle}, 0},
        {"capture", White, Move{MakeSquare(4, 4), MakeSquare(5, 5), Rook | Black, 0, Capture}, Rook | Black},
        {"white en passant", White, Move{MakeSquare(5, 5), MakeSquare(4, 6), Pawn | Black, 0, EnPassant | Capture}, 0},
        {"black en passant", Black, Move{MakeSquare(4, 4), MakeSquare(5, 3), Pawn | White, 0, EnPassant | Capture}, 0},
        {"queen promotion", White, Move{MakeSquare(1, 7), SqA8, 0, Queen | White, Promotion}, 0},
        {"rook promotion", Black, Move{MakeSquare(8, 2), SqH1, 0, Rook | Black, Promotion}, 0},
        {"bishop promotion", White, Move{MakeSquare(3, 7), SqC8, 0, Bishop | White, Promotion}, 0},
        {"knight promotion capture", Black,
         Move{MakeSquare(2, 2), SqA1, Rook | White, Knight | Black, Promotion | Capture}, Rook | White},
    };
    for (const MoveCase& c : cases) {
        SetUp();
        w.pos.sideToMove = c.side;
        w.pos.board[c.move.to] = c.onTo;
        Store(KeyA, 4, TtExact, 99, -321, c.move);
        const TtResult r = Probe(KeyA);
        w.pos.board[c.move.to] = 0;
        EXPECT_TRUE(MoveEquals(r.move, c.move))
            << c.name << ": " << r.move.from << "-" << r.move.to << " cap " << int(r.move.captured) << " promo "
            << int(r.move.promotion) << " flags " << int(r.move.flags);
        EXPECT_EQ(r.value, -321) << c.name;
    }
}

struct MateCase {
    int value;
    uint32_t storedField;   // the value field of the entry written at distance 3
    int probed;             // the value read back at distance 5
};

TEST_F(TtTest, MateScoresAreKeptAsDistancesFromTheNode) {
    const MateCase cases[] = {
        {MateValue - 10, 16000 + MateValue - 7, MateValue - 12},
        {10 - MateValue, 16000 + 7 - MateValue, 12 - MateValue},
        {9900, 16000 + 9903, 9898},
        {9899, 16000 + 9899, 9899},
        {-9899, 16000 - 9899, -9899},
        {150, 16150, 150},
    };
    for (const MateCase& c : cases) {
        SetUp();
        w.startPly = 40;
        w.pos.ply = 43;
        Store(KeyA, 2, TtExact, 1, c.value);
        EXPECT_EQ(ttTable[Slot].data & 0x7fffu, c.storedField) << c.value;
        w.pos.ply = 45;
        EXPECT_EQ(Probe(KeyA).value, c.probed) << c.value;
        w.pos.ply = 40;
        Store(KeyA, 2, TtExact, 1, c.value);   // the root stores and probes at distance 0
        EXPECT_EQ(Probe(KeyA).value, c.value) << c.value;
    }
}

TEST_F(TtTest, SamePositionIsAlwaysOverwritten) {
    for (int twoLevel = 0; twoLevel <= 1; twoLevel++) {
        for (int method = KeepNew; method <= KeepBigAll; method++) {
            SetUp();
            twoLevelTable = twoLevel;
            keepMethod = method;
            Store(KeyA, 10, TtExact, 100000);
            Store(KeyA, 1, TtUpperBound, 1);
            EXPECT_EQ(DepthOf(ttTable[Slot]), 1) << "method " << method << " two-level " << twoLevel;
            EXPECT_EQ(FlagOf(ttTable[Slot]), TtUpperBound) << "method " << method << " two-level " << twoLevel;
            EXPECT_EQ(ttTable[Slot + Level].tag, 0u) << "method " << method << " two-level " << twoLevel;
            EXPECT_EQ(w.ttCollisions, 0u);
        }
    }
}

enum Outcome { NewFirstOldSecond, OldFirstNewSecond, Overwritten, Kept };

struct KeepCase {
    int method;
    int twoLevel;
    int useFlagOn;
    int oldDepth, newDepth;
    uint32_t oldNodes, newNodes;
    int oldFlag, newFlag;
    Outcome outcome;
};

// A stores first, then B competes for its slot. The second level starts out holding B itself,
// deeper and bigger, to show that it is overwritten without a test.
TEST_F(TtTest, KeepMethodsDecideCollisions) {
    const int U = TtUpperBound, L = TtLowerBound, X = TtExact;
    const KeepCase cases[] = {
        // Two levels: New and Old keep the first level.
        {KeepNew, 1, 1, 5, 3, 100, 50, L, L, OldFirstNewSecond},
        {KeepNew, 1, 1, 3, 5, 50, 100, L, X, OldFirstNewSecond},
        {KeepOld, 1, 1, 5, 3, 100, 50, L, L, OldFirstNewSecond},
        {KeepOld, 1, 1, 3, 5, 50, 100, U, X, OldFirstNewSecond},
        // Deep: the deeper stays on the first level, a tie goes to the new entry.
        {KeepDeep, 1, 1, 5, 3, 1, 100, L, L, OldFirstNewSecond},
        {KeepDeep, 1, 1, 3, 5, 100, 1, L, L, NewFirstOldSecond},
        {KeepDeep, 1, 1, 4, 4, 100, 1, L, L, NewFirstOldSecond},
        // Big1 and BigAll: the bigger subtree stays, a tie goes to the new entry.
        {KeepBig1, 1, 1, 9, 1, 100, 50, L, L, OldFirstNewSecond},
        {KeepBig1, 1, 1, 1, 9, 50, 100, L, L, NewFirstOldSecond},
        {KeepBig1, 1, 1, 9, 1, 77, 77, L, L, NewFirstOldSecond},
        {KeepBigAll, 1, 1, 9, 1, 100, 50, L, L, OldFirstNewSecond},
        {KeepBigAll, 1, 1, 1, 9, 50, 100, L, L, NewFirstOldSecond},
        {KeepBigAll, 1, 1, 9, 1, 77, 77, L, L, NewFirstOldSecond},
        // One level, bounds only so that the keep method decides.
        {KeepNew, 0, 1, 5, 3, 100, 50, L, L, Overwritten},
        {KeepOld, 0, 1, 3, 5, 50, 100, L, L, Kept},
        {KeepDeep, 0, 1, 5, 3, 1, 100, L, L, Kept},
        {KeepDeep, 0, 1, 3, 5, 100, 1, L, L, Overwritten},
        {KeepDeep, 0, 1, 4, 4, 100, 1, L, L, Overwritten},
        {KeepBig1, 0, 1, 1, 9, 100, 50, L, L, Kept},
        {KeepBig1, 0, 1, 9, 1, 50, 100, L, L, Overwritten},
        {KeepBig1, 0, 1, 9, 1, 77, 77, L, L, Overwritten},
        {KeepBigAll, 0, 1, 1, 9, 100, 50, L, L, Kept},
        {KeepBigAll, 0, 1, 9, 1, 50, 100, L, L, Overwritten},
        {KeepBigAll, 0, 1, 9, 1, 77, 77, L, L, Overwritten},
        // One level: with useFlag an exact result displaces a bound, whatever the method says.
        {KeepOld, 0, 1, 9, 1, 100, 1, U, X, Overwritten},
        {KeepDeep, 0, 1, 9, 1, 100, 1, L, X, Overwritten},
        {KeepOld, 0, 1, 9, 1, 100, 1, X, X, Kept},
        {KeepOld, 0, 0, 9, 1, 100, 1, U, X, Kept},
        {KeepBig1, 0, 1, 1, 9, 100, 1, X, L, Kept},
    };
    for (const KeepCase& c : cases) {
        SetUp();
        keepMethod = c.method;
        twoLevelTable = c.twoLevel;
        useFlag = c.useFlagOn;
        const TtEntry marker = Raw(KeyB, 30, TtExact, 0xffffffffu);
        ttTable[Slot + Level] = marker;
        Store(KeyA, c.oldDepth, c.oldFlag, c.oldNodes);
        Store(KeyB, c.newDepth, c.newFlag, c.newNodes);
        const TtEntry& first = ttTable[Slot];
        const TtEntry& second = ttTable[Slot + Level];
        const std::string what = "method " + std::to_string(c.method) + " two-level " + std::to_string(c.twoLevel) +
                                 " depths " + std::to_string(c.oldDepth) + "/" + std::to_string(c.newDepth) +
                                 " nodes " + std::to_string(c.oldNodes) + "/" + std::to_string(c.newNodes) + " flags " +
                                 std::to_string(c.oldFlag) + "/" + std::to_string(c.newFlag);
        EXPECT_EQ(w.ttCollisions, 1u) << what;
        const bool newFirst = c.outcome == NewFirstOldSecond || c.outcome == Overwritten;
        EXPECT_EQ(LockOf(first), newFirst ? 4u : 2u) << what;
        EXPECT_EQ(DepthOf(first), newFirst ? c.newDepth : c.oldDepth) << what;
        EXPECT_EQ(first.subtreeNodes, newFirst ? c.newNodes : c.oldNodes) << what;
        switch (c.outcome) {
        case NewFirstOldSecond:
            EXPECT_EQ(LockOf(second), 2u) << what;
            EXPECT_EQ(DepthOf(second), c.oldDepth) << what;
            EXPECT_EQ(second.subtreeNodes, c.oldNodes) << what;
            break;
        case OldFirstNewSecond:
            EXPECT_EQ(LockOf(second), 4u) << what;
            EXPECT_EQ(DepthOf(second), c.newDepth) << what;
            EXPECT_EQ(second.subtreeNodes, c.newNodes) << what;
            break;
        case Overwritten:
        case Kept:
            EXPECT_EQ(second.tag, marker.tag) << what << ": one level leaves the second half alone";
            EXPECT_EQ(second.subtreeNodes, marker.subtreeNodes) << what;
            break;
        }
    }
}

TEST_F(TtTest, StaleEntriesGiveWayAtStoreAndAreCleared) {
    ageLimit = 10;
    w.startPly = 5;
    Store(KeyA, 9, TtExact, 1000);
    w.startPly = 15;   // 5 + 10 is not below 15: not yet stale
    keepMethod = KeepOld;
    twoLevelTable = 0;
    Store(KeyB, 1, TtLowerBound, 1);
    EXPECT_EQ(LockOf(ttTable[Slot]), 2u);
    EXPECT_EQ(w.ttCollisions, 1u);

    w.startPly = 16;
    w.ttCollisions = 0;
    Store(KeyB, 1, TtLowerBound, 1);   // one level: the stale entry is overwritten despite Old
    EXPECT_EQ(LockOf(ttTable[Slot]), 4u);
    EXPECT_EQ(TtStampOf(ttTable[Slot]), 16);
    EXPECT_EQ(w.ttCollisions, 0u);

    SetUp();
    ageLimit = 10;
    w.startPly = 5;
    Store(KeyA, 9, TtExact, 1000);
    w.startPly = 16;
    keepMethod = KeepDeep;
    Store(KeyB, 1, TtLowerBound, 1);   // two levels: the stale entry moves down, no contest
    EXPECT_EQ(LockOf(ttTable[Slot]), 4u);
    EXPECT_EQ(LockOf(ttTable[Slot + Level]), 2u);
    EXPECT_EQ(w.ttCollisions, 0u);

    timeStamp = 0;   // without time stamps a stale entry is contested like any other
    w.startPly = 30;
    Store(KeyC, 0, TtLowerBound, 1);
    EXPECT_EQ(LockOf(ttTable[Slot]), 4u);
    EXPECT_EQ(LockOf(ttTable[Slot + Level]), 6u);
    EXPECT_EQ(w.ttCollisions, 1u);

    // ClearStaleEntries empties the stale entries among those in use only.
    SetUp();
    w.startPly = 0;
    Store(KeyA, 1, TtExact, 1);                                   // stamp 0: stale at 16
    ttTable[Level + 9] = Raw(HashKey{0x109, 1}, 1, TtExact, 1);   // stamp 0, second level
    w.startPly = 16;
    Store(HashKey{0x107, 2}, 1, TtExact, 1);   // stamp 16: fresh
    ageLimit = 720;
    ClearStaleEntries(w.startPly);
    EXPECT_EQ(CountFilledEntries(), 3u) << "with ageLimit 720 nothing is stale";
    ageLimit = 10;
    twoLevelTable = 0;
    ClearStaleEntries(w.startPly);
    EXPECT_EQ(ttTable[Slot].tag, 0u);
    EXPECT_NE(ttTable[Level + 9].tag, 0u) << "the second level is not in use";
    EXPECT_NE(ttTable[7].tag, 0u);
    twoLevelTable = 1;
    ClearStaleEntries(w.startPly);
    EXPECT_EQ(ttTable[Level + 9].tag, 0u);
    EXPECT_EQ(CountFilledEntries(), 1u);
}

TEST_F(TtTest, EntriesOfAnEarlierGenerationAreNeitherFoundNorKept) {
    // Two levels, keep method New: the first level keeps its entry of the current generation.
    Store(KeyA, 9, TtExact, 1000);
    Store(KeyB, 1, TtLowerBound, 1);
    EXPECT_EQ(LockOf(ttTable[Slot]), 2u);
    EXPECT_EQ(LockOf(ttTable[Slot + Level]), 4u);
    EXPECT_EQ(w.ttCollisions, 1u);
    // In a new generation neither is found, and A moves down for the next store without a contest.
    AgeTranspositionTable();
    EXPECT_EQ(Probe(KeyA).depth, -1);
    EXPECT_EQ(Probe(KeyB).depth, -1);
    Store(KeyC, 1, TtLowerBound, 1);
    EXPECT_EQ(LockOf(ttTable[Slot]), 6u);
    EXPECT_EQ(LockOf(ttTable[Slot + Level]), 2u);
    EXPECT_EQ(TtGenerationOf(ttTable[Slot]), ttGeneration);
    EXPECT_EQ(w.ttCollisions, 1u);
    EXPECT_EQ(Probe(KeyC).depth, 1);
    // C is of the current generation: it stays; A's old entry of the same position does not count as it.
    Store(KeyA, 2, TtLowerBound, 1);
    EXPECT_EQ(LockOf(ttTable[Slot]), 6u);
    EXPECT_EQ(Probe(KeyA).depth, 2);
    EXPECT_EQ(w.ttCollisions, 2u);
    // One level: an entry of an earlier generation is overwritten despite Old.
    AgeTranspositionTable();
    twoLevelTable = 0;
    keepMethod = KeepOld;
    Store(KeyB, 1, TtLowerBound, 1);
    EXPECT_EQ(LockOf(ttTable[Slot]), 4u);
    // Without time stamps the earlier generation is emptied when a search starts.
    Store(HashKey{0x107, 2}, 1, TtExact, 1);
    AgeTranspositionTable();
    Store(HashKey{0x109, 3}, 1, TtExact, 1);
    ClearStaleEntries(w.startPly);
    EXPECT_EQ(CountFilledEntries(), 1u);
    EXPECT_NE(ttTable[9].tag, 0u);
    // When the generation byte comes round, the table is emptied.
    while (ttGeneration != 255) AgeTranspositionTable();
    EXPECT_EQ(CountFilledEntries(), 1u);
    AgeTranspositionTable();
    EXPECT_EQ(CountFilledEntries(), 0u);
}

// An entry's five words as an array, for building entries whose words come from two stores.
constexpr int EntryWords = 5;
void CopyWords(const TtEntry& e, uint32_t* words) { memcpy(words, &e, sizeof e); }
TtEntry FromWords(const uint32_t* words) {
    TtEntry e;
    memcpy(&e, words, sizeof e);
    return e;
}

struct TornCase {
    const char* name;
    HashKey keyA, keyB;
    int depthA, depthB, flagA, flagB;
    uint32_t nodesA, nodesB;
    int valueA, valueB;
};

// Two threads storing into one slot at once leave any mixture of the two entries' words; read while one
// store is half done, the slot holds the same. Every mixture reads as a miss on either level, for two
// positions and for two results of one position.
TEST_F(TtTest, EntryMixedFromTwoStoresReadsAsAMiss) {
    const Move e2e4{MakeSquare(5, 2), MakeSquare(5, 4), 0, 0, DoublePush};
    const TornCase cases[] = {
        {"two positions", KeyA, KeyB, 6, 3, TtExact, TtLowerBound, 1234, 77, 55, -300},
        {"one position, two results", KeyA, KeyA, 4, 5, TtUpperBound, TtExact, 900, 2100, -20, 35},
        // Tags differing by what the node counts differ by: a check word that XORs the plain words would
        // pass the mixture of A's tag and nodes with B's other words.
        {"one position, tag and nodes differing alike", KeyA, KeyA, 1, 2, TtExact, TtExact, 5, 9, 10, 10},
    };
    for (const TornCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t a[EntryWords], b[EntryWords];
        SetUp();
        Store(c.keyA, c.depthA, c.flagA, c.nodesA, c.valueA, e2e4);
        CopyWords(ttTable[Slot], a);
        SetUp();
        w.startPly = 3;
        Store(c.keyB, c.depthB, c.flagB, c.nodesB, c.valueB);
        CopyWords(ttTable[Slot], b);
        const TtEntry other = Raw(KeyC, 2, TtExact, 1);
        for (int level = 0; level < 2; level++) {
            for (uint32_t mask = 1; mask < (1u << EntryWords) - 1; mask++) {
                uint32_t mixed[EntryWords];
                for (int i = 0; i < EntryWords; i++) mixed[i] = (mask >> i) & 1 ? b[i] : a[i];
                SetUp();
                ttTable[Slot] = level == 0 ? FromWords(mixed) : other;
                if (level == 1) ttTable[Slot + Level] = FromWords(mixed);
                EXPECT_EQ(Probe(c.keyA).depth, -1) << "level " << level << " mask " << mask;
                EXPECT_EQ(Probe(c.keyB).depth, -1) << "level " << level << " mask " << mask;
            }
        }
        // Whole entries are found.
        SetUp();
        ttTable[Slot] = FromWords(a);
        ttTable[Slot + Level] = FromWords(b);
        EXPECT_EQ(Probe(c.keyA).value, c.valueA);
        EXPECT_EQ(Probe(c.keyB).value, c.keyA.high == c.keyB.high ? c.valueA : c.valueB);
    }
}

// Threads storing two positions into one slot while another probes it: every hit gives the fields of
// the position probed, never a mixture (thread sanitizer sees no race on the table's words).
TEST_F(TtTest, ConcurrentStoresIntoOneSlotNeverGiveAMixedHit) {
    struct Record {
        HashKey key;
        int depth, value;
        uint32_t nodes;
    };
    const Record records[2] = {{KeyA, 5, 111, 5000}, {KeyB, 9, -222, 9000}};
    const TtTable table = ProcessTable();
    constexpr int Rounds = 200000;
    auto newWorker = [&table](const HashKey& key) {
        SearchWorker* s = new SearchWorker();
        s->table = table;
        s->pos.hashKeyHistory[0] = key;
        return s;
    };
    std::vector<std::thread> writers;
    for (const Record& r : records) {
        writers.emplace_back([&r, &newWorker]() {
            SearchWorker* s = newWorker(r.key);
            for (int i = 0; i < Rounds; i++) TtStore(*s, r.depth, TtExact, r.value, NoMove, r.nodes);
            delete s;
        });
    }
    SearchWorker* readers[2] = {newWorker(records[0].key), newWorker(records[1].key)};
    int hits = 0, wrong = 0;
    for (int i = 0; i < Rounds; i++) {
        const int k = i & 1;
        TtResult r;
        TtProbe(*readers[k], &r);
        if (r.depth == -1) continue;
        hits++;
        if (r.depth != records[k].depth || r.value != records[k].value || r.nodes != records[k].nodes) wrong++;
    }
    for (std::thread& t : writers) t.join();
    delete readers[0];
    delete readers[1];
    EXPECT_EQ(wrong, 0) << hits << " hits";
}

// Positions for the table-move checks, with castling, en passant, promotions, pins and checks.
const char* const MoveCheckFens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "4k3/8/8/8/1b6/8/3N4/4K2R w K - 0 1",
    "4k3/8/8/8/8/5n2/4r3/4K2R w K - 0 1",
    "8/8/8/KPp4r/8/8/8/7k w - c6 0 2",
};

// The search of a position over a small table, set up the way the front ends set up their searches.
class TtMoveTest : public TtTest {
protected:
    void SetUp() override {
        QuietInitAll();
        TtTest::SetUp();
        searchStop.store(0);
        game.forceMode = 0;
        game.analyzeMode = 0;
        game.postThinking = 0;
        game.moveNowRequested = 0;
        game.moveTimeBudget = 33554432;
    }
    void Setup(const char* fen) {
        char error[128] = "";
        ASSERT_TRUE(SetupFromFen(w.pos, fen, error, sizeof error)) << fen << ": " << error;
        w.startPly = w.pos.ply;
        game.engineSide = w.pos.sideToMove;
        w.table = ProcessTable();
    }
    static std::vector<Move> Legal() {
        Move* list = nullptr;
        uint8_t count = 0;
        GenerateMoves(w.pos, w.lists, &list, &count);
        std::vector<Move> moves(list, list + count);
        if (count != 0) ReleaseMoveList(w.lists, list);
        return moves;
    }
};

// Another position's entry (a key collision) may hold any move word: every one of the 2^17 move words is
// taken as a move exactly when it rebuilds a legal move, and every legal move has a word that rebuilds it.
TEST_F(TtMoveTest, EveryMoveWordFitsTheBoardExactlyWhenItIsLegal) {
    for (const char* fen : MoveCheckFens) {
        SCOPED_TRACE(fen);
        Setup(fen);
        const HashKey key = w.pos.hashKeyHistory[w.pos.ply];
        const std::vector<Move> legal = Legal();
        std::vector<int> found(legal.size(), 0);
        int wrong = 0;
        for (uint32_t word = 0; word < (1u << 17); word++) {
            const uint32_t data = (word << 15) | 16000u;
            ttTable[key.low & (Level - 1)] = MakeTtEntry(key, 7, 3, TtExact, data, 1, 0, 0);
            TtResult r;
            TtProbe(w, &r);
            ASSERT_EQ(r.depth, 3);
            const bool fits = TableMoveFitsBoard(w.pos, r.move);
            bool isLegal = false;
            for (size_t i = 0; i < legal.size(); i++) {
                if (!MoveEquals(legal[i], r.move)) continue;
                isLegal = true;
                found[i]++;
            }
            if (fits != isLegal && wrong++ < 5) {
                ADD_FAILURE() << "word " << word << " move " << r.move.from << "-" << r.move.to << " flags "
                              << int(r.move.flags) << " promotion " << int(r.move.promotion) << ": fits " << fits;
            }
        }
        EXPECT_EQ(wrong, 0);
        for (size_t i = 0; i < legal.size(); i++) EXPECT_GT(found[i], 0) << legal[i].from << "-" << legal[i].to;
    }
}

// Random bytes in the table are misses: probes find nothing, and a search over such a table reports no
// table move, plays a legal move and leaves the position as it was.
TEST_F(TtMoveTest, RandomBytesInTheTableGiveNoHit) {
    std::mt19937 random(20261221);
    const size_t words = 2 * Level * sizeof(TtEntry) / sizeof(uint32_t);
    auto fillRandom = [&random, words]() {
        uint32_t* table = reinterpret_cast<uint32_t*>(ttTable);
        for (size_t i = 0; i < words; i++) table[i] = random();
    };
    for (const char* fen : MoveCheckFens) {
        SCOPED_TRACE(fen);
        Setup(fen);
        int hits = 0;
        for (int i = 0; i < 20000; i++) {
            fillRandom();
            TtResult r;
            TtProbe(w, &r);
            hits += r.depth != -1;
        }
        EXPECT_EQ(hits, 0);

        fillRandom();
        const HashKey key = w.pos.hashKeyHistory[w.pos.ply];
        const std::vector<Move> legal = Legal();
        Move move{};
        int16_t score = 0;
        testing::internal::CaptureStdout();
        SearchRoot(w, 4, &move, &score);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("llegal"), std::string::npos) << out;
        EXPECT_EQ(w.illegalTtMoves, 0u);
        bool isLegal = false;
        for (const Move& m : legal) isLegal = isLegal || MoveEquals(m, move);
        EXPECT_TRUE(isLegal) << move.from << "-" << move.to;
        EXPECT_TRUE(KeyEquals(w.pos.hashKeyHistory[w.pos.ply], key));
        EXPECT_EQ(w.pos.ply, w.startPly);
        EXPECT_EQ(w.paths.allocated, 0);
        EXPECT_EQ(w.lists.allocated, 0);
    }
}

TEST_F(TtTest, FillFiguresCountTheEntriesInUse) {
    Store(KeyA, 1, TtExact, 1);
    Store(KeyB, 1, TtExact, 1);   // second level
    Store(HashKey{0x109, 3}, 1, TtUpperBound, 1);
    EXPECT_EQ(CountFilledEntries(), 3u);
    EXPECT_DOUBLE_EQ(FillPercentage(), 3 * 100.0 / 256);
    twoLevelTable = 0;
    EXPECT_EQ(CountFilledEntries(), 2u);
    EXPECT_DOUBLE_EQ(FillPercentage(), 2 * 100.0 / 128);
}

TEST_F(TtTest, ExpectedCollisionsFollowTheRandomWriteFormula) {
    EXPECT_EQ(ExpectedCollisions(0), 0u);
    EXPECT_EQ(ExpectedCollisions(256), 94u);   // N / e truncated
    EXPECT_EQ(ExpectedCollisions(1), 0u);
    twoLevelTable = 0;
    EXPECT_EQ(ExpectedCollisions(128), 47u);
    nrTtBits = 18;
    twoLevelTable = 1;
    EXPECT_EQ(ExpectedCollisions(1u << 19), 192874u);
}

// The printed set-up, with the size choice and keep-method switches restored afterwards.
class TtInitTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedSettings = settings;
        savedBits = game.hashSizeBits;
        savedMethod = keepMethod;
    }
    void TearDown() override {
        settings = savedSettings;
        game.hashSizeBits = savedBits;
        keepMethod = savedMethod;
    }
    static std::string InitOutput() {
        testing::internal::CaptureStdout();
        InitTranspositionTable();
        return testing::internal::GetCapturedStdout();
    }
    Settings savedSettings;
    int savedBits = 0;
    int savedMethod = 0;
};

std::string ExpectedLines(int bits, const char* method, const char* sizeLine) {
    std::string s;
    s += "Choosing default transpo 1\nChoosing default ref 1\n";
    s += "Choosing default nrTtBits " + std::to_string(bits) + "\n";
    s += "Choosing default twoLevelTable 1\nChoosing default ttValue 1\nChoosing default ttMove 1\n";
    s += "Choosing default timeStamp 1\nChoosing default useFlag 1\n";
    s += "\nSettings\n--------\nRefutation table   : true\nTransposition table: true\n";
    s += "\nClearing entries with age 721 ply\n";
    s += std::string("Keepmethod   : ") + method + "\n";
    s += "TwoLevelTable: true\nUseTtValue   : true\nUseTtMove    : true\nuseFlag      : true\ntimeStamp    : true\n";
    s += sizeLine;
    return s;
}

TEST_F(TtInitTest, DefaultSizePrintsItsLinesAndResetsTheSettings) {
    game.hashSizeBits = 0;
    settings.useNew = 1;
    twoLevelTable = useFlag = transpo = 0;
    nodeLimit = 5;
    tracePly = 3;
    ageLimit = 1;
    EXPECT_EQ(InitOutput(),
              ExpectedLines(19, "New", "Initializing transposition table (524288 entries * 20) --> 10485760 bytes\n"));
    EXPECT_EQ(nrTtBits, 18);
    EXPECT_EQ(keepMethod, KeepNew);
    EXPECT_TRUE(twoLevelTable && useFlag && transpo && ref && ttValue && ttMove && timeStamp);
    EXPECT_EQ(nodeLimit, 0xffffffffu);
    EXPECT_EQ(tracePly, 0);
    EXPECT_EQ(ageLimit, 720);
    EXPECT_EQ(CountFilledEntries(), 0u);
}

TEST_F(TtInitTest, SizeChoiceAndKeepMethodArePrinted) {
    game.hashSizeBits = 16;
    settings.useNew = 0;
    settings.useDeep = 1;
    EXPECT_EQ(InitOutput(),
              ExpectedLines(16, "Deep", "Initializing transposition table (65536 entries * 20) --> 1310720 bytes\n"));
    EXPECT_EQ(nrTtBits, 15);
    // A fresh table replaces the one of the earlier game, empty.
    w.table = ProcessTable();
    w.pos.hashKeyHistory[w.pos.ply] = KeyA;
    TtStore(w, 1, TtExact, 0, NoMove, 1);
    EXPECT_EQ(CountFilledEntries(), 1u);
    InitOutput();
    EXPECT_EQ(CountFilledEntries(), 0u);
}

struct MethodCase {
    int useNew, useBig1, useBigAll, useDeep, useOld;
    int before, expected;
};

TEST_F(TtInitTest, KeepMethodSwitchesAreTestedInTheirOrder) {
    const MethodCase cases[] = {
        {1, 1, 1, 1, 1, KeepOld, KeepNew},  {0, 1, 1, 1, 1, KeepNew, KeepBig1}, {0, 0, 1, 1, 1, KeepNew, KeepBigAll},
        {0, 0, 0, 1, 1, KeepNew, KeepDeep}, {0, 0, 0, 0, 1, KeepNew, KeepOld},  {0, 0, 0, 0, 0, KeepDeep, KeepDeep},
    };
    game.hashSizeBits = 8;
    for (const MethodCase& c : cases) {
        settings.useNew = c.useNew;
        settings.useBig1 = c.useBig1;
        settings.useBigAll = c.useBigAll;
        settings.useDeep = c.useDeep;
        settings.useOld = c.useOld;
        keepMethod = c.before;
        InitOutput();
        EXPECT_EQ(keepMethod, c.expected) << c.useNew << c.useBig1 << c.useBigAll << c.useDeep << c.useOld;
    }
}

TEST(TtInitDeathTest, SizeBelowEightBitsStopsAfterTheSizeLines) {
    fflush(stdout);
    EXPECT_EXIT(
        {
            dup2(2, 1);   // the expectation reads the child's standard error
            game.hashSizeBits = 7;
            InitTranspositionTable();
        },
        ::testing::ExitedWithCode(0),
        "Initializing transposition table \\(128 entries \\* 20\\) --> 2560 bytes\n\nERROR: nrTtBits must be at least 7\\.\n$");
}

}   // namespace

// Resizing for the UCI Hash option: a table past 2^23 entries keeps positions apart by every index bit,
// reaches its last slots on both levels, and refuses sizes the 32-bit indices cannot address.
TEST_F(TtTest, ResizedLargeTableUsesEveryIndexBit) {
    ASSERT_TRUE(ResizeTranspositionTable(25));   // 2^24 entries a level, 640 MB
    ASSERT_EQ(nrTtBits, 24);
    // Keys equal below bit 23 and different from it: distinct slots, each found again.
    const HashKey low{0x00123405, 0x1111}, high{0x00923405, 0x2222}, last{0xffffffff, 0x3333};
    Store(low, 3, TtExact, 10, 11);
    Store(high, 4, TtExact, 20, 22);
    Store(last, 5, TtExact, 30, 33);
    EXPECT_EQ(w.ttCollisions, 0u);
    EXPECT_EQ(Probe(low).value, 11);
    EXPECT_EQ(Probe(high).value, 22);
    EXPECT_EQ(Probe(last).value, 33);
    // The last first-level slot pushed down to the last second-level slot, and found there.
    const HashKey rival{0xfeffffff, 0x4444};   // same index as last, another lock
    Store(rival, 6, TtExact, 40, 44);
    EXPECT_EQ(Probe(last).value, 33);
    EXPECT_EQ(Probe(rival).value, 44);
    const uint32_t lastNodes = ttTable[(1u << 25) - 1].subtreeNodes;
    EXPECT_TRUE(lastNodes == 30u || lastNodes == 40u) << lastNodes;
    EXPECT_EQ(SampleFillPermille(), 0);   // the first entries of each level are still empty
    ClearTranspositionTable();
    EXPECT_EQ(Probe(high).depth, -1);
    EXPECT_EQ(Probe(last).depth, -1);
    // Sizes out of range leave the table as it is.
    EXPECT_FALSE(ResizeTranspositionTable(32));
    EXPECT_FALSE(ResizeTranspositionTable(7));
    EXPECT_EQ(nrTtBits, 24);
    ASSERT_TRUE(ResizeTranspositionTable(8));
    EXPECT_EQ(nrTtBits, 7);
}

// The fill estimate reads the first 500 entries of each level.
TEST_F(TtTest, FillEstimateCountsThePermilleOfTheSampledEntries) {
    ASSERT_TRUE(ResizeTranspositionTable(12));   // 2048 entries a level
    EXPECT_EQ(SampleFillPermille(), 0);
    for (uint32_t i = 0; i < 250; i++) Store(HashKey{i, 0x5555}, 1, TtExact, 1);
    EXPECT_EQ(SampleFillPermille(), 250);   // 250 of 1000 sampled entries
    twoLevelTable = 0;
    EXPECT_EQ(SampleFillPermille(), 500);   // one level: 250 of 500
}
