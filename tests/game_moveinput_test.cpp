// Move words from the opponent and in force mode: normalisation, prefix matching, promotions, errors.
#include <gtest/gtest.h>

#include "test_support.h"

#include "board/fen.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "board/position.h"
#include "frontend/gamesetup.h"
#include "frontend/moveinput.h"
#include "gamecontrol.h"
#include "positionrecord.h"

#include <cstring>
#include <string>

namespace {

// Feeds move words to ParseMove through Enter and compares what it printed with the state it left
// in the globals pos and game. An empty return with pos.ply one higher means the move was played;
// a refusal returns an error line and leaves the ply as it was. SetUp starts afresh in force mode
// with the engine as Black, so a test of play outside force mode clears forceMode before Enter.
// Whether a word is the opponent's depends on engineSide against pos.sideToMove, so the two must
// be set up together.
class GameMoveInput : public ::testing::Test {
protected:
    void SetUp() override {
        QuietInitAll();
        game.forceMode = 1;
        game.engineSide = Black;
        game.positionInvalid = 0;
    }
    // game outlives the fixture, so the 1 set by RefusedPositionTakesNoMove must not stay behind.
    void TearDown() override { game.positionInvalid = 0; }

    // Sets up a FEN position; fails the test when the reader refuses it.
    void Setup(const char* fen) {
        char error[128] = "";
        ASSERT_TRUE(SetupFromFen(pos, fen, error, sizeof error)) << error;
    }

    // Passes word to ParseMove and returns what it printed.
    static std::string Enter(const char* word) {
        // ParseMove gets a writable array of its own instead of the caller's string literal.
        char buffer[256];
        snprintf(buffer, sizeof buffer, "%s", word);
        ::testing::internal::CaptureStdout();
        ParseMove(buffer);
        return ::testing::internal::GetCapturedStdout();
    }

    // Needs at least one played move: at ply 0 the index would be -1, hence the ASSERT on pos.ply
    // before its uses.
    static const Move& LastMove() { return pos.playedMoves[pos.ply - 1]; }
};

TEST_F(GameMoveInput, OpponentPawnMoveIsPlayedAndCounted) {
    game.forceMode = 0;
    EXPECT_EQ(Enter("e2e4"), "");
    ASSERT_EQ(pos.ply, 1);
    EXPECT_EQ(PlayedText(0), " e2-e4 ");
    EXPECT_EQ(game.moveNumber, 1);
    EXPECT_EQ(pos.sideToMove, Black);
    // The move list taken from gameLists to match the word must be back in the pool after the
    // move.
    EXPECT_EQ(gameLists.allocated, 0);
}

// The trailing q is accepted but leaves no trace: the last character of the played text, where a
// promotion letter would stand, stays a blank.
TEST_F(GameMoveInput, OpponentLetterCountsOnlyForAPromotion) {
    game.forceMode = 0;
    EXPECT_EQ(Enter("e2e4q"), "");
    ASSERT_EQ(pos.ply, 1);
    EXPECT_EQ(PlayedText(0), " e2-e4 ");
}

// Black is to move, so the engine must be White for the word to be the opponent's. The capture
// shows in the flags, not in the text.
TEST_F(GameMoveInput, OpponentCaptureUsesTheHyphenMark) {
    game.forceMode = 0;
    game.engineSide = White;
    Setup("4k3/8/8/3p4/4P3/8/8/4K3 b - - 0 1");
    EXPECT_EQ(Enter("d5e4"), "");
    ASSERT_EQ(pos.ply, 1);
    EXPECT_EQ(LastMove().flags, Capture);
    EXPECT_EQ(PlayedText(0), " d5-e4 ");
}

TEST_F(GameMoveInput, WordMatchingNoMoveChangesNothing) {
    game.forceMode = 0;
    HashKey before = pos.hashKeyHistory[0];
    // The message shows the word after normalisation: e2e5 is split after two characters and
    // joined with a hyphen to e2-e5.
    EXPECT_EQ(Enter("e2e5"), "Error (ambiguous move): e2-e5\n");
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(pos.sideToMove, White);
    EXPECT_EQ(game.moveNumber, 0);
    EXPECT_EQ(pos.hashKeyHistory[0].low, before.low);
    EXPECT_EQ(gameLists.allocated, 0);
}

// Both calls see the same position, so the differing answers come from state that the first call
// changes.
TEST_F(GameMoveInput, OnlyTheFirstEmptyWordOfAGameIsSilent) {
    EXPECT_EQ(Enter(""), "");
    EXPECT_EQ(Enter(""), "Error: (move required)\n");
    EXPECT_EQ(pos.ply, 0);
}

TEST_F(GameMoveInput, HyphenatedWordOnlyOutsideForceMode) {
    // Force mode cuts the word like any other and matches nothing.
    EXPECT_EQ(Enter("e2-e4"), "Error (ambiguous move): e2--e\n");
    EXPECT_EQ(pos.ply, 0);
    game.forceMode = 0;
    EXPECT_EQ(Enter("e2-e4"), "");
    EXPECT_EQ(pos.ply, 1);
}

// The knight on g1 has two moves, to f3 and h3, and g1- is a prefix of both. The expected one is
// read from the generator's order rather than written down, so a change of that order does not
// break the test.
TEST_F(GameMoveInput, ShortWordPlaysTheFirstMoveOfItsPiece) {
    game.forceMode = 0;
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, gameLists, &list, &count);
    Move first{};
    for (int i = 0; i < count; i++) {
        if (list[i].from == SqG1) {
            // A copy, because the list is released before the comparison.
            first = list[i];
            break;
        }
    }
    ReleaseMoveList(gameLists, list);
    EXPECT_EQ(Enter("g1-"), "");
    ASSERT_EQ(pos.ply, 1);
    EXPECT_TRUE(MoveEquals(LastMove(), first));
}

// White is checkmated by the queen on h4, so the move list is empty and even a well-formed word
// finds no match. The list must still be returned to the pool.
TEST_F(GameMoveInput, NoLegalMovesMeansEveryWordFails) {
    Setup("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
    EXPECT_EQ(Enter("e2e4"), "Error (ambiguous move): e2-e4\n");
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(gameLists.allocated, 0);
}

TEST_F(GameMoveInput, RefusedPositionTakesNoMove) {
    game.positionInvalid = 1;
    // The word is quoted as typed, without the hyphen that the ambiguous-move message has.
    EXPECT_EQ(Enter("e2e4"), "Error (invalid position): e2e4\n");
    EXPECT_EQ(pos.ply, 0);
    EXPECT_EQ(game.moveNumber, 0);
}

TEST_F(GameMoveInput, FullHistoryTakesNoMove) {
    // The stacks above MaxGamePlies belong to the search: a game move there would overrun them.
    pos.ply = MaxGamePlies;
    std::string out = Enter("e2e4");
    EXPECT_EQ(pos.ply, MaxGamePlies);
    pos.ply = 0;
    EXPECT_EQ(out, "Error (game too long): e2e4\n");
    // Matches both Illegal and illegal; xboard could take such a line for an illegal-move claim.
    EXPECT_EQ(out.find("llegal"), std::string::npos);
    EXPECT_EQ(game.moveNumber, 0);
}

// promotion and captured are piece codes made of colour and kind; captured is 0 when the pawn just
// advances.
struct PromotionCase {
    const char* fen;
    uint8_t engineSide;
    int forceMode;
    const char* word;
    Piece promotion;
    Piece captured;
};

// In each position the pawn can either advance or capture a rook on the neighbouring file. A
// missing letter means a queen, and letters count in either case: e7d8b takes the rook on d8 and
// leaves a white bishop there.
TEST_F(GameMoveInput, PromotionWordsSelectTheirPiece) {
    const char* white = "k2r4/4P3/8/8/8/8/8/4K3 w - - 0 1";
    const char* black = "7k/8/8/8/8/8/3p4/K3R3 b - - 0 1";
    const PromotionCase cases[] = {
        // The opponent's words, with and without a letter.
        {white, Black, 0, "e7e8", White | Queen, 0},
        {white, Black, 0, "e7e8n", White | Knight, 0},
        {white, Black, 0, "e7e8R", White | Rook, 0},
        {white, Black, 0, "e7d8b", White | Bishop, Black | Rook},
        {black, White, 0, "d2d1n", Black | Knight, 0},
        {black, White, 0, "d2e1r", Black | Rook, White | Rook},
        // Force mode, the other colour's move.
        {white, Black, 1, "e7e8b", White | Bishop, 0},
        // Force mode, the engine's own colour.
        {white, White, 1, "e7e8", White | Queen, 0},
        {white, White, 1, "e7e8n", White | Knight, 0},
        {white, White, 1, "e7e8Q", White | Queen, 0},
        {black, Black, 1, "d2e1N", Black | Knight, White | Rook},
    };
    for (const PromotionCase& c : cases) {
        SCOPED_TRACE(c.word);
        // Puts the ply back to 0, so the check for ply 1 holds in each round.
        Setup(c.fen);
        game.engineSide = c.engineSide;
        game.forceMode = c.forceMode;
        EXPECT_EQ(Enter(c.word), "");
        ASSERT_EQ(pos.ply, 1);
        EXPECT_EQ(LastMove().promotion, c.promotion);
        EXPECT_EQ(LastMove().captured, c.captured);
        EXPECT_EQ(pos.board[LastMove().to], c.promotion);
    }
}

// text is the seven-character played text, which depends on who castles: squares for the opponent,
// zeros for the engine's own colour in force mode.
struct CastlingCase {
    const char* fen;
    uint8_t engineSide;
    int forceMode;
    const char* word;
    uint8_t flags;
    const char* text;
};

TEST_F(GameMoveInput, CastlingWordsForBothColoursAndModes) {
    const char* both = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    const char* blackToMove = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
    const char* shortBlocked = "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1";
    const CastlingCase cases[] = {
        // The opponent castles with the king's move.
        {both, Black, 0, "e1g1", ShortCastle, " e1-g1 "},
        {both, Black, 0, "e1c1", LongCastle, " e1-c1 "},
        {blackToMove, White, 0, "e8g8", ShortCastle, " e8-g8 "},
        {blackToMove, White, 1, "e8c8", LongCastle, " e8-c8 "},
        // The engine's own colour in force mode: the word becomes 0-0 or 0-0-0.
        {both, White, 1, "e1g1", ShortCastle, "  0-0  "},
        {both, White, 1, "e1c1", LongCastle, " 0-0-0 "},
        {blackToMove, Black, 1, "e8c8", LongCastle, " 0-0-0 "},
        // Either king's squares serve either colour.
        {blackToMove, Black, 1, "e1g1", ShortCastle, "  0-0  "},
        // "0-0" is a prefix of "0-0-0": with short castling blocked the same word castles long.
        {shortBlocked, White, 1, "e1g1", LongCastle, " 0-0-0 "},
    };
    for (const CastlingCase& c : cases) {
        SCOPED_TRACE(c.word);
        Setup(c.fen);
        game.engineSide = c.engineSide;
        game.forceMode = c.forceMode;
        EXPECT_EQ(Enter(c.word), "");
        ASSERT_EQ(pos.ply, 1);
        EXPECT_EQ(LastMove().flags, c.flags);
        EXPECT_EQ(PlayedText(0), c.text);
    }
}

TEST_F(GameMoveInput, EnPassantForBothColours) {
    const struct {
        const char* fen;
        uint8_t engineSide;
        int forceMode;
        const char* word;
        // Where the captured pawn stood, which is not the destination: e5d6 removes the pawn on
        // d5, MakeSquare(4, 5).
        Square victim;
    } cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", Black, 0, "e5d6", MakeSquare(4, 5)},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", White, 0, "d4e3", MakeSquare(5, 4)},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", Black, 1, "d4e3", MakeSquare(5, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        Setup(c.fen);
        game.engineSide = c.engineSide;
        game.forceMode = c.forceMode;
        EXPECT_EQ(Enter(c.word), "");
        ASSERT_EQ(pos.ply, 1);
        EXPECT_EQ(LastMove().flags, EnPassant | Capture);
        // An ordinary capture would clear just the destination and leave this pawn standing.
        EXPECT_EQ(pos.board[c.victim], 0);
    }
}

// A game of 39 plies with both castlings, en passant by each side and a capturing underpromotion.
const char* const gameWords[] = {
    "e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "c8f5", "d6c7", "b8c6", "c7d8n", "c6d8", "g1f3", "e7e6", "f1e2",
    "f8e7", "e1g1", "d8c6", "d2d4", "e8c8", "c1e3", "b7b5", "b1d2", "b5b4",  "c2c4", "b4c3", "b2c3", "e7d6",
    "f1e1", "h7h5", "h2h3", "g7g5", "e3g5", "h8g8", "g5f6", "g8g2", "g1g2",  "f5h3", "g2h3", "d8g8", "f3h4",
};
// 39 plies are 19 full moves and White's 20th, so Black is to move at number 20. The halfmove
// count is 2: d8g8 and f3h4 follow the capture g2h3.
const char* const gameFinalFen = "2k3r1/p4p2/2nbpB2/7p/3P3N/2P4K/P2NBP2/R2QR3 b - - 2 20";

// The first mode enters both colours as the opponent; the other two use force mode, so each colour
// is once the engine's own and its castling goes through the 0-0 or 0-0-0 form.
enum class EntryMode { OpponentEachPly, ForceEngineBlack, ForceEngineWhite };

TEST_F(GameMoveInput, GameEndsInTheSamePositionAsItsFen) {
    for (EntryMode mode : {EntryMode::OpponentEachPly, EntryMode::ForceEngineBlack, EntryMode::ForceEngineWhite}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // The previous round ended with the final FEN in pos, so each mode needs a new start.
        QuietInitAll();
        game.forceMode = mode == EntryMode::OpponentEachPly ? 0 : 1;
        game.engineSide = mode == EntryMode::ForceEngineWhite ? White : Black;
        for (const char* word : gameWords) {
            SCOPED_TRACE(word);
            // Keeps the engine on the side not to move, so the next word is the opponent's.
            if (mode == EntryMode::OpponentEachPly) game.engineSide = pos.sideToMove == White ? Black : White;
            int plyBefore = pos.ply;
            ASSERT_EQ(Enter(word), "");
            // Stops at the first refused word; the later ones would be entered for the wrong
            // colour.
            ASSERT_EQ(pos.ply, plyBefore + 1);
        }
        EXPECT_EQ(game.moveNumber, 39);
        EXPECT_EQ(gameLists.allocated, 0);
        // The key carried along move by move must equal one computed from the final board.
        HashKey scratch = ComputeKeyFromScratch(pos);
        EXPECT_EQ(pos.hashKeyHistory[pos.ply].low, scratch.low);
        EXPECT_EQ(pos.hashKeyHistory[pos.ply].high, scratch.high);
        char message[256] = "";
        EXPECT_TRUE(VerifyPosition(pos, message, sizeof message)) << message;

        // Setup overwrites pos, so the played result is saved first. Its rights and en passant
        // square lie at the current ply, those of the FEN at index 0.
        Piece board[BoardCells];
        memcpy(board, pos.board, sizeof board);
        uint8_t side = pos.sideToMove;
        uint8_t rights = pos.castlingRights[pos.ply];
        Square ep = pos.epSquare[pos.ply];
        Setup(gameFinalFen);
        for (int sq = 0; sq < BoardCells; sq++) EXPECT_EQ(board[sq], pos.board[sq]) << "square " << sq;
        EXPECT_EQ(side, pos.sideToMove);
        EXPECT_EQ(rights, pos.castlingRights[0]);
        EXPECT_EQ(ep, pos.epSquare[0]);
    }
}

}   // namespace
