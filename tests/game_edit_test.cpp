// Edit mode: piece lines, colour switch, ignored lines, the error lines and the check at its end.
#include <gtest/gtest.h>

#include "test_support.h"

#include "frontend/edit.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "frontend/moveinput.h"
#include "gamecontrol.h"
#include "positionrecord.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Feeds edit-mode text to EditPosition through the global inputStream and checks the board, the
// messages and the invalid mark it leaves. Edit swaps in a temporary file on every call, while
// Place goes straight to PlacePieceText. Stream and mark outlive a test, so TearDown puts both
// back.
class GameEdit : public ::testing::Test {
protected:
    void SetUp() override {
        QuietInitAll();
        game.positionInvalid = 0;
        savedStream = inputStream;
    }
    void TearDown() override {
        // Restored before the close, so that later tests do not read from a closed file.
        inputStream = savedStream;
        if (stream != nullptr) fclose(stream);
        game.positionInvalid = 0;
    }

    // Runs EditPosition on the given input and returns what it printed.
    std::string Edit(const char* input) {
        // The file of the latest call stays open after Edit returns, so a test can go on reading
        // what EditPosition left in it.
        if (stream != nullptr) fclose(stream);
        stream = tmpfile();
        fputs(input, stream);
        // Writing left the file position at the end; without the rewind the first read would meet
        // end of input.
        rewind(stream);
        inputStream = stream;
        ::testing::internal::CaptureStdout();
        EditPosition();
        return ::testing::internal::GetCapturedStdout();
    }

    // The text starts with a colour letter, as in "We2"; edit lines lack it and take their colour
    // from the "c" switch.
    static std::string Place(const char* text) {
        ::testing::internal::CaptureStdout();
        PlacePieceText(text);
        return ::testing::internal::GetCapturedStdout();
    }

    static Piece At(int file, int rank) { return pos.board[MakeSquare(file, rank)]; }

    FILE* savedStream = nullptr;
    FILE* stream = nullptr;
};

TEST_F(GameEdit, PiecesOfBothColoursAndWhiteToMove) {
    // Clearing the board recomputes the piece-square sums, which prints one newline.
    EXPECT_EQ(Edit("#\nKe1\nQd1\nPe2\nc\nKe8\nPe7\n.\nnext\n"), "\n");
    EXPECT_EQ(At(5, 1), White | King);
    EXPECT_EQ(At(4, 1), White | Queen);
    EXPECT_EQ(At(5, 2), White | Pawn);
    EXPECT_EQ(At(5, 8), Black | King);
    EXPECT_EQ(At(5, 7), Black | Pawn);
    EXPECT_EQ(pos.pieceCount[White], 3);
    EXPECT_EQ(pos.pieceCount[Black], 2);
    EXPECT_EQ(pos.kingSquare[White], SqE1);
    EXPECT_EQ(pos.kingSquare[Black], SqE8);
    // White is to move although Black was the last colour entered.
    EXPECT_EQ(pos.sideToMove, White);
    EXPECT_EQ(pos.ply, 0);
    // No castling right is given, even with the king on e1.
    EXPECT_EQ(pos.castlingRights[0], 0);
    EXPECT_EQ(pos.epSquare[0], NoEpSquare);
    EXPECT_EQ(game.positionEdited, 1);
    EXPECT_EQ(game.positionInvalid, 0);
    // The line after '.' is left for the command loop.
    char line[256];
    ASSERT_TRUE(ReadInputLine(line, sizeof line));
    EXPECT_STREQ(line, "next\n");
}

TEST_F(GameEdit, MalformedAndLowerCaseLinesAreIgnored) {
    // There is no "#" here, yet just the two kings remain, so entering edit mode clears the board
    // by itself. The bad rank, bad file, lower-case piece, unknown letter, lone "P" and empty line
    // pass without any message.
    EXPECT_EQ(Edit("Ke1\nPe9\nPi2\nke2\nXe3\nP\n\nc\nKe8\n.\n"), "\n");
    EXPECT_EQ(pos.pieceCount[White], 1);
    EXPECT_EQ(pos.pieceCount[Black], 1);
}

TEST_F(GameEdit, OccupiedSquareIsRefusedAndEditingGoesOn) {
    // The message puts the current colour before the typed text, so "Pe2" is reported as "WPe2".
    EXPECT_EQ(Edit("Ke1\nPe2\nPe2\nc\nKe8\n.\n"), "\nERROR: wrong square in piece 'WPe2'\n");
    EXPECT_EQ(pos.pieceCount[White], 2);
    EXPECT_EQ(At(5, 8), Black | King);
}

TEST_F(GameEdit, EndOfInputKeepsWhatWasPlaced) {
    // Neither "." nor a final newline follows, and the unfinished last line still places its rook.
    Edit("Ke1\nc\nKe8\nRa8");
    EXPECT_EQ(At(1, 8), Black | Rook);
    EXPECT_EQ(game.positionInvalid, 0);
}

TEST_F(GameEdit, SeventeenthPieceIsRefused) {
    std::string input = "Ke1\nRa1\nNb1\nBc1\nQd1\nBf1\nNg1\nRh1\n";
    // Eight pieces and eight pawns reach the limit of 16 for one colour, so the queen on a3 is the
    // seventeenth.
    for (char file = 'a'; file <= 'h'; file++) input += std::string("P") + file + "2\n";
    input += "Qa3\nc\nKe8\n.\n";
    EXPECT_EQ(Edit(input.c_str()), "\nERROR: too many pieces in piece 'WQa3'\n");
    EXPECT_EQ(pos.pieceCount[White], 16);
    EXPECT_EQ(At(1, 3), 0);
    // A refused piece does not mark the position; what remains on the board is legal.
    EXPECT_EQ(game.positionInvalid, 0);
}

TEST_F(GameEdit, PositionTheSearchCannotTakeIsMarked) {
    // No black king.
    std::string out = Edit("Ke1\nPe2\n.\n");
    EXPECT_EQ(out.rfind("\ntellusererror Illegal position: ", 0), 0u) << out;
    // In the xboard protocol an "Illegal move" reply rejects the last move, so the error about a
    // position must avoid that wording.
    EXPECT_EQ(out.find("llegal move"), std::string::npos);
    // One newline comes from clearing the board and one ends the error, so a single error line is
    // printed.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    EXPECT_EQ(game.positionInvalid, 1);
    char word[256] = "e2e4";
    ::testing::internal::CaptureStdout();
    ParseMove(word);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error (invalid position): e2e4\n");
    EXPECT_EQ(pos.ply, 0);
    // A proper position clears the mark again.
    EXPECT_EQ(Edit("Ke1\nc\nKe8\n.\n"), "\n");
    EXPECT_EQ(game.positionInvalid, 0);
}

TEST_F(GameEdit, PieceTextsFromDirectCallers) {
    QuietInitAll();
    // An edit block that ends at once leaves an empty board for the cases below.
    Edit(".\n");
    // The cases share one board and depend on their order: the refused "Xke1" still finds the
    // white king that "WkE1" placed before it. A file of 0 means there is no square to look at.
    const struct {
        const char* text;
        const char* output;
        int file, rank;
        Piece piece;
    } cases[] = {
        {"We2", "", 5, 2, White | Pawn},
        {"bqD8", "", 4, 8, Black | Queen},
        {"WkE1", "", 5, 1, White | King},
        {"Xke1", "ERROR: Unknown color in piece 'Xke1'\n", 5, 1, White | King},
        {"Wxe3", "ERROR: unknown piece in piece 'Wxe3'\n", 5, 3, 0},
        {"WKz9", "ERROR: wrong square in piece 'WKz9'\n", 0, 0, 0},
        {"WKa0", "ERROR: wrong square in piece 'WKa0'\n", 0, 0, 0},
        {"WK", "ERROR: wrong square in piece 'WK'\n", 0, 0, 0},
        {"W", "ERROR: unknown piece in piece 'W'\n", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Place(c.text), c.output);
        if (c.file != 0) {
            EXPECT_EQ(At(c.file, c.rank), c.piece);
        }
    }
}

}   // namespace
