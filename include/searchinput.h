// The search's look at input during a UCI session, answered by the UCI front end (frontend/uci.cpp).
#pragma once

// Handles the lines waiting on the input ("isready" at once, "stop", "ponderhit", "quit"; others are kept
// for after the search) and returns true once the search is to stop.
bool UciSearchMustStop();
