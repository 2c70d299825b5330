// While the toolkit starts, a worker makes ready what the first paint of the files named on the
// command line needs and what needs nothing of the program's own state: the system's font
// configuration, and of a long DOCX file the opening and the end of its main text, inflated (the
// window shows that opening stretch first; ReadEntryEnds takes the bytes from the worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

namespace vel {

// A DOCX file is read ahead from this size on; its opening stretch holds this much of its main text.
inline constexpr int64_t kReadAheadMinPackageBytes = int64_t(128) << 10;
inline constexpr size_t kReadAheadShortPackageText = size_t(128) << 10;

class TStartupReadAhead {
public:
    TStartupReadAhead(int argc, const char* const* argv);
    // Waits for the worker.
    ~TStartupReadAhead();
    TStartupReadAhead(const TStartupReadAhead&) = delete;
    TStartupReadAhead& operator=(const TStartupReadAhead&) = delete;

private:
    std::thread worker_;
};

} // namespace vel
