// Game-control state of the command loop, read by move input, result handling, search and time control.
#pragma once

#include <cstdint>

// The budget (milliseconds) that stands for "no time limit" (as after "sd"); also the cap of every budget.
constexpr int32_t UnlimitedBudgetMs = 33554432;

struct GameControl {
    uint8_t engineSide = 0;          // colour the engine plays: 1 White, 0 Black
    int forceMode = 1;               // the engine starts no search of its own
    int analyzeMode = 0;             // search the current position without playing
    int32_t moveNumber = 0;          // moves accepted by ParseMove; a move number after "go"
    int gameInitialised = 0;         // InitAll has run since start-up
    int xboardMode = 0;              // "xboard" arrived: no console prompt
    int icsMode = 0;                 // relay lines beginning "tellics" are written
    int postThinking = 1;            // thinking output on
    int boardAfterMove = 0;          // draw the board after each engine move
    int32_t searchDepth = 96;        // depth limit handed to Think (its low byte, signed)
    int32_t moveTimeBudget = 0;      // milliseconds the next search may use
    int32_t engineClock = 0;         // centiseconds, from "time" (and "level")
    int32_t levelIncrement = 0;      // milliseconds of increment per move, from "level"
    int32_t timeAdjust = 60;         // percent, for "time"
    int16_t lastScore = 0;           // score of the last completed search, engine's view
    int blackToMoveMarker = 0;       // the set-up marker "a2a3" arrived
    int positionEdited = 0;          // edit mode was used; never cleared
    int moveNowRequested = 0;        // "?" arrived, or the clock ran out
    int firstEmptyMoveAllowed = 0;   // one empty move word per game is silently accepted
    int hashSizeChosen = 0;          // a command-line option or use_hashsize chose the size
    int hashSizeBits = 0;            // the size choice (log2 of entries); 0 = none made
    int hashSizeOnCommandLine = 0;   // a command-line option chose the size: no dialog setting changes it
    int threadsChosen = 0;           // the dialog's Threads chose the thread count: "cores" changes nothing
    int fixedTimeMode = 0;           // "st" is in force: its budget is capped by "time" only
    int32_t fixedTimeBudget = 0;     // milliseconds per move from "st"
    int quitRequested = 0;           // "quit" arrived: end without the exit counters
    int positionInvalid = 0;         // the set-up position cannot be searched safely
    int uciMode = 0;                 // "uci" was the first command: the session speaks UCI
    int searchUntilStopped = 0;      // UCI "go infinite" or "go ponder": no deadline until stopped
    int ponderOn = 0;                // "hard": think on the opponent's time ("easy" turns it off)
    int reuseRejected = 0;           // "rejected reuse": the interface keeps the process for its next games
};

extern GameControl game;   // owned by frontend/commandloop.cpp
