// Move input: normalising a move word and matching it against the display forms of the legal moves.
#include "frontend/moveinput.h"

#include "board/makemove.h"
#include "board/moveformat.h"
#include "board/movegen.h"
#include "frontend/echo.h"
#include "frontend/gamesetup.h"
#include "gamecontrol.h"
#include "positionrecord.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// True for a letter that names a promotion piece, in either case.
static bool IsPromotionLetter(char c) {
    return c == 'q' || c == 'Q' || c == 'r' || c == 'R' || c == 'n' || c == 'N' || c == 'b' || c == 'B';
}

// Writes the coordinate form of word into out: the first two characters, a hyphen, the third and fourth.
// A single character stays as it is; a shorter word gives a shorter result (g1 -> g1-, g1f -> g1-f).
static void InsertHyphen(const char* word, char out[8]) {
    size_t length = strlen(word);
    if (length < 2) {
        memcpy(out, word, length + 1);
        return;
    }
    out[0] = word[0];
    out[1] = word[1];
    out[2] = '-';
    size_t n = 3;
    for (size_t i = 2; i < 4 && i < length; i++) out[n++] = word[i];
    out[n] = '\0';
}

// Appends the promotion letter of word (its fifth character), lower-cased as the display form shows it,
// when there is one.
static void KeepPromotionLetter(const char* word, char out[8]) {
    if (strlen(word) < 5 || !IsPromotionLetter(word[4])) return;
    size_t n = strlen(out);
    out[n] = static_cast<char>(tolower(static_cast<unsigned char>(word[4])));
    out[n + 1] = '\0';
}

// Normalises word into out (at most six characters and the terminator) for the side to move and its
// castling rights, in the current mode.
static void NormaliseMoveWord(const char* word, uint8_t side, uint8_t rights, char out[8]) {
    // The opponent's word: the coordinates, and the piece letter of a pawn reaching the last rank. The
    // display form shows that letter, so e7e8n plays the knight promotion and e7e8 the first one (queen).
    if (game.engineSide != side) {
        InsertHyphen(word, out);
        bool lastRank = strlen(word) >= 5 &&
                        (side == White ? word[1] == '7' && word[3] == '8' : word[1] == '2' && word[3] == '1');
        if (lastRank) KeepPromotionLetter(word, out);
        return;
    }
    // Quirk: either king's squares name castling for either colour; only the mover's rights decide.
    uint8_t shortRight = side == White ? 1 : 4;
    uint8_t longRight = side == White ? 2 : 8;
    if ((strcmp(word, "e8g8") == 0 || strcmp(word, "e1g1") == 0) && (rights & shortRight)) {
        strcpy(out, "0-0");
    } else if ((strcmp(word, "e8c8") == 0 || strcmp(word, "e1c1") == 0) && (rights & longRight)) {
        strcpy(out, "0-0-0");
    } else {
        // The engine's own colour keeps any piece letter, lower-cased to match the display form.
        InsertHyphen(word, out);
        KeepPromotionLetter(word, out);
    }
}

void ListMoveChoices(MoveChoices* choices) {
    choices->side = pos.sideToMove;
    choices->rights = pos.castlingRights[pos.ply];
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateMoves(pos, gameLists, &list, &count);
    for (int i = 0; i < count; i++) {
        choices->moves[i] = list[i];
        FormatMove(pos, list[i], choices->texts[i]);
    }
    choices->count = count;
    if (count > 0) ReleaseMoveList(gameLists, list);
}

bool ChooseMove(const MoveChoices& choices, char* word, Move* chosen) {
    // 2. Normalise: outside force mode a word with a hyphen is taken as it is.
    // Quirk: in force mode e2-e4 is cut like any other word (e2--e) and so matches nothing.
    if (game.forceMode || strchr(word, '-') == nullptr) {
        char normalised[8];
        NormaliseMoveWord(word, choices.side, choices.rights, normalised);
        strcpy(word, normalised);
    }
    const size_t length = strlen(word);
    // 3. and 4. Compare the word with the start of each candidate's display form, leading blanks skipped.
    // Quirk: the match is by prefix, so "0-0" also agrees with " 0-0-0 " and g1- plays the first move from g1.
    for (int i = 0; i < choices.count; i++) {
        const char* shown = choices.texts[i];
        while (*shown == ' ') shown++;
        if (strncmp(shown, word, length) != 0) continue;
        // 5. The first candidate that agrees is chosen.
        *chosen = choices.moves[i];
        return true;
    }
    return false;
}

// Plays the first legal move whose display form begins with the normalised word, or prints an error.
// word must have room for seven bytes (the command loop passes its word buffer); it is normalised in place.
void ParseMove(char* word) {
    // 1. The first empty word of a game is accepted silently, every later one is refused.
    if (word[0] == '\0') {
        if (game.firstEmptyMoveAllowed) {
            game.firstEmptyMoveAllowed = 0;
            return;
        }
        printf("Error: (move required)\n");
        return;
    }
    // A position the editor refused, or a game that has filled the ply stacks, takes no more moves.
    if (game.positionInvalid) {
        printf("Error (invalid position): %s\n", EscapedEcho(word).c_str());
        return;
    }
    if (pos.ply >= MaxGamePlies) {
        printf("Error (game too long): %s\n", EscapedEcho(word).c_str());
        return;
    }

    // 2. to 5. The first legal move (in generation order) whose display form agrees with the word.
    MoveChoices choices;
    ListMoveChoices(&choices);
    Move chosen;
    if (ChooseMove(choices, word, &chosen)) {
        MakeMove(pos, chosen);
        game.moveNumber++;
        return;
    }

    // 6. No candidate agrees.
    printf("Error (ambiguous move): %s\n", EscapedEcho(word).c_str());
}
