// Configuration file.
#include "frontend/config.h"

Settings settings;

void LoadConfig(const char*) {}
void ApplyConfigKey(const char*, const char*) {}
