// Principal variations: a pool of line records, so that the search's allocations spare the heap, and the
// printing of a line.
#include "search/variation.h"

#include <cstdio>
#include <cstdlib>

#include "board/moveformat.h"
#include "coreoutput.h"
#include "fatal.h"
#include "positionrecord.h"

PathMove* NewPathMove(PathPool& pool, const char* text, const Move& move) {
    PathMove* record = pool.freeRecords;
    if (record != nullptr) {
        pool.freeRecords = record->next;
    } else {
        record = static_cast<PathMove*>(AllocateOrExit(sizeof(PathMove)));
    }
    // At most seven characters, the rest of the field zero-filled.
    int i = 0;
    for (; i < 7 && text[i] != '\0'; i++) record->text[i] = text[i];
    for (; i < 8; i++) record->text[i] = '\0';
    record->move = move;
    record->next = nullptr;
    pool.allocated++;
    return record;
}

void ReleasePath(PathPool& pool, PathMove* record) {
    while (record != nullptr) {
        PathMove* next = record->next;
#ifdef VELMORA_NO_POOLS
        // The fuzz build pools nothing, so that AddressSanitizer sees a use after release.
        free(record);
#else
        record->next = pool.freeRecords;
        pool.freeRecords = record;
#endif
        pool.allocated--;
        record = next;
    }
}

void ReleasePathPool(PathPool& pool) {
    while (pool.freeRecords != nullptr) {
        PathMove* next = pool.freeRecords->next;
        free(pool.freeRecords);
        pool.freeRecords = next;
    }
}

void PrintVariation(const PathMove* record) {
    int n = 0;
    for (; record != nullptr; record = record->next) {
        if (n > 0 && n % 6 == 0) CorePrint("\n                     ");
        CorePrintf("%-8s", record->text);
        n++;
    }
    for (int k = (6 - n % 6) % 6; k > 0; k--) CorePrint("        ");
}

void PrintPath(const Position& pos, int from, int to) {
    for (int i = from; i <= to; i++) {
        if (i % 2 == 0) CorePrintf("%3d.", i / 2 + 1);
        char text[8];
        PlayedMoveText(pos, i, text);
        CorePrintf(" %s", text);
        if (i % 8 == 7) CorePrint("\n");
    }
    CorePrint("\n");
}
