// Runs the engine binary as a child process for protocol tests.
//
// Each engine starts in a fresh temporary working directory, so a test gives it its own velmora.ini
// (or none). Two ways to use it:
//
//   One-shot: send every line, close the input, collect all output until the engine exits.
//       EngineRun r = RunEngine({"xboard", "ping 7", "quit"});
//       EXPECT_NE(r.output.find("pong 7\n"), std::string::npos);
//       EXPECT_EQ(r.status, 0);
//     With arguments and a configuration file: RunEngine({"new", "quit"}, {"-hash-3"}, "*use_resign 1\n");
//     A search left to finish before the input ends: RunEngineUntil({"new", "sd 4", "e2e4"}, "\nmove ");
//
//   Interactive: start, talk, wait for replies, end.
//       EngineProcess e = StartEngine({"-hash-3"}, ini_text);   // both arguments optional
//       Send(e, "ping 7");                                     // a newline is added when missing
//       EXPECT_TRUE(WaitFor(e, "pong 7\n"));                   // waits up to the timeout (ms)
//       CloseInput(e);                                         // end of input for the engine
//       EXPECT_EQ(WaitExit(e), 0);                             // exit status; reads the rest of the output
//       StopEngine(e);                                         // kills it if still running, removes its directory
//
// WaitFor looks only at output after the previous match, so a sequence of WaitFor calls checks order;
// e.output always holds everything read so far. On a timeout the child is killed (WaitExit returns -1).
// Always end an interactive engine with StopEngine; one left behind by a failed ASSERT is killed when the
// test process ends.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

// A running (or finished) engine child process.
struct EngineProcess {
    pid_t pid = -1;
    int toEngine = -1;       // write end of the engine's standard input
    int fromEngine = -1;     // read end of the engine's standard output
    std::string directory;   // its working directory
    std::string output;      // everything read from it so far
    size_t matched = 0;      // WaitFor searches output from here
    int status = -1;         // exit status once it has ended; -1 while running or when killed
    bool ended = false;
};

// Result of a one-shot run.
struct EngineRun {
    std::string output;
    int status;   // exit status, -1 when the engine had to be killed
};

// Default time limits in milliseconds (generous: the sanitizer build is slow).
constexpr int DefaultWaitMs = 20000;

// Starts the engine with args in a new temporary directory holding velmora.ini when ini is given.
EngineProcess StartEngine(const std::vector<std::string>& args = {},
                          const std::optional<std::string>& ini = std::nullopt);
// Writes one line to the engine (adds the newline if missing); false when the engine no longer reads.
bool Send(EngineProcess& e, const std::string& line);
// Writes text to the engine exactly as given.
bool SendRaw(EngineProcess& e, const std::string& text);
// Waits until output after the previous match contains text; true on success (then moves past it).
bool WaitFor(EngineProcess& e, const std::string& text, int timeoutMs = DefaultWaitMs);
// Closes the engine's standard input.
void CloseInput(EngineProcess& e);
// Waits for the engine to end, reading all its output; returns the exit status, or -1 after a kill on timeout.
int WaitExit(EngineProcess& e, int timeoutMs = DefaultWaitMs);
// Kills the engine if it still runs, closes the pipes and removes its directory.
void StopEngine(EngineProcess& e);
// Starts the engine, sends every line, closes its input and collects its output until it ends.
EngineRun RunEngine(const std::vector<std::string>& lines, const std::vector<std::string>& args = {},
                    const std::optional<std::string>& ini = std::nullopt, int timeoutMs = DefaultWaitMs);
// Like RunEngine, but the input ends only once the output holds until (the end of input stops a search).
EngineRun RunEngineUntil(const std::vector<std::string>& lines, const std::string& until,
                         const std::vector<std::string>& args = {},
                         const std::optional<std::string>& ini = std::nullopt);
// The output after the start-up banner and notice (after the first prompt "\n> ").
std::string AfterBanner(const std::string& output);
// The offset of the first byte of output that is neither printable ASCII nor a line end; npos if none.
size_t FirstUnprintableByte(const std::string& output);
