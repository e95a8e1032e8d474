// The report interface's current supplier.
#include "search/report.h"

const SearchReport* searchReport = nullptr;
