// The configuration file.
#pragma once

#include "settings.h"

// Reads the file and applies every known entry, printing what it applied.
void LoadConfig(const char* fileName);
// Applies one entry.
void ApplyConfigKey(const char* key, const char* valueText);
