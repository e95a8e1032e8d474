// Board display: a status line and a text diagram of the current position.
#include "frontend/display.h"

#include "board/geometry.h"
#include "frontend/gamesetup.h"
#include "positionrecord.h"

#include <cstdio>
#include <cstring>

// Letters for the diagram at the twelve piece codes, White upper case and Black lower case.
static void FillDiagramLetters() {
    memset(pieceChar, '#', sizeof pieceChar);
    for (int code = 0; code < 256; code++) {
        const char letter = PieceLetter(static_cast<Piece>(code));
        if (letter != 0) pieceChar[code] = letter;
    }
}

// Prints side, en-passant square, castling rights, material and piece-square sums, and the key.
static void PrintStatusLine() {
    int ply = pos.ply;
    printf("%s\t", pos.sideToMove == White ? "WTM" : "BTM");
    Square ep = pos.epSquare[ply];
    if (ep != NoEpSquare) {
        char epText[8];
        snprintf(epText, sizeof epText, "%c%d", 0x60 + FileOf(ep), RankOf(ep));
        printf("%s\t", epText);
    }
    uint8_t rights = pos.castlingRights[ply];
    if (rights & 1) printf("WS ");
    if (rights & 2) printf("WL ");
    if (rights & 4) printf("BS ");
    if (rights & 8) printf("BL ");
    int whitePsq = pos.psqSum[White];
    int blackPsq = pos.psqSum[Black];
    printf("%ld%c%d %ld%c%d", static_cast<long>(pos.material[White]), whitePsq >= 0 ? '+' : '-',
           whitePsq >= 0 ? whitePsq : -whitePsq, static_cast<long>(pos.material[Black]), blackPsq >= 0 ? '+' : '-',
           blackPsq >= 0 ? blackPsq : -blackPsq);
    const HashKey& key = pos.hashKeyHistory[ply];
    printf("\t(%lx,%lx)", static_cast<unsigned long>(key.low), static_cast<unsigned long>(key.high));
}

// Prints the status line and the diagram of the current position.
void ShowBoard() {
    // 1. Letters into pieceChar for the diagram.
    FillDiagramLetters();
    // 2. Status line.
    PrintStatusLine();
    // 3. Top border.
    printf("\n+--------------------------+\n");
    // 4. Ranks 8 down to 1; ':' marks the squares whose file plus rank is odd.
    for (int rank = 8; rank >= 1; rank--) {
        printf("%d |", rank);
        for (int file = 1; file <= 8; file++) {
            char mark = (file + rank) % 2 == 1 ? ':' : ' ';
            Piece code = pos.board[MakeSquare(file, rank)];
            char middle = code == 0 ? mark : pieceChar[code];
            printf("%c%c%c", mark, middle, mark);
        }
        printf("|\n");
    }
    // 5. Bottom border and file letters.
    printf("+--------------------------+\n");
    printf("    A  B  C  D  E  F  G  H\n");
    // 6. Blanks back at the piece codes, so that move texts keep their blank letter columns.
    InitPieceChar();
}
