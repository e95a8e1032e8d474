// The helper threads of a search: started once, kept between searches, woken for each search.
#include "search/threads.h"

#include <pthread.h>

#include <new>

#include "board/movegen.h"
#include "board/position.h"
#include "coreoutput.h"
#include "gamecontrol.h"
#include "search/think.h"
#include "search/variation.h"

// Native stack of a helper: the node search recurses to the per-ply stacks' end, as the main thread does.
static constexpr size_t HelperStackBytes = static_cast<size_t>(8) << 20;

struct Helper {
    pthread_t thread;
    SearchWorker* worker;
    int index;               // 1 .. helperCount
    uint64_t searchesSeen;   // the serial of the last search this helper started
};

static Helper helpers[MaxSearchThreads];
static int helperCount = 0;
// Plain pthread objects with static initialisers: nothing to destroy at exit, when helpers may still wait.
static pthread_mutex_t poolMutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wakeHelpers = PTHREAD_COND_INITIALIZER;
static pthread_cond_t helperFinished = PTHREAD_COND_INITIALIZER;
static uint64_t searchSerial = 0;   // counts the searches started, under poolMutex
static int helpersRunning = 0;      // helpers still searching the current root, under poolMutex
static bool leaving = false;        // the helpers are to end, under poolMutex
static int helperDepth = 0;         // depth limit of the current search, under poolMutex
static std::atomic<int> helperStop{0};
static int requestedThreads = MinSearchThreads;
static bool searchRunning = false;   // between StartHelpers and StopHelpers: the pool must not change

int SearchThreadCount() { return helperCount + 1; }

void PublishHelperNodes(SearchWorker& w) { w.publishedNodes.store(w.nodes - w.nodeBase, std::memory_order_relaxed); }

uint32_t HelperNodes() {
    uint32_t sum = 0;
    for (int i = 0; i < helperCount; i++) sum += helpers[i].worker->publishedNodes.load(std::memory_order_relaxed);
    return sum;
}

// One helper's search of the root the voice handed over; odd helpers start one iteration deeper, so that
// half the helpers fill the table with the next depth while the others follow the voice.
static void SearchAsHelper(Helper& h, int depth) {
    SearchWorker& w = *h.worker;
    w.depthOffset = h.index & 1;
    Move move;
    int16_t score;
    SearchRoot(w, depth, &move, &score);
    w.publishedNodes.store(w.nodes, std::memory_order_relaxed);
}

// A helper's life: wait for a search, search it, report, until the pool ends.
static void* HelperMain(void* arg) {
    Helper& h = *static_cast<Helper*>(arg);
    pthread_mutex_lock(&poolMutex);
    for (;;) {
        while (!leaving && h.searchesSeen == searchSerial) pthread_cond_wait(&wakeHelpers, &poolMutex);
        if (leaving) break;
        h.searchesSeen = searchSerial;
        const int depth = helperDepth;
        pthread_mutex_unlock(&poolMutex);
        SearchAsHelper(h, depth);
        pthread_mutex_lock(&poolMutex);
        if (--helpersRunning == 0) pthread_cond_broadcast(&helperFinished);
    }
    pthread_mutex_unlock(&poolMutex);
    return nullptr;
}

// Frees a helper's record (its thread not running).
static void FreeHelperWorker(Helper& h) {
    ReleasePooledLists(h.worker->lists);
    ReleasePathPool(h.worker->paths);
    delete h.worker;
    h.worker = nullptr;
}

// Starts helper number helperCount + 1; false, nothing kept, when its memory or its thread cannot be had.
static bool AddHelper() {
    Helper& h = helpers[helperCount];
    h.worker = new (std::nothrow) SearchWorker();
    if (h.worker == nullptr) return false;
    h.worker->silent = 1;
    h.worker->stop = &helperStop;
    ResetInputPoll(*h.worker);
    h.index = helperCount + 1;
    pthread_mutex_lock(&poolMutex);
    h.searchesSeen = searchSerial;
    pthread_mutex_unlock(&poolMutex);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, HelperStackBytes);
    const int failed = pthread_create(&h.thread, &attr, HelperMain, &h);
    pthread_attr_destroy(&attr);
    if (failed != 0) {
        FreeHelperWorker(h);
        return false;
    }
    helperCount++;
    return true;
}

// Ends and joins the helpers above keep.
static void RemoveHelpersAbove(int keep) {
    if (helperCount <= keep) return;
    pthread_mutex_lock(&poolMutex);
    leaving = true;
    pthread_cond_broadcast(&wakeHelpers);
    pthread_mutex_unlock(&poolMutex);
    for (int i = 0; i < helperCount; i++) pthread_join(helpers[i].thread, nullptr);
    const int total = helperCount;
    pthread_mutex_lock(&poolMutex);
    leaving = false;
    pthread_mutex_unlock(&poolMutex);
    helperCount = 0;
    for (int i = 0; i < total; i++) FreeHelperWorker(helpers[i]);
    while (helperCount < keep && AddHelper()) {
    }
}

int SetSearchThreadCount(int threads) {
    const int wanted = threads - 1;
    const int old = helperCount;
    if (wanted < helperCount) RemoveHelpersAbove(wanted);
    while (helperCount < wanted && AddHelper()) {
    }
    // Short of threads the system is short of memory or processes: the old pool, not the most it allowed.
    if (helperCount < wanted) RemoveHelpersAbove(old);
    return SearchThreadCount();
}

void RequestSearchThreads(int threads) {
    requestedThreads = threads;
    if (!searchRunning) ApplyRequestedThreads();
}

int RequestedSearchThreads() { return requestedThreads; }

int ApplyRequestedThreads() {
    if (requestedThreads == SearchThreadCount()) return requestedThreads;
    const int started = SetSearchThreadCount(requestedThreads);
    if (started != requestedThreads) {
        CorePrintf(game.uciMode ? "info string Threads: the system cannot start %d threads; it stays %d\n"
                                : "# Error (cores): the system cannot start %d threads; it stays %d\n",
                   requestedThreads, started);
        requestedThreads = started;
    }
    return started;
}

void StartHelpers(const SearchWorker& voice, int depth) {
    searchRunning = true;
    if (helperCount == 0) return;
    for (int i = 0; i < helperCount; i++) {
        SearchWorker& w = *helpers[i].worker;
        CopyPosition(w.pos, voice.pos);
        w.table = voice.table;
        w.mateDriveColour = voice.mateDriveColour;
        w.publishedNodes.store(0, std::memory_order_relaxed);
    }
    helperStop.store(0, std::memory_order_relaxed);
    pthread_mutex_lock(&poolMutex);
    helperDepth = depth;
    helpersRunning = helperCount;
    searchSerial++;
    pthread_cond_broadcast(&wakeHelpers);
    pthread_mutex_unlock(&poolMutex);
}

void StopHelpers() {
    searchRunning = false;
    if (helperCount == 0) return;
    helperStop.store(1, std::memory_order_relaxed);
    pthread_mutex_lock(&poolMutex);
    while (helpersRunning != 0) pthread_cond_wait(&helperFinished, &poolMutex);
    pthread_mutex_unlock(&poolMutex);
}

void ShutDownHelpers() { RemoveHelpersAbove(0); }
