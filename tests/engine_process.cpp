// Runs the engine binary as a child process for protocol tests.
#include "engine_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Milliseconds of a steady clock.
static long long NowMs() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Seconds are widened to 64 bits before the multiplication, and the nanoseconds are cut to
    // whole milliseconds: 12 s and 345678901 ns give 12345.
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Removes the engine's directory and the files in it.
static void RemoveDirectory(const std::string& directory) {
    // The name is empty when mkdtemp failed or when StopEngine has already run, so there is
    // nothing to remove.
    if (directory.empty()) return;
    DIR* dir = opendir(directory.c_str());
    if (dir != nullptr) {
        for (struct dirent* entry = readdir(dir); entry != nullptr; entry = readdir(dir)) {
            if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
            // Entries are unlinked one by one because rmdir takes only an empty directory; a
            // subdirectory would stay, and its parent with it.
            unlink((directory + "/" + entry->d_name).c_str());
        }
        closedir(dir);
    }
    rmdir(directory.c_str());
}

// Reads what the engine has written, waiting at most waitMs; false once its output has ended.
static bool ReadSome(EngineProcess& e, int waitMs) {
    if (e.fromEngine < 0) return false;
    struct pollfd watch;
    watch.fd = e.fromEngine;
    watch.events = POLLIN;
    watch.revents = 0;
    // poll takes a negative timeout as "wait for ever", so a spent deadline becomes 0, a plain
    // check.
    int ready = poll(&watch, 1, waitMs < 0 ? 0 : waitMs);
    if (ready < 0) return errno == EINTR;
    // True means only that the pipe is still open, not that data came; callers loop and work out
    // the remaining time again.
    if (ready == 0) return true;
    char chunk[4096];
    ssize_t n = read(e.fromEngine, chunk, sizeof chunk);
    if (n > 0) {
        e.output.append(chunk, static_cast<size_t>(n));
        return true;
    }
    if (n < 0 && errno == EINTR) return true;
    // Reached at end of file (n is 0) or on a real read error. The -1 tells WaitExit, RunEngine
    // and later reads that the output is over.
    close(e.fromEngine);
    e.fromEngine = -1;
    return false;
}

// Collects the exit status of an ended child.
static void Reap(EngineProcess& e, bool block) {
    // Without a child of its own the call must stop here: waitpid with -1 would collect any child
    // of the test process.
    if (e.ended || e.pid <= 0) return;
    int raw = 0;
    // With WNOHANG a running child yields 0, so ended stays false and the caller can try again.
    pid_t r = waitpid(e.pid, &raw, block ? 0 : WNOHANG);
    if (r == e.pid) {
        e.ended = true;
        // An exit code passes through unchanged, so exit(3) gives 3; death by a signal has no exit
        // code and gives -1.
        e.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
}

// Kills the child and collects it.
static void Kill(EngineProcess& e) {
    // A collected pid may be reused by the system, and kill with -1 would signal every process it
    // may reach, so both cases return early.
    if (e.ended || e.pid <= 0) return;
    kill(e.pid, SIGKILL);
    Reap(e, true);
    // Overwrites what Reap stored: a child that ended by itself just before the signal still
    // counts as killed.
    e.status = -1;
}

// A failed set-up returns a process with ended true and both descriptors at -1, so Send gives
// false and WaitExit gives -1 at once. StopEngine is still needed, as the directory may already
// exist.
EngineProcess StartEngine(const std::vector<std::string>& args, const std::optional<std::string>& ini) {
    EngineProcess e;
    // A write to an engine that has ended must not end the test process.
    signal(SIGPIPE, SIG_IGN);
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/velmora-test-XXXXXX";
    // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with its
    // own terminating zero.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()) == nullptr) {
        e.ended = true;
        return e;
    }
    e.directory = name.data();
    if (ini) {
        FILE* f = fopen((e.directory + "/velmora.ini").c_str(), "wb");
        if (f != nullptr) {
            fwrite(ini->data(), 1, ini->size(), f);
            fclose(f);
        }
    }
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) {
        e.ended = true;
        return e;
    }
    if (pipe(fromChild) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        e.ended = true;
        return e;
    }
    std::vector<std::string> argStore;
    argStore.push_back(VELMORA_BINARY);
    for (const std::string& a : args) argStore.push_back(a);
    std::vector<char*> argv;
    // The pointers refer into argStore, which must be complete by now: a later push_back could
    // move the strings and leave argv dangling.
    for (std::string& a : argStore) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // The child: its own directory, the pipes as its standard streams, and death with the parent.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        // The child must drop its copy of toChild[1] above all; while it held a write end of its
        // own input, it would never see that input end.
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        // _exit skips the exit handlers and buffered output copied from the test process. A failed
        // chdir shows up as status 126, a failed execv as 127.
        if (chdir(e.directory.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent gives up the child's ends. If it kept fromChild[1] open, ReadSome would never
    // reach end of file.
    close(toChild[0]);
    close(fromChild[1]);
    if (pid < 0) {
        close(toChild[1]);
        close(fromChild[0]);
        e.ended = true;
        return e;
    }
    e.pid = pid;
    e.toEngine = toChild[1];
    e.fromEngine = fromChild[0];
    // Engines started later must not inherit these ends: a copy of toEngine in another child would
    // keep this engine's input open after CloseInput.
    fcntl(e.toEngine, F_SETFD, FD_CLOEXEC);
    fcntl(e.fromEngine, F_SETFD, FD_CLOEXEC);
    return e;
}

bool SendRaw(EngineProcess& e, const std::string& text) {
    if (e.toEngine < 0) return false;
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from done. With SIGPIPE ignored,
    // an engine that has gone shows up as a failed write and gives false.
    while (done < text.size()) {
        ssize_t n = write(e.toEngine, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool Send(EngineProcess& e, const std::string& line) {
    if (!line.empty() && line.back() == '\n') return SendRaw(e, line);
    return SendRaw(e, line + "\n");
}

bool WaitFor(EngineProcess& e, const std::string& text, int timeoutMs) {
    long long deadline = NowMs() + timeoutMs;
    for (;;) {
        // Text already read during an earlier wait is found here without touching the pipe.
        size_t at = e.output.find(text, e.matched);
        if (at != std::string::npos) {
            // With "pong 7\npong 7\n" in output, the first wait for "pong 7\n" moves matched to 7
            // and the second to 14. A failed wait leaves it where it was.
            e.matched = at + text.size();
            return true;
        }
        long long left = deadline - NowMs();
        if (left <= 0) return false;
        if (!ReadSome(e, static_cast<int>(left))) {
            // Output has ended: one last look at what arrived.
            at = e.output.find(text, e.matched);
            if (at == std::string::npos) return false;
            e.matched = at + text.size();
            return true;
        }
    }
}

void CloseInput(EngineProcess& e) {
    if (e.toEngine >= 0) close(e.toEngine);
    // The -1 makes a second call harmless and lets SendRaw refuse further text.
    e.toEngine = -1;
}

int WaitExit(EngineProcess& e, int timeoutMs) {
    long long deadline = NowMs() + timeoutMs;
    // Output is drained before the exit is awaited, since an engine blocked on a full pipe could
    // not end.
    while (e.fromEngine >= 0) {
        long long left = deadline - NowMs();
        if (left <= 0) {
            Kill(e);
            return -1;
        }
        ReadSome(e, static_cast<int>(left));
    }
    // Output closed: the engine is ending; allow it the rest of the time to exit.
    while (!e.ended) {
        // Polling without blocking, once a millisecond, keeps the deadline in force for an engine
        // that closes its output but does not exit.
        Reap(e, false);
        if (e.ended) break;
        if (NowMs() >= deadline) {
            Kill(e);
            return -1;
        }
        usleep(1000);
    }
    return e.status;
}

void StopEngine(EngineProcess& e) {
    CloseInput(e);
    // The child has to be gone before its directory is removed, or it could still create files
    // there. An exit status already collected is kept.
    Kill(e);
    if (e.fromEngine >= 0) close(e.fromEngine);
    e.fromEngine = -1;
    RemoveDirectory(e.directory);
    e.directory.clear();
}

EngineRun RunEngine(const std::vector<std::string>& lines, const std::vector<std::string>& args,
                    const std::optional<std::string>& ini, int timeoutMs) {
    EngineProcess e = StartEngine(args, ini);
    std::string input;
    for (const std::string& line : lines) {
        input += line;
        if (line.empty() || line.back() != '\n') input += '\n';
    }
    // Writing everything before reading could block on a full output pipe: interleave both.
    size_t done = 0;
    long long deadline = NowMs() + timeoutMs;
    while (done < input.size() && e.toEngine >= 0) {
        struct pollfd watch[2];
        watch[0].fd = e.toEngine;
        watch[0].events = POLLOUT;
        watch[0].revents = 0;
        watch[1].fd = e.fromEngine;
        watch[1].events = POLLIN;
        watch[1].revents = 0;
        long long left = deadline - NowMs();
        if (left <= 0) break;
        // Once the output has ended only the first entry is polled, and watch[1].revents stays 0.
        // A timeout or an interrupted poll goes back to the deadline check.
        if (poll(watch, e.fromEngine >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) continue;
        if (watch[1].revents) ReadSome(e, 0);
        // The engine no longer reads: the rest of the input is dropped, but its output and status
        // are still collected below.
        if (watch[0].revents & (POLLERR | POLLHUP)) break;
        if (watch[0].revents & POLLOUT) {
            // A pipe reported writable takes a small write without blocking, so input goes in
            // pieces of at most 512 bytes: 1200 bytes go as 512, 512 and 176.
            size_t chunk = input.size() - done < 512 ? input.size() - done : 512;
            ssize_t n = write(e.toEngine, input.data() + done, chunk);
            if (n < 0 && errno != EINTR && errno != EAGAIN) break;
            if (n > 0) done += static_cast<size_t>(n);
        }
    }
    CloseInput(e);
    long long left = deadline - NowMs();
    // A spent deadline still passes 1 ms on, after which WaitExit kills an engine that has not
    // ended.
    int status = WaitExit(e, left > 0 ? static_cast<int>(left) : 1);
    EngineRun run{e.output, status};
    StopEngine(e);
    return run;
}

EngineRun RunEngineUntil(const std::vector<std::string>& lines, const std::string& until,
                         const std::vector<std::string>& args, const std::optional<std::string>& ini) {
    EngineProcess e = StartEngine(args, ini);
    for (const std::string& line : lines) Send(e, line);
    // The result is not checked: on a timeout the input is closed all the same, and the missing
    // text shows in the output. This wait and WaitExit each have their own default limit.
    WaitFor(e, until);
    CloseInput(e);
    const int status = WaitExit(e);
    EngineRun run{e.output, status};
    StopEngine(e);
    return run;
}

std::string AfterBanner(const std::string& output) {
    size_t at = output.find("Type 'quit' to terminate\n\n\n> ");
    // Output without the notice comes back whole, so a failed expectation can still print it.
    if (at == std::string::npos) return output;
    return output.substr(at + strlen("Type 'quit' to terminate\n\n\n> "));
}

size_t FirstUnprintableByte(const std::string& output) {
    for (size_t i = 0; i < output.size(); i++) {
        const unsigned char byte = static_cast<unsigned char>(output[i]);
        // Tabs and carriage returns count as unprintable too; a line feed is the one control
        // character let through.
        if (byte != '\n' && (byte < 32 || byte >= 127)) return i;
    }
    return std::string::npos;
}
