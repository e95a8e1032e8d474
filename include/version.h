// The engine's version, shown by the banner, --version and the name every front end announces.
#pragma once

inline constexpr const char* engineVersion = "1.23wb KX";
