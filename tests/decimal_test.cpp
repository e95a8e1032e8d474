// The decimal reader under the bounds of each of its callers: the values at and past their edges are those
// the commands have always read, and the clamped ones still show through both protocols.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "decimal.h"
#include "engine_process.h"

namespace {

struct DecimalCase {
    const char* caller;   // whose bounds
    const char* text;
    DecimalBounds bounds;
    int consumed;   // characters read; -1 when the text holds no number
    int64_t value;
    bool inRange;
};

const DecimalCase decimalCases[] = {
    // xboard "time" and "memory": 0..INT32_MAX.
    {"time", "2147483647", {0, INT32_MAX}, 10, INT32_MAX, true},
    {"time", "2147483648", {0, INT32_MAX}, 10, INT32_MAX, false},
    {"time", "-1", {0, INT32_MAX}, 2, 0, false},
    {"time", "+12x", {0, INT32_MAX}, 3, 12, true},
    {"time", "99999999999999999999999", {0, INT32_MAX}, 23, INT32_MAX, false},
    // xboard "ping": the 32-bit range.
    {"ping", "-2147483649", {INT32_MIN, INT32_MAX}, 11, INT32_MIN, false},
    {"ping", "-99999999999999999999", {INT32_MIN, INT32_MAX}, 21, INT32_MIN, false},
    // xboard "sd": the low byte's 0..255; "level" minutes: 0..1000000.
    {"sd", "255", {0, 255}, 3, 255, true},
    {"sd", "256", {0, 255}, 3, 255, false},
    {"level", "1000001", {0, 1000000}, 7, 1000000, false},
    // UCI "go" numbers and spin options: whole words, clamped or refused by their callers.
    {"go nodes", "4294967295", {0, 0xfffffffeLL}, 10, 0xfffffffeLL, false},
    {"go depth", "-2", {-1, 1000}, 2, -1, false},
    {"go wtime", "1000000001", {0, 1000000000}, 10, 1000000000, false},
    {"go perft", "13", {1, 12}, 2, 12, false},
    // The seed option: unsigned 32 bits, refused past them.
    {"seed", "4294967295", {0, UINT32_MAX}, 10, UINT32_MAX, true},
    {"seed", "4294967296", {0, UINT32_MAX}, 10, UINT32_MAX, false},
    // FEN move counters: 0..1000000.
    {"fen", "1000000", {0, 1000000}, 7, 1000000, true},
    {"fen", "12345678901234567890", {0, 1000000}, 20, 1000000, false},
    // Configuration values: the 32-bit range.
    {"config", "-2147483648", {INT32_MIN, INT32_MAX}, 11, INT32_MIN, true},
    {"config", "2147483648", {INT32_MIN, INT32_MAX}, 10, INT32_MAX, false},
    // No digit after the sign: no number, nothing written.
    {"any", "", {0, 10}, -1, 77, false},
    {"any", "+", {0, 10}, -1, 77, false},
    {"any", "-x", {0, 10}, -1, 77, false},
    {"any", " 5", {0, 10}, -1, 77, false},
};

TEST(Decimal, EachCallersBoundsKeepTheirEdgeValues) {
    for (const DecimalCase& c : decimalCases) {
        int64_t value = 77;
        bool inRange = !c.inRange;
        const char* end = ReadDecimal(c.text, c.bounds, &value, &inRange);
        SCOPED_TRACE(std::string(c.caller) + " '" + c.text + "'");
        if (c.consumed < 0) {
            EXPECT_EQ(end, nullptr);
        } else {
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(end - c.text, c.consumed);
            EXPECT_EQ(inRange, c.inRange);
        }
        EXPECT_EQ(value, c.value);
    }
}

// The clamped values as the two protocols print them.
TEST(Decimal, ClampedValuesThroughBothProtocols) {
    const EngineRun xboard =
        RunEngine({"xboard", "ping 99999999999999999999", "ping -2147483649", "sd 300", "sd -4", "quit"});
    EXPECT_NE(xboard.output.find("pong 2147483647\n"), std::string::npos) << xboard.output;
    EXPECT_NE(xboard.output.find("pong -2147483648\n"), std::string::npos) << xboard.output;
    EXPECT_NE(xboard.output.find("depth set to 255\n"), std::string::npos) << xboard.output;
    EXPECT_NE(xboard.output.find("depth set to 0\n"), std::string::npos) << xboard.output;

    const EngineRun uci = RunEngine({"uci", "setoption name Move Overhead value 99999999999999999999", "go perft 13",
                                     "go perft 0", "isready", "quit"});
    EXPECT_NE(uci.output.find("value 99999999999999999999 is out of range"), std::string::npos) << uci.output;
    EXPECT_NE(uci.output.find("go perft: '13' is not a depth 1..12"), std::string::npos) << uci.output;
    EXPECT_NE(uci.output.find("go perft: '0' is not a depth 1..12"), std::string::npos) << uci.output;
}

}   // namespace
