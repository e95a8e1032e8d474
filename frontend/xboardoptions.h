// The engine's settings in xboard's engine-settings dialog: "feature option=" lines and "option NAME=VALUE".
#pragma once

// Prints one "feature option=" line per setting, each with the value in force.
void PrintOptionFeatures();
// "option NAME[=VALUE]": sets the setting for the session, or prints one error line and changes nothing.
void CommandOption(const char* args);
// Applies the values the session's "option" commands gave once more, over what velmora.ini has just set
// (before the new game's table is set up).
void ApplySessionOptions();
// Forgets the session's values (the state at process start).
void ResetSessionOptions();
