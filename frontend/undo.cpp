// Take-back: undoing the last moves of the game and reporting each one.
#include "frontend/undo.h"

#include "board/makemove.h"
#include "board/moveformat.h"
#include "frontend/gamesetup.h"
#include "positionrecord.h"

#include <cstdio>
#include <cstdlib>

// Takes back the number of moves in countText (empty: one), reporting each with its move number.
void TakeBack(const char* countText) {
    // 1. Nothing played yet.
    if (pos.ply == 0) {
        printf("ERROR: no moves to take back\n");
        return;
    }
    // 2. The count: one for an empty text, else the number read (0 when there is none), as a 16-bit value.
    int n = 1;
    if (countText[0] != '\0') {
        // strtol reads what "%d" reads, and saturates instead of overflowing on a huge number.
        long read = strtol(countText, nullptr, 10);
        n = static_cast<int16_t>(static_cast<uint16_t>(read));
    }
    // 3. Never more than the moves played; zero or a negative count does nothing.
    if (n > pos.ply) n = pos.ply;
    if (n <= 0) return;

    // 4. Report and unmake each move, the last one first.
    for (int i = 0; i < n; i++) {
        int p = pos.ply;
        int number;
        bool blackMoved;
        bool startedWithWhite = (pos.sideToMove == White) == (p % 2 == 0);
        // Numbered from the full-move number of the position the game began from.
        if (startedWithWhite) {
            // a. The game began with White to move.
            number = (p - 1) / 2 + pos.firstMoveNumber;
            blackMoved = (p - 1) % 2 == 1;
        } else {
            // b. The game began with Black to move.
            number = p / 2 + pos.firstMoveNumber;
            blackMoved = p % 2 == 1;
        }
        // c. "Undoing move 1. e2-e4 " or "Undoing move 1... e7-e5 ".
        printf("Undoing move %d.", number);
        if (blackMoved) printf("..");
        char text[8];
        PlayedMoveText(pos, p - 1, text);
        printf("%s\n", text);
        // d. The mover is to move again.
        UnmakeMove(pos);
    }
}
