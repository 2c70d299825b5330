// Message texts on the console.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

namespace vel {

// Message texts break their lines with "\r" as message boxes expect; a terminal would draw each
// line over the one before, so they go to standard error with "\n" instead.
inline void PrintMessageText(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', '\n');
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace vel
