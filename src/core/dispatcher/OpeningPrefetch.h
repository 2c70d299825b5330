// The start-up document's early read: while the process is still starting its windows (the loader,
// Qt's start-up), a worker reads the opening stretch of the document named on the command line and
// prepares what showing it needs first (the font configuration, the faces its font table names, its
// code page), so that the document thread finds them ready. The worker touches only state built for
// use from any thread (the font matching and face caches, ICU's converters); the document itself is
// built on the document thread as always, from the bytes handed over.
#pragma once

#include "platform/FileIdentity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace vel {

// A long RTF file opened at the start shows its first pages from its opening stretch, read first;
// the whole file is read once they are painted. Files shorter than the threshold are read whole.
inline constexpr int64_t kReadAheadMinFileBytes = int64_t(1) << 20;
inline constexpr size_t kReadAheadBytes = size_t(192) << 10;

// What was read of a file ahead of its opening: its opening stretch and the version of the file it
// was read from.
struct TOpeningStretch {
    std::filesystem::path file;
    TFileIdentity identity;
    std::vector<uint8_t> bytes;
};

// Reads the opening stretch of a long RTF file; nothing when the file is short, is not RTF or cannot
// be read.
std::optional<TOpeningStretch> ReadOpeningStretch(const std::filesystem::path& file);

// Starts the worker for the first document the arguments of main() name (when they ask to open
// documents); does nothing otherwise. Called once, before anything else of the program runs.
void StartOpeningPrefetch(int argc, const char* const* argv);

// Waits until the worker is done; what it read stays to be taken.
void WaitForOpeningPrefetch();

// Waits for the worker and hands over its opening stretch of `file` when it read that file and the
// file has not changed since; nothing otherwise (the caller then reads the file itself). Later calls
// answer nothing.
std::optional<TOpeningStretch> TakePrefetchedOpening(const std::filesystem::path& file);

// Waits for the worker and lets go of what it prepared; the end of the program calls this so that
// no worker outlives it.
void EndOpeningPrefetch();

} // namespace vel
