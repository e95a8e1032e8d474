// Putting the whole engine back to its state at process start, so that one process can run many sessions.
#pragma once

// Resets every process-wide record and table to its process-start value, releases the transposition
// table and points the input back at standard input.
void ResetEngineState();
