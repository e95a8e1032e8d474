// The configuration file.
#pragma once

#include "settings.h"

// Reads the file and applies every known entry, printing what it applied.
void LoadConfig(const char* fileName);
// Applies one entry.
void ApplyConfigKey(const char* key, const char* valueText);
// The size choice (log2 of entries) of a supported table size in megabytes; 0 for another size.
int HashBitsOfMegabytes(int32_t megabytes);
