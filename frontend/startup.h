// Program entry: streams, signals, options, banner and the exit counters.
#pragma once

// Runs the engine with the given arguments; returns the exit status (0).
int EngineMain(int argc, char** argv);
// Prints the banner lines.
void PrintBanner();
// Prints the two allocation counter lines.
void PrintAllocationCounts();
// Handler for SIGINT: only installs itself again, so an interrupt never stops the engine.
void IgnoreInterrupt(int signalNumber);
