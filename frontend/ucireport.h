// UCI search output: the scores and "info" lines of a search, supplied to it as its report.
#pragma once

#include "search/report.h"

// The UCI session's report: "info" lines with depth, score (centipawns or mate), nodes, time, table fill and
// the legal prefix of the variation; "currmove" lines after a second; a fill line at least once a second.
extern const SearchReport uciSearchReport;
