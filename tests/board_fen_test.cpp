// The FEN reader: accepted set-ups and every kind of rejection, which must leave the position as it was.
#include "board_support.h"

#include <cstring>

#include "board/hashkeys.h"
#include "frontend/gamesetup.h"

// Runs SetupFromFen with its output swallowed.
static bool TrySetup(const char* fen, std::string* error) {
    // The message buffer is copied into the caller's string after the call, so the tests can
    // search it or print it when an assertion fails.
    char text[160];
    // Capture is closed again before the function returns, so callers may open their own
    // afterwards but must not hold one open around this call, since the test library allows one
    // stdout capture at a time.
    testing::internal::CaptureStdout();
    const bool ok = SetupFromFen(pos, fen, text, sizeof text);
    testing::internal::GetCapturedStdout();
    *error = text;
    return ok;
}

// Takes a snapshot of the position InitBoardTest leaves, then overwrites the same global pos from
// the FEN and compares. Piece lists are compared index by index, so the order in which the reader
// enters the pieces counts as well as the set of pieces.
TEST(BoardFen, StartPositionMatchesNewGame) {
    InitBoardTest();
    std::vector<std::pair<Square, Piece>> lists[2];
    for (int c = 0; c < 2; c++)
        for (int i = 0; i < pos.pieceCount[c]; i++)
            lists[c].push_back({pos.pieceList[c][i].square, pos.pieceList[c][i].piece});
    // Copied by value before the set-up, because TrySetup writes its own key into the same slot 0.
    const HashKey key = pos.hashKeyHistory[0];
    const int32_t white = pos.material[White];
    std::string error;
    ASSERT_TRUE(TrySetup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", &error)) << error;
    for (int c = 0; c < 2; c++) {
        // Stops the test on a different count; otherwise the loop below could index past the end
        // of the copied list.
        ASSERT_EQ(pos.pieceCount[c], lists[c].size());
        for (int i = 0; i < pos.pieceCount[c]; i++) {
            EXPECT_EQ(pos.pieceList[c][i].square, lists[c][i].first);
            EXPECT_EQ(pos.pieceList[c][i].piece, lists[c][i].second);
        }
    }
    EXPECT_EQ(pos.hashKeyHistory[0].low, key.low);
    EXPECT_EQ(pos.hashKeyHistory[0].high, key.high);
    EXPECT_EQ(pos.material[White], white);
    // KQkq sets all four right bits, hence 15. The next test shows one of them alone: k gives 4.
    EXPECT_EQ(pos.castlingRights[0], 15);
    EXPECT_EQ(pos.epSquare[0], NoEpSquare);
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.irreversiblePly[0], 0);
}

// The FEN here stops after the en-passant field, which shows that both counters may be absent. The
// black pawn on d4 stands beside e4, so the e3 square is one that can be captured on and is kept.
TEST(BoardFen, SideRightsEnPassantAndKey) {
    InitBoardTest();
    std::string error;
    // Black to move, one right, an en-passant square; no counters.
    ASSERT_TRUE(TrySetup("4k2r/8/8/8/3pP3/8/8/4K3 b k e3", &error)) << error;
    EXPECT_EQ(pos.sideToMove, Black);
    EXPECT_EQ(pos.castlingRights[0], 4);
    EXPECT_EQ(pos.epSquare[0], Sq("e3"));
    char message[200];
    EXPECT_TRUE(VerifyPosition(pos, message, sizeof message)) << message;
    // Rebuilds the key from the position itself, so a part that the reader stored but forgot to
    // hash, or hashed twice, shows as a difference.
    const HashKey scratch = ComputeKeyFromScratch(pos);
    EXPECT_EQ(pos.hashKeyHistory[0].low, scratch.low);
    // The en-passant key is in it: without the square the key differs by exactly that key.
    const HashKey withEp = pos.hashKeyHistory[0];
    // Pieces, side and rights equal those of the first FEN, so all their keys cancel in the XOR
    // and just the en-passant key is left.
    ASSERT_TRUE(TrySetup("4k2r/8/8/8/3pP3/8/8/4K3 b k - 0 1", &error)) << error;
    // The table is indexed by file counted from 1, so e3 uses entry 5.
    EXPECT_EQ(withEp.low ^ pos.hashKeyHistory[0].low, enPassantHashTable[5].low);
    EXPECT_EQ(withEp.high ^ pos.hashKeyHistory[0].high, enPassantHashTable[5].high);
    // Blanks around the fields and trailing counters are fine.
    EXPECT_TRUE(TrySetup("  8/8/8/8/8/8/8/K6k w - -  12  40 \n", &error)) << error;
}

TEST(BoardFen, KeyIsTheKeyOfThePositionReachedByMoves) {
    // The side to move is in the key: a set-up gives the key of the same position reached from the start, and
    // the same pieces with the other side to move differ from it by exactly movedHash.
    struct Case {
        const char* moves;   // from the start position
        const char* fen;     // the position they reach
    };
    const Case cases[] = {
        {"b1c3", "rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 1 1"},
        {"b1c3 b8c6", "r1bqkbnr/pppppppp/2n5/8/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 2 2"},
        // An en-passant square a pawn can capture on (one that none can is dropped from a FEN).
        {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"},
        {"g1f3 g8f6 f3g1", "rnbqkb1r/pppppppp/5n2/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 3 2"},
    };
    // Plays the moves from the start position, keeps the key reached, then sets up the FEN of the
    // same position and compares. After that it flips the side letter in the FEN and checks that
    // the known keys account for the whole difference.
    for (const Case& c : cases) {
        InitBoardTest();
        testing::internal::CaptureStdout();
        // Steps over four letters and, if more follows, the blank. For "b1c3 b8c6" m[4] is the
        // blank, so m moves on by 5 to b8c6; there m[4] is the terminator, so m moves by 4 and the
        // loop ends. A promotion with its fifth letter would not fit this stepping.
        for (const char* m = c.moves; *m; m += m[4] ? 5 : 4) {
            // FindMove takes a C string, and m runs on to the end of the whole list, so the four
            // letters are cut out first.
            const std::string name(m, 4);
            MakeMove(pos, FindMove(name.c_str()));
        }
        testing::internal::GetCapturedStdout();
        // MakeMove advances ply, so the current key is at that index. It has to be read before
        // TrySetup, which puts the new position at ply 0.
        const HashKey reached = pos.hashKeyHistory[pos.ply];
        std::string error;
        ASSERT_TRUE(TrySetup(c.fen, &error)) << error;
        EXPECT_TRUE(KeyEquals(pos.hashKeyHistory[0], reached)) << c.fen;
        char message[200];
        EXPECT_TRUE(VerifyPosition(pos, message, sizeof message)) << message;
        std::string flipped = c.fen;
        // The side letter is the first character after the first blank, as the piece field
        // contains none.
        const size_t side = flipped.find(' ') + 1;
        flipped[side] = flipped[side] == 'w' ? 'b' : 'w';
        // An en-passant square belongs to one side to move: with Black to move, f6 would be
        // refused for its rank. The flipped FEN therefore carries a dash instead, and the key of
        // that square has to be added back below.
        const size_t ep = flipped.find(" f6 ");
        if (ep != std::string::npos) flipped.replace(ep, 4, " - ");
        ASSERT_TRUE(TrySetup(flipped.c_str(), &error)) << error;
        // Starts from the key of the flipped set-up and applies the differences: movedHash for the
        // side, and entry 6, the f-file, where the square was removed. XOR is its own inverse, so
        // the same step works whichever side the FEN had.
        HashKey other = pos.hashKeyHistory[0];
        XorKey(&other, movedHash);
        if (ep != std::string::npos) XorKey(&other, enPassantHashTable[6]);
        EXPECT_TRUE(KeyEquals(other, reached)) << flipped;
    }
}

// Each case must fail with a message containing the given part, so the rest of the wording may
// change freely. The refusal must also leave the earlier position untouched.
TEST(BoardFen, Rejections) {
    struct Case {
        const char* fen;
        const char* reason;   // a part of the message
    };
    // Some cases depend on counting. Three queens need two promotions, but seven pawns leave room
    // for one, hence "promoted". Seven knights, eight pawns, another knight and the king make 17
    // pieces. In the last case the bishop on a5, the knight on f3 and the rook on h1 all attack
    // e1, one checker more than a position may have.
    const Case cases[] = {
        {"", "empty"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1", "bad piece letter 'X'"},
        {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 is longer"},
        {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "bad piece letter '9'"},
        {"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rank 7 is shorter"},
        {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "more than 8 ranks"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "missing side"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", "side to move"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", "missing castling"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "missing en-passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQxq - 0 1", "castling letter 'x'"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1", "white has 0 kings"},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1", "wrong rank"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", "without the pawn"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq z9 0 1", "bad en-passant"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra", "unexpected text"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x y extra", "unexpected text"},
        {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "white has 2 kings"},
        {"4k3/8/8/8/8/8/8/8 w - - 0 1", "white has 0 kings"},
        {"4k3/8/8/NNNNNNN1/8/PPPPPPPP/8/N3K3 w - - 0 1", "17 pieces"},
        {"4k3/8/8/8/P7/PPPPPPPP/8/4K3 w - - 0 1", "9 pawns"},
        {"4k3/8/8/8/8/QQQ5/PPPPPPP1/4K3 w - - 0 1", "promoted"},
        {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "pawn on rank 8"},
        {"4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "pawn on rank 1"},
        {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "side not to move"},
        {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "side not to move"},
        {"4k3/8/8/b7/8/5n2/8/4K2r w - - 0 1", "checked by 3 pieces"},
    };
    InitBoardTest();
    // A distinct position to see that a refusal leaves it alone.
    std::string error;
    // This baseline has an en-passant square and few pieces, so a reader that cleared the position
    // or left a half-read board behind would be noticed.
    ASSERT_TRUE(TrySetup("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", &error)) << error;
    // The copy covers all BoardCells entries, border cells included, and not just the 64 squares.
    Piece board[BoardCells];
    memcpy(board, pos.board, sizeof board);
    const HashKey key = pos.hashKeyHistory[0];
    // The baseline is not set up again between cases. If one refusal altered the position, the
    // cases after it would fail too, so the first failure reported is the one to look at.
    for (const Case& c : cases) {
        EXPECT_FALSE(TrySetup(c.fen, &error)) << c.fen;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.fen << " gave: " << error;
        EXPECT_EQ(memcmp(board, pos.board, sizeof board), 0) << c.fen;
        EXPECT_EQ(pos.hashKeyHistory[0].low, key.low) << c.fen;
        EXPECT_EQ(pos.epSquare[0], Sq("d6")) << c.fen;
        EXPECT_EQ(pos.sideToMove, White) << c.fen;
    }
}

// Parts that are harmless to play from are left out, each named; the rest of the FEN stands.
TEST(BoardFen, HarmlessPartsAreDroppedAndNamed) {
    // The reader must accept the FEN, name what it left out, and arrive at the position that the
    // second FEN gives without any drop.
    struct Case {
        const char* fen;
        const char* same;   // the FEN that gives the same position and key
        int firstMoveNumber;
        // Expected messages in the order they are reported; an empty list means that nothing may
        // be dropped.
        std::vector<std::string> drops;
    };
    const std::string noRights = "dropped: no king and rook on their squares";
    const std::string noCapture = "dropped: no pawn can capture on it";
    // The a6 case is the counterpart to the a3 and h3 ones: the pawn on b5 can capture there, so
    // the square stays and no drop is named. For the counters, "x 7" loses just the first one and
    // still gives move number 7, while an unreadable move number falls back to 1.
    const Case cases[] = {
        {"rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         "rnbqkbn1/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq -",
         1,
         {"castling right 'k' " + noRights}},
        {"4k3/8/8/8/8/8/8/R3K3 b KQkq - 0 9",
         "4k3/8/8/8/8/8/8/R3K3 b Q -",
         9,
         {"castling right 'K' " + noRights, "castling right 'k' " + noRights, "castling right 'q' " + noRights}},
        // A double step that no pawn can answer en passant; on the a- and h-files the neighbour is one file only.
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -",
         1,
         {"en-passant square 'e3' " + noCapture}},
        {"4k3/8/8/8/P6p/8/8/4K3 b - a3 0 1", "4k3/8/8/8/P6p/8/8/4K3 b - -", 1, {"en-passant square 'a3' " + noCapture}},
        {"4k3/8/8/8/p6P/8/8/4K3 b - h3 0 1", "4k3/8/8/8/p6P/8/8/4K3 b - -", 1, {"en-passant square 'h3' " + noCapture}},
        {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", "4k3/8/8/pP6/8/8/8/4K3 w - a6", 1, {}},
        // Counters that are not numbers.
        {"4k3/8/8/8/8/8/8/4K3 w - - x 7",
         "4k3/8/8/8/8/8/8/4K3 w - - 0 7",
         7,
         {"halfmove clock 'x' dropped: not a number"}},
        {"4k3/8/8/8/8/8/8/4K3 w - - 3 -5",
         "4k3/8/8/8/8/8/8/4K3 w - -",
         1,
         {"fullmove number '-5' dropped: not a number"}},
        {"4k3/8/8/8/8/8/8/4K3 w - - 1.5 twelve",
         "4k3/8/8/8/8/8/8/4K3 w - -",
         1,
         {"halfmove clock '1.5' dropped: not a number", "fullmove number 'twelve' dropped: not a number"}},
    };
    InitBoardTest();
    for (const Case& c : cases) {
        std::string error;
        // The cleaned FEN goes first and its rights, square and key are saved, since setting up
        // the tested FEN replaces them in pos.
        ASSERT_TRUE(TrySetup(c.same, &error)) << c.same << ": " << error;
        const HashKey key = pos.hashKeyHistory[0];
        const uint8_t rights = pos.castlingRights[0];
        const Square ep = pos.epSquare[0];
        char text[160];
        FenDrops drops;
        testing::internal::CaptureStdout();
        // Called directly and not through TrySetup, which has no way to pass the drops argument.
        const bool ok = SetupFromFen(pos, c.fen, text, sizeof text, &drops);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok) << c.fen << ": " << text;
        EXPECT_EQ(pos.castlingRights[0], rights) << c.fen;
        EXPECT_EQ(pos.epSquare[0], ep) << c.fen;
        EXPECT_EQ(pos.hashKeyHistory[0].low, key.low) << c.fen;
        EXPECT_EQ(pos.hashKeyHistory[0].high, key.high) << c.fen;
        // Compared with the number in the case and not with the cleaned FEN, which may have no
        // counters at all.
        EXPECT_EQ(pos.firstMoveNumber, c.firstMoveNumber) << c.fen;
        // Building a vector from the first count entries lets one comparison check number, order
        // and wording of the drops.
        std::vector<std::string> named(drops.text, drops.text + drops.count);
        EXPECT_EQ(named, c.drops) << c.fen;
    }
}

// Builds the board piece by piece, without the FEN reader, so CheckPositionLegal is tested alone.
// The same board is legal or not depending on the side to move.
TEST(BoardFen, CheckPositionLegalOnAnEditedBoard) {
    InitBoardTest();
    testing::internal::CaptureStdout();
    ClearPosition(pos);
    PlacePiece(pos, White | King, Sq("e1"));
    PlacePiece(pos, Black | King, Sq("e8"));
    testing::internal::GetCapturedStdout();
    char reason[96];
    EXPECT_TRUE(CheckPositionLegal(pos, reason, sizeof reason)) << reason;
    // Two checkers are the most a position can have and still be searched.
    testing::internal::CaptureStdout();
    // The rook attacks e1 down the empty e-file and the knight attacks it from d3, so White, to
    // move, is in double check.
    PlacePiece(pos, Black | Rook, Sq("e5"));
    PlacePiece(pos, Black | Knight, Sq("d3"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(CheckPositionLegal(pos, reason, sizeof reason)) << reason;
    // Now the attacked white king belongs to the side that has just moved, which no legal move can
    // leave behind, so the unchanged board is refused.
    pos.sideToMove = Black;
    EXPECT_FALSE(CheckPositionLegal(pos, reason, sizeof reason));
    EXPECT_NE(strstr(reason, "side not to move"), nullptr) << reason;
}
