// Move display form.
#include "frontend/moveformat.h"

char captureMark = '-';

void FormatMove(const Move&, char out[8]) { out[0] = '\0'; }
