// Input text echoed in an output line, made safe for a terminal.
#pragma once

#include <string>

// text with every byte below 32 and from 127 up written as \xHH (two upper-case hex digits), the rest as is.
std::string EscapedEcho(const char* text);
