// The input interface of a running search: the search asks, the front end that started it answers.
#pragma once

#include <cstdint>

// What a look at the input tells the search.
enum class InputVerdict : uint8_t {
    Continue,   // nothing for the search, or requests answered on the spot: search on
    Stop,       // a line the front end must handle itself waits: the search ends now
};

// Looks at waiting input without blocking, answers the requests that leave the search running and
// says whether the search must stop. Supplied by the front end; null when the search hears no input.
// The search calls it every few thousand nodes and at the root's checkpoints.
extern InputVerdict (*searchInputCheck)();

// Where the running (or the last) search stands, for status requests while it runs.
struct SearchProgress {
    int running;                 // a search is under way
    int depth;                   // the current iteration
    int moveIndex;               // index of the root move being searched (0 = the best so far)
    int moveCount;               // root moves in all
    char moveText[8];            // display text of that move, blanks included
    int32_t finalCentiseconds;   // search time when the last search ended
};

extern SearchProgress searchProgress;   // owned by search/think.cpp
