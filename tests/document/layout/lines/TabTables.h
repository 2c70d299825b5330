// Tab tables for the layout tests, built where the platform's text-alignment names are not in scope.
#pragma once

#include <cstdint>
#include <vector>

namespace vel::test {

struct TStop {
    int32_t position;
    uint8_t alignment; // 0 left, 1 centre, 2 right, 3 decimal, 4 bar
    uint8_t leader; // 0 none, 1 dots
};
// The pool index of a table with these stops.
int32_t InternStops(const std::vector<TStop>& stops);

} // namespace vel::test
