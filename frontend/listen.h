// What the xboard front end hears while a search runs: the status request of analysis, and the lines
// that end the search. Pondering, thinking on the opponent's time: the predicted reply is played on the
// board and searched until the opponent's move arrives.
#pragma once

#include "positionrecord.h"
#include "searchinput.h"

// Prints "stat01: TIME NODES DEPTH MOVESLEFT TOTALMOVES [MOVE]" for the running search (or the last one).
void PrintAnalysisStatus();
// The search's look at the input (the front end's searchInputCheck). While analysing it answers "." and
// "ping" on the spot and stops the search for any other line or the end of input. During the engine's own
// search (once StartListening has been called) it answers "ping", applies "post", "nopost", "easy", "hard",
// "time" and "otim", plays the best move so far on "?" or at the end of input (behind waiting lines too), ends
// the search without a move for "result", "new", "force", "quit", "edit", "setboard", "undo", "remove" and
// "analyze", and leaves every other line waiting. A ponder
// search goes on through "ping", "post", "nopost", "time" and "otim", turns into the engine's own search
// when the predicted move comes, and stops for any other line.
InputVerdict XboardSearchInputCheck();
// Starts listening for the command loop's next search: a ponder search, or the engine's own search.
// handleLine acts on the lines applied while the search goes on ("ping", "post", "time" and the like).
void StartListening(bool pondering, void (*handleLine)(const char* line));
// Ends listening: other searches (analysis aside) hear no input.
void StopListening();
// True when a line ended the engine's own search without a move: none is to be played.
bool SearchAbandoned();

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
// Plays the predicted reply and searches the position until a line arrives, handleLine acting on the lines
// applied as the search goes on; on a hit, move and score receive the search's result. Every state the
// engine keeps is restored when the prediction misses.
PonderOutcome PonderOnOpponentTime(Move* move, int16_t* score, void (*handleLine)(const char* line));
