// Perft: the move tree's leaves, below the root counted without writing the last ply's moves.
#include "board/perft.h"

#include <cinttypes>
#include <cstdio>

#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "coreoutput.h"

// Walks the move tree depth first on one shared position, pairing each MakeMove with an UnmakeMove
// so the caller gets it back unchanged. Depth 1 is answered by CountMoves, so a depth 3 call makes
// moves for two plies only.
uint64_t Perft(Position& pos, MoveLists& lists, int depth) {
    if (depth == 0) return 1;
    if (depth == 1) return static_cast<uint64_t>(CountMoves(pos));
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, lists, &list, &count);
    // Mate or stalemate above the last ply adds no leaves; an empty result is not released, as in
    // PerftDivide.
    if (count == 0) return 0;
    uint64_t leaves = 0;
    for (int i = 0; i < count; i++) {
        MakeMove(pos, list[i]);
        leaves += Perft(pos, lists, depth - 1);
        UnmakeMove(pos);
    }
    // Released only after the loop, since list[i] is still read after deeper calls have taken and
    // released their own lists.
    ReleaseMoveList(lists, list);
    return leaves;
}

uint64_t PerftDivide(Position& pos, MoveLists& lists, int depth) {
    if (depth < 1) return Perft(pos, lists, depth);
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, lists, &list, &count);
    uint64_t total = 0;
    for (int i = 0; i < count; i++) {
        // Room for the longest move text, such as "e7e8q", and its terminator.
        char text[6];
        FormatUciMove(list[i], text);
        MakeMove(pos, list[i]);
        // At depth 1 this is Perft at depth 0, so each root move prints 1.
        const uint64_t leaves = Perft(pos, lists, depth - 1);
        UnmakeMove(pos);
        CorePrintf("%s: %" PRIu64 "\n", text, leaves);
        total += leaves;
    }
    if (count) ReleaseMoveList(lists, list);
    return total;
}
