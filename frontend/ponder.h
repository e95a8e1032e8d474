// Thinking on the opponent's time: the predicted reply is played on the board and searched until the
// opponent's move arrives.
#pragma once

#include "position.h"

// How a ponder turn ended.
enum class PonderOutcome {
    NotStarted,   // no ponder search was due: no prediction, or the game or the mode allows none
    Hit,          // the predicted move came and the search for the reply ended: its move is to be played
    Abandoned,    // the predicted move came, then a line that ends the search without a move
    Stopped,      // another line came: the predicted move is taken back and the line waits to be handled
};

// Notes the reply that the principal variation of the move just played expects (from 0: none).
void NotePonderPrediction(const Move& reply);
// Forgets the prediction.
void ClearPonderPrediction();
// Plays the predicted reply and searches the position until a line arrives; on a hit, move and score
// receive the search's result. Every state the engine keeps is restored when the prediction misses.
PonderOutcome PonderOnOpponentTime(Move* move, int16_t* score);
// True when the line would play the predicted reply, the position before it being the one pondered on.
bool PonderLineIsHit(const char* line);
// The predicted move has come: it counts as the opponent's move and the ponder search becomes the engine's
// own search, its deadline counted from the ponder search's start with the budget the clock gives at the hit.
void TakePonderHit();
