// Shared helpers of the board tests: set-up from FEN, square names and move lists as vectors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/geometry.h"
#include "board/legality.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaltables.h"
#include "frontend/gamesetup.h"
#include "positionrecord.h"

// Square from its name, "e4".
inline Square Sq(const char* name) { return MakeSquare(name[0] - 'a' + 1, name[1] - '0'); }

// Fresh tables with non-zero piece-square values, so that the sums mean something; output swallowed.
inline void InitBoardTest() {
    testing::internal::CaptureStdout();
    InitAll();
    BuildEvalTables(pos);
    testing::internal::GetCapturedStdout();
}

// InitBoardTest, then the position of fen; fails the test when the FEN is refused.
inline void SetUpFen(const char* fen) {
    InitBoardTest();
    char error[160];
    testing::internal::CaptureStdout();
    const bool ok = SetupFromFen(pos, fen, error, sizeof error);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << error << ": " << fen;
}

// Copies a generator's list into a vector and releases it.
inline std::vector<Move> TakeList(Move* list, uint8_t count) {
    std::vector<Move> moves;
    if (count) {
        moves.assign(list, list + count);
        ReleaseMoveList(gameLists, list);
    }
    return moves;
}

// Every legal move of the current position.
inline std::vector<Move> LegalMoves() {
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, gameLists, &list, &count);
    return TakeList(list, count);
}

// Coordinate text of a move ("e2e4", "e7e8q") for readable expectations.
inline std::string MoveName(const Move& m) {
    std::string s;
    s += static_cast<char>('a' + FileOf(m.from) - 1);
    s += static_cast<char>('0' + RankOf(m.from));
    s += static_cast<char>('a' + FileOf(m.to) - 1);
    s += static_cast<char>('0' + RankOf(m.to));
    if (m.flags & Promotion)
        s += (m.promotion & Queen) ? 'q' : (m.promotion & Rook) ? 'r' : (m.promotion & Bishop) ? 'b' : 'n';
    return s;
}

// The moves' names joined by blanks, in list order.
inline std::string MoveNames(const std::vector<Move>& moves) {
    std::string s;
    for (const Move& m : moves) s += (s.empty() ? "" : " ") + MoveName(m);
    return s;
}

// The legal move with the given coordinate name; fails the test when there is none.
inline Move FindMove(const char* name) {
    for (const Move& m : LegalMoves())
        if (MoveName(m) == name) return m;
    ADD_FAILURE() << "no legal move " << name;
    return Move{0, 0, 0, 0, 0};
}
