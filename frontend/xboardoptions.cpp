// The engine's settings in xboard's engine-settings dialog. Each setting is one descriptor: the
// announcement, the checks of a value and the session's memory of it all come from the table. A value
// given by "option" lasts for the process: every "new" reads velmora.ini again and then applies it anew.
#include "frontend/xboardoptions.h"

#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "coreoutput.h"
#include "decimal.h"
#include "frontend/lineword.h"
#include "frontend/uci.h"
#include "gamecontrol.h"
#include "search/think.h"
#include "search/threads.h"
#include "search/ttable.h"
#include "settings.h"

// The kinds of dialog entry the engine offers.
enum class OptionKind { Spin, Check, Button };

// An apply routine's refusal that has printed its own line.
static const char AlreadySaid[] = "";

// One setting: its name in the dialog, its kind, the values a spin takes, the value in force, and how a
// value is applied (nullptr when it was, else why it cannot be, AlreadySaid when the routine printed why;
// a button's value is 0).
struct OptionDescriptor {
    const char* name;
    OptionKind kind;
    int32_t low, high;
    int32_t (*current)();
    const char* (*apply)(int32_t value);
};

// The table before any size is chosen: 2^19 entries of 20 bytes.
static const int32_t BuiltInTableMb = 10;
// The sizes the dialog offers, in megabytes, as UCI's Hash: 2^31 entries is the most the indices reach.
static const int32_t HashMinMb = 1;
static const int32_t HashMaxMb = 40960;
// The resignation threshold stays below the mate scores, which start at 9999.
static const int32_t ResignThresholdMax = 9998;
static const int32_t ResignCountMax = 100;
// time_adjust's percentages below the one that would leave no divisor.
static const int32_t TimeAdjustMax = 99;

// The table size in force (or the one the next game sets up), in whole megabytes, at least 1.
static int32_t CurrentHashMb() {
    const int bits = ttTable != nullptr ? nrTtBits + 1 : game.hashSizeBits;
    if (bits <= 0) return BuiltInTableMb;
    const int64_t megabytes = static_cast<int64_t>((static_cast<uint64_t>(1) << bits) * sizeof(TtEntry) >> 20);
    return megabytes < HashMinMb ? HashMinMb : static_cast<int32_t>(megabytes);
}

// A new table of the largest power-of-two entry count that fits; "memory" changes nothing afterwards.
static const char* ApplyHash(int32_t megabytes) {
    if (game.hashSizeOnCommandLine) return "the size given on the command line stays";
    const int bits = TtSizeBitsFor(megabytes);
    if ((ttTable == nullptr || nrTtBits + 1 != bits) && !ResizeTranspositionTable(bits)) {
        return "no memory for that size; the table stays as it was";
    }
    game.hashSizeBits = nrTtBits + 1;   // the size in use, which a harness may have limited
    game.hashSizeChosen = 1;
    return nullptr;
}

// Empties the table.
static const char* ApplyClearHash(int32_t) {
    ClearTranspositionTable();
    return nullptr;
}

// The search threads from the next search on, the main one included; "cores" leaves them afterwards. A count
// the system cannot start has had the pool's line and is not kept.
static int32_t CurrentThreads() { return RequestedSearchThreads(); }
static const char* ApplyThreads(int32_t threads) {
    RequestSearchThreads(threads);
    if (RequestedSearchThreads() != threads) return AlreadySaid;
    game.threadsChosen = 1;
    return nullptr;
}

// Resignation on or off (use_resign).
static int32_t CurrentResign() { return settings.resignEnabled; }
static const char* ApplyResign(int32_t on) {
    settings.resignEnabled = on;
    return nullptr;
}

// The engine resigns below minus this score, in its own units (resign_score gives a tenth of it).
static int32_t CurrentResignThreshold() { return settings.resignThreshold; }
static const char* ApplyResignThreshold(int32_t threshold) {
    settings.resignThreshold = threshold;
    return nullptr;
}

// How many searches in a row must score below the threshold (resign_count).
static int32_t CurrentResignCount() { return settings.resignCount; }
static const char* ApplyResignCount(int32_t count) {
    settings.resignCount = count;
    return nullptr;
}

// The engine's draw offers on or off (use_draw_offer).
static int32_t CurrentDrawOffers() { return settings.drawOfferEnabled; }
static const char* ApplyDrawOffers(int32_t on) {
    settings.drawOfferEnabled = on;
    return nullptr;
}

// Claims for insufficient material on or off (use_insuf_draw).
static int32_t CurrentMaterialClaims() { return settings.insufficientMaterialDraw; }
static const char* ApplyMaterialClaims(int32_t on) {
    settings.insufficientMaterialDraw = on;
    return nullptr;
}

// The percent of time_adjust: the budget from "time" is the clock divided by 100 less it.
static int32_t CurrentTimeAdjust() { return game.timeAdjust; }
// It counts as given by the file's read, which sets the value of every new game.
static const char* ApplyTimeAdjust(int32_t percent) {
    game.timeAdjust = percent;
    settings.timeAdjustFromFile = percent;
    settings.timeAdjustGivenThisRead = 1;
    return nullptr;
}

// The lines an analysis shows, best first, each depth.
static int32_t CurrentMultiPv() { return multiPvLines; }
static const char* ApplyMultiPv(int32_t lines) {
    multiPvLines = lines;
    return nullptr;
}

// The playing strength: a skill level, or a rating once the limit is on (which then outweighs the level).
static int32_t CurrentSkillLevel() { return settings.strength.skillLevel; }
static const char* ApplySkillLevel(int32_t level) {
    settings.strength.skillLevel = level;
    return nullptr;
}
static int32_t CurrentLimitStrength() { return settings.strength.limitStrength; }
static const char* ApplyLimitStrength(int32_t on) {
    settings.strength.limitStrength = on;
    return nullptr;
}
static int32_t CurrentStrengthElo() { return settings.strength.elo; }
static const char* ApplyStrengthElo(int32_t elo) {
    settings.strength.elo = elo;
    return nullptr;
}

// The dialog's settings, in the order shown. No name holds "draw" with "offer", nor "Draw": the interface
// reads such a line (an error line echoing the name too) as a draw offer or claim. No name lies inside
// another: xboard finds the value of its -firstOptions for a name by searching the text for the name.
static const OptionDescriptor options[] = {
    {"Hash", OptionKind::Spin, HashMinMb, HashMaxMb, CurrentHashMb, ApplyHash},
    {"Clear hash table", OptionKind::Button, 0, 0, nullptr, ApplyClearHash},
    {"Threads", OptionKind::Spin, MinSearchThreads, MaxSearchThreads, CurrentThreads, ApplyThreads},
    {"Resign when lost", OptionKind::Check, 0, 1, CurrentResign, ApplyResign},
    {"Resign threshold", OptionKind::Spin, 1, ResignThresholdMax, CurrentResignThreshold, ApplyResignThreshold},
    {"Resign count", OptionKind::Spin, 1, ResignCountMax, CurrentResignCount, ApplyResignCount},
    {"Propose draws", OptionKind::Check, 0, 1, CurrentDrawOffers, ApplyDrawOffers},
    {"Claim insufficient material", OptionKind::Check, 0, 1, CurrentMaterialClaims, ApplyMaterialClaims},
    {"Time adjust", OptionKind::Spin, 0, TimeAdjustMax, CurrentTimeAdjust, ApplyTimeAdjust},
    {"MultiPV", OptionKind::Spin, MinMultiPvLines, MaxMultiPvLines, CurrentMultiPv, ApplyMultiPv},
    {"Skill Level", OptionKind::Spin, MinSkillLevel, FullSkillLevel, CurrentSkillLevel, ApplySkillLevel},
    {"Limit strength", OptionKind::Check, 0, 1, CurrentLimitStrength, ApplyLimitStrength},
    {"Strength Elo", OptionKind::Spin, MinLimitedElo, MaxLimitedElo, CurrentStrengthElo, ApplyStrengthElo},
};
static const int OptionCount = static_cast<int>(sizeof options / sizeof options[0]);

// The values the session gave, by descriptor.
static bool given[OptionCount];
static int32_t givenValue[OptionCount];

// v bounded to [low, high].
static int32_t Bounded(int32_t v, int32_t low, int32_t high) { return v < low ? low : (v > high ? high : v); }

void PrintOptionFeatures() {
    for (const OptionDescriptor& o : options) {
        switch (o.kind) {
        case OptionKind::Spin:
            printf("feature option=\"%s -spin %d %d %d\"\n", o.name, Bounded(o.current(), o.low, o.high), o.low,
                   o.high);
            break;
        case OptionKind::Check: printf("feature option=\"%s -check %d\"\n", o.name, o.current() ? 1 : 0); break;
        case OptionKind::Button: printf("feature option=\"%s -button\"\n", o.name); break;
        }
    }
}

// Copies text[0, length) into out (size bytes) without the blanks at either end.
static void CopyTrimmed(const char* text, size_t length, char* out, size_t size) {
    while (length > 0 && isspace(static_cast<unsigned char>(*text))) text++, length--;
    while (length > 0 && isspace(static_cast<unsigned char>(text[length - 1]))) length--;
    if (length >= size) length = size - 1;
    memcpy(out, text, length);
    out[length] = 0;
}

// Reads text as a whole decimal integer (optional sign), clamped to 32 bits; false otherwise.
static bool ReadWholeInteger(const char* text, int32_t* value) {
    int64_t v = 0;
    const char* end = ReadDecimal(text, {INT32_MIN, INT32_MAX}, &v);
    if (end == nullptr || *end != '\0') return false;
    *value = static_cast<int32_t>(v);
    return true;
}

// The descriptor named name (in any case), -1 when there is none.
static int FindOption(const char* name) {
    for (int i = 0; i < OptionCount; i++) {
        if (strcasecmp(name, options[i].name) == 0) return i;
    }
    return -1;
}

// Reads the value text given for o into *value (a button takes none); else writes why it is refused.
static bool ReadValue(const OptionDescriptor& o, const char* text, bool hasValue, int32_t* value, char* why,
                      size_t size) {
    *value = 0;
    const char* refused = nullptr;
    if (o.kind == OptionKind::Button) {
        if (hasValue) refused = "takes no value";
    } else if (!hasValue || text[0] == 0) {
        refused = "value required";
    } else if (o.kind == OptionKind::Check) {
        if (strcmp(text, "0") == 0 || strcmp(text, "1") == 0) *value = text[0] - '0';
        else refused = "not 0 or 1";
    } else if (!ReadWholeInteger(text, value)) {
        refused = "not a number";
    } else if (*value < o.low || *value > o.high) {
        snprintf(why, size, "out of range %d..%d", o.low, o.high);
        return false;
    }
    if (refused != nullptr) snprintf(why, size, "%s", refused);
    return refused == nullptr;
}

void CommandOption(const char* args) {
    // The command as given, for the error lines; the name before its first '=', the value after it.
    char command[256], name[256], value[256];
    const char* text = SkipBlanks(args);
    CopyTrimmed(text, strlen(text), command, sizeof command);
    const char* equals = strchr(command, '=');
    const bool hasValue = equals != nullptr;
    CopyTrimmed(command, hasValue ? static_cast<size_t>(equals - command) : strlen(command), name, sizeof name);
    CopyTrimmed(hasValue ? equals + 1 : "", hasValue ? strlen(equals + 1) : 0, value, sizeof value);
    if (name[0] == 0) {
        fputs("Error (option name required): option\n", stdout);
        return;
    }
    const int index = FindOption(name);
    if (index < 0) {
        printf("Error (unknown option): option %s\n", command);
        return;
    }
    const OptionDescriptor& o = options[index];
    char why[64];
    int32_t v = 0;
    if (!ReadValue(o, value, hasValue, &v, why, sizeof why)) {
        printf("Error (%s): option %s\n", why, command);
        return;
    }
    if (const char* refused = o.apply(v)) {
        if (refused[0] != 0) printf("Error (%s): option %s\n", refused, command);
        return;
    }
    if (o.kind != OptionKind::Button) {
        given[index] = true;
        givenValue[index] = v;
    }
}

void ApplySessionOptions() {
    for (int i = 0; i < OptionCount; i++) {
        const char* refused = given[i] ? options[i].apply(givenValue[i]) : nullptr;
        if (refused != nullptr && refused[0] != 0)
            CorePrintf("Error (%s): %s=%d\n", refused, options[i].name, givenValue[i]);
    }
}

void ResetSessionOptions() {
    for (int i = 0; i < OptionCount; i++) given[i] = false;
}
