// The silent abort: ends a command or the start-up without a message. Every other exception that
// reaches the main loop is shown to the user.
#pragma once

#include <exception>

namespace vel {

class ESilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "silent abort"; }
};

} // namespace vel
