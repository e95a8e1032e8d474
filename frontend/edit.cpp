// Position editing: the edit-mode lines and the piece texts they carry.
#include "frontend/edit.h"

#include "board/geometry.h"
#include "board/legality.h"
#include "board/position.h"
#include "frontend/gamesetup.h"
#include "frontend/input.h"
#include "gamecontrol.h"
#include "positionrecord.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Each colour's piece list holds this many pieces.
constexpr int MaxPiecesPerColour = 16;

// Reads edit-mode lines until a line beginning with '.' or end of input, then checks the position.
void EditPosition() {
    // 1. Editing is remembered for the rest of the process ("white" and "black" swap after it).
    game.positionEdited = 1;
    // 2. Empty board, White to move, no castling rights, no history.
    ClearPosition(pos);
    // 3. Pieces are placed for White until a "c" line.
    uint8_t colour = White;
    // 4. One line at a time; only the first three characters of a piece line count.
    char line[256];
    while (ReadInputLine(line, sizeof line)) {
        char first = line[0];
        if (first == '.') break;
        if (first == 'c') {
            colour = colour == White ? Black : White;
            continue;
        }
        // '#' (clear the board: done on entry), lower-case letters and anything else are ignored.
        if (strchr("BKNPQR", first) == nullptr || first == '\0') continue;
        if (line[1] < 'a' || line[1] > 'h' || line[2] < '1' || line[2] > '8') continue;
        char text[5] = {colour == White ? 'W' : 'B', first, line[1], line[2], '\0'};
        PlacePieceText(text);
    }
    // 5. Edit mode ends (at '.' or end of input). A position the search cannot handle safely is marked
    // so that no search and no move touches it. The message avoids the words xboard reads as a claim
    // that the opponent's move was illegal.
    char reason[128];
    if (CheckPositionLegal(pos, reason, sizeof reason)) {
        game.positionInvalid = 0;
    } else {
        game.positionInvalid = 1;
        printf("tellusererror Illegal position: %s\n", reason);
    }
}

// Places one piece given as colour, piece letter, file, rank (or colour, file, rank for a pawn),
// or prints one error line and places nothing.
void PlacePieceText(const char* text) {
    // 1. Colour letter.
    char colourLetter = static_cast<char>(tolower(static_cast<unsigned char>(text[0])));
    if (colourLetter != 'w' && colourLetter != 'b') {
        printf("ERROR: Unknown color in piece '%s'\n", text);
        return;
    }
    uint8_t colour = colourLetter == 'w' ? White : Black;
    // 2. Three characters: a pawn, the square follows the colour.
    Piece kind = Pawn;
    const char* squareText = text + 1;
    if (strlen(text) != 3) {
        // 3. The piece letter.
        switch (tolower(static_cast<unsigned char>(text[1]))) {
        case 'b': kind = Bishop; break;
        case 'k': kind = King; break;
        case 'n': kind = Knight; break;
        case 'p': kind = Pawn; break;
        case 'q': kind = Queen; break;
        case 'r': kind = Rook; break;
        default: printf("ERROR: unknown piece in piece '%s'\n", text); return;
        }
        squareText = text + 2;
    }
    // 4. The square, RankStep * (rank + 1) + file for a proper pair. A text cut short reads its missing
    // characters as zero, which gives no playable square.
    int fileChar = tolower(static_cast<unsigned char>(squareText[0]));
    int rankChar = fileChar != 0 ? static_cast<unsigned char>(squareText[1]) : 0;
    int square = RankStep * (rankChar - '1' + 2) + (fileChar - 'a' + 1);
    bool playable = square >= 0 && square < SquareCount && square / RankStep - 1 >= 1 && square / RankStep - 1 <= 8 &&
                    square % RankStep >= 1 && square % RankStep <= 8;
    if (!playable || pos.board[square] != 0) {
        printf("ERROR: wrong square in piece '%s'\n", text);
        return;
    }
    // A colour's piece list has room for sixteen pieces; a seventeenth is refused and editing goes on.
    if (pos.pieceCount[colour] >= MaxPiecesPerColour) {
        printf("ERROR: too many pieces in piece '%s'\n", text);
        return;
    }
    // 5. Place it, colour bit included.
    PlacePiece(pos, static_cast<Piece>(kind | colour), static_cast<Square>(square));
}
