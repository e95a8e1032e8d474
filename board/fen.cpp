// FEN reader: parses into locals, checks, and only then replaces the position.
#include "board/fen.h"

#include <cstdio>
#include <cstring>

#include "board/geometry.h"
#include "board/hashkeys.h"
#include "board/legality.h"
#include "board/position.h"
#include "checks.h"
#include "decimal.h"

// Skips blanks and tabs.
static const char* SkipBlanks(const char* s) {
    while (*s == ' ' || *s == '\t') s++;
    return s;
}

// True at the end of a field.
static bool AtFieldEnd(const char* s) { return *s == '\0' || *s == ' ' || *s == '\t' || *s == '\n' || *s == '\r'; }

// Reads the placement field into squares (indexed by Square, 0 = empty); returns the text after it or null.
static const char* ParsePlacement(const char* s, Piece* squares, char* error, size_t errorSize) {
    for (int rank = 8; rank >= 1; rank--) {
        int file = 1;
        while (!AtFieldEnd(s) && *s != '/') {
            const char ch = *s++;
            if (ch >= '1' && ch <= '8') {
                file += ch - '0';
            } else {
                const Piece p = PieceOfLetter(ch);
                if (!p) {
                    snprintf(error, errorSize, "bad piece letter '%c' in rank %d", ch, rank);
                    return nullptr;
                }
                if (file <= 8) squares[MakeSquare(file, rank)] = p;
                file++;
            }
            if (file > 9) {
                snprintf(error, errorSize, "rank %d is longer than 8 squares", rank);
                return nullptr;
            }
        }
        if (file != 9) {
            snprintf(error, errorSize, "rank %d is shorter than 8 squares", rank);
            return nullptr;
        }
        if (rank > 1) {
            if (*s != '/') {
                snprintf(error, errorSize, "the placement has %d ranks instead of 8", 9 - rank);
                return nullptr;
            }
            s++;
        }
    }
    if (*s == '/') {
        snprintf(error, errorSize, "the placement has more than 8 ranks");
        return nullptr;
    }
    return s;
}

// Move counters above this are read as this (the engine's games are far shorter).
static constexpr int32_t MaxFullMoveNumber = 1000000;

// Reads the move counter word at s into *value (saturating); returns the text after the word, and false in
// *isNumber when the word is not a number.
static const char* ParseCounter(const char* s, int32_t* value, bool* isNumber) {
    const char* start = s;
    int64_t v = 0;
    if (*s >= '0' && *s <= '9') s = ReadDecimal(s, {0, MaxFullMoveNumber}, &v);
    *isNumber = s != start && AtFieldEnd(s);
    while (!AtFieldEnd(s)) s++;
    if (*isNumber) *value = static_cast<int32_t>(v);
    return s;
}

// What the fields of a FEN string describe, read before anything of the position changes.
struct FenFields {
    Piece squares[SquareCount];   // indexed by Square, 0 = empty
    uint8_t side;
    uint8_t rights;
    Square ep;
    int32_t fullMoveNumber;   // 1 when the field is missing
    FenDrops drops;           // the parts left out
};

// Longest part of a field quoted in the text that names its drop.
static constexpr int MaxQuotedLength = 24;

// Names a part left out, the length characters at word: "<what> '<word>' dropped: <why>".
static void NoteDrop(FenFields& f, const char* what, const char* word, int length, const char* why) {
    if (f.drops.count >= MaxFenDrops) return;
    const int n = length < MaxQuotedLength ? length : MaxQuotedLength;
    snprintf(f.drops.text[f.drops.count++], FenDropTextSize, "%s '%.*s' dropped: %s", what, n, word, why);
}

// Reads the side-to-move field; returns the text after it or null.
static const char* ParseSide(const char* s, FenFields& f, char* error, size_t errorSize) {
    if (AtFieldEnd(s)) {
        snprintf(error, errorSize, "missing side to move");
        return nullptr;
    }
    if ((*s != 'w' && *s != 'b') || !AtFieldEnd(s + 1)) {
        snprintf(error, errorSize, "side to move must be 'w' or 'b'");
        return nullptr;
    }
    f.side = *s == 'w' ? White : Black;
    return s + 1;
}

// Reads the castling field; a right without its king and rook on their home squares is left out. Returns the
// text after it or null.
static const char* ParseCastling(const char* s, FenFields& f, char* error, size_t errorSize) {
    if (AtFieldEnd(s)) {
        snprintf(error, errorSize, "missing castling rights");
        return nullptr;
    }
    f.rights = 0;
    if (*s == '-' && AtFieldEnd(s + 1)) return s + 1;
    for (; !AtFieldEnd(s); s++) {
        const char* letters = "KQkq";
        const char* at = strchr(letters, *s);
        if (!at) {
            snprintf(error, errorSize, "bad castling letter '%c'", *s);
            return nullptr;
        }
        const int i = static_cast<int>(at - letters);
        const bool white = i < 2;
        const Square kingHome = white ? SqE1 : SqE8;
        const Square rookHome = i == 0 ? SqH1 : i == 1 ? SqA1 : i == 2 ? SqH8 : SqA8;
        const int colour = white ? White : Black;
        if (f.squares[kingHome] != (colour | King) || f.squares[rookHome] != (colour | Rook)) {
            // Harmless to play from: the right could never be used.
            NoteDrop(f, "castling right", s, 1, "no king and rook on their squares");
            continue;
        }
        f.rights = static_cast<uint8_t>(f.rights | (1 << i));
    }
    return s;
}

// Reads the en-passant field: a square on the rank the last double step passed, behind the pawn that made
// it; left out when no pawn of the side to move stands beside that pawn. Returns the text after it or null.
static const char* ParseEnPassant(const char* s, FenFields& f, char* error, size_t errorSize) {
    if (AtFieldEnd(s)) {
        snprintf(error, errorSize, "missing en-passant square");
        return nullptr;
    }
    f.ep = NoEpSquare;
    if (*s == '-' && AtFieldEnd(s + 1)) return s + 1;
    if (s[0] < 'a' || s[0] > 'h' || s[1] < '1' || s[1] > '8' || !AtFieldEnd(s + 2)) {
        snprintf(error, errorSize, "bad en-passant square");
        return nullptr;
    }
    const int file = s[0] - 'a' + 1, rank = s[1] - '0';
    if (rank != (f.side == White ? 6 : 3)) {
        snprintf(error, errorSize, "en-passant square %c%d is on the wrong rank", s[0], rank);
        return nullptr;
    }
    const Square ep = MakeSquare(file, rank);
    const int ahead = f.side == White ? -16 : 16;   // toward the pawn that passed over ep
    const Piece pawn = static_cast<Piece>((f.side ^ 1) | Pawn);
    if (f.squares[ep] != 0 || f.squares[ep - ahead] != 0 || f.squares[ep + ahead] != pawn) {
        snprintf(error, errorSize, "en-passant square %c%d without the pawn that passed over it", s[0], rank);
        return nullptr;
    }
    const int captureRank = f.side == White ? 5 : 4;
    const Piece capturer = static_cast<Piece>(f.side | Pawn);
    const bool left = file > 1 && f.squares[MakeSquare(file - 1, captureRank)] == capturer;
    const bool right = file < 8 && f.squares[MakeSquare(file + 1, captureRank)] == capturer;
    if (left || right) f.ep = ep;
    else NoteDrop(f, "en-passant square", s, 2, "no pawn can capture on it");
    return s + 2;
}

// Reads the optional halfmove and fullmove counters and the end of the text; the fullmove number numbers
// the moves from here (1 when it is missing, 0 or not a number), the halfmove clock is not kept; a counter
// that is not a number is left out. Returns false after an error line.
static bool ParseCounters(const char* s, FenFields& f, char* error, size_t errorSize) {
    static const char* const names[2] = {"halfmove clock", "fullmove number"};
    int32_t halfmoveClock = 0;
    int32_t* values[2] = {&halfmoveClock, &f.fullMoveNumber};
    f.fullMoveNumber = 1;
    for (int i = 0; i < 2; i++) {
        s = SkipBlanks(s);
        if (AtFieldEnd(s)) break;
        const char* word = s;
        bool isNumber = false;
        s = ParseCounter(s, values[i], &isNumber);
        if (!isNumber) NoteDrop(f, names[i], word, static_cast<int>(s - word), "not a number");
    }
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') s++;
    if (*s) {
        snprintf(error, errorSize, "unexpected text after the FEN: %s", s);
        return false;
    }
    return true;
}

// Legality of the described position, tested on the board with the position's own cells restored afterwards.
static bool FenPositionLegal(Position& pos, const FenFields& f, char* error, size_t errorSize) {
    Piece savedBoard[BoardCells];
    memcpy(savedBoard, pos.board, sizeof savedBoard);
    const uint8_t savedSide = pos.sideToMove;
    for (int rank = 1; rank <= 8; rank++)
        for (int file = 1; file <= 8; file++) pos.board[MakeSquare(file, rank)] = f.squares[MakeSquare(file, rank)];
    pos.sideToMove = f.side;
    char reason[96];
    const bool legal = CheckPositionLegal(pos, reason, sizeof reason);
    memcpy(pos.board, savedBoard, sizeof savedBoard);
    pos.sideToMove = savedSide;
    if (!legal) snprintf(error, errorSize, "%s", reason);
    return legal;
}

// Replaces the position by the described one.
static void InstallFenPosition(Position& pos, const FenFields& f) {
    // 1. White pieces first, by kind as in the initial position (knights, bishops, rooks, queens, king,
    // pawns), each kind from a1 toward h8, so that the initial position lists as after "new".
    ClearPosition(pos);
    static const Piece kindOrder[6] = {Knight, Bishop, Rook, Queen, King, Pawn};
    for (int colour = White; colour >= Black; colour--)
        for (int k = 0; k < 6; k++)
            for (Square sq = SqA1; sq <= SqH8; sq++)
                if (f.squares[sq] == (colour | kindOrder[k])) PlacePiece(pos, f.squares[sq], sq);
    SetSideToMove(pos, f.side);
    pos.firstMoveNumber = f.fullMoveNumber > 0 ? f.fullMoveNumber : 1;
    // 2. Castling and en-passant state with their keys.
    HashKey& key = pos.hashKeyHistory[0];
    pos.castlingRights[0] = f.rights;
    const HashKey* rightKeys[4] = {&castlingHashTable[White][0], &castlingHashTable[White][1],
                                   &castlingHashTable[Black][0], &castlingHashTable[Black][1]};
    for (int i = 0; i < 4; i++)
        if (f.rights & (1 << i)) XorKey(&key, *rightKeys[i]);
    pos.epSquare[0] = f.ep;
    if (f.ep != NoEpSquare) XorKey(&key, enPassantHashTable[FileOf(f.ep)]);
    // 3. Exact piece-square sums, so that the position is consistent before any search rebuilds them.
    RecomputePsqSums(pos, pos.psqSum);
    MarkPsqSumsExact(pos);
}

bool SetupFromFen(Position& pos, const char* fen, char* error, size_t errorSize, FenDrops* drops) {
    ASSERT(fen != nullptr && error != nullptr && errorSize > 0);
    if (errorSize > 0) error[0] = '\0';
    if (drops != nullptr) drops->count = 0;
    FenFields f;
    memset(&f, 0, sizeof f);
    // 1. Piece placement.
    const char* s = SkipBlanks(fen);
    if (AtFieldEnd(s)) {
        snprintf(error, errorSize, "empty FEN");
        return false;
    }
    s = ParsePlacement(s, f.squares, error, errorSize);
    // 2. to 5. Side to move, castling rights, en-passant square, the optional counters.
    if (s) s = ParseSide(SkipBlanks(s), f, error, errorSize);
    if (s) s = ParseCastling(SkipBlanks(s), f, error, errorSize);
    if (s) s = ParseEnPassant(SkipBlanks(s), f, error, errorSize);
    if (!s || !ParseCounters(s, f, error, errorSize)) return false;
    // 6. and 7. Legality, then the position itself.
    if (!FenPositionLegal(pos, f, error, errorSize)) return false;
    InstallFenPosition(pos, f);
    ASSERT(PositionIsSound(pos));
    if (drops != nullptr) *drops = f.drops;
    return true;
}
