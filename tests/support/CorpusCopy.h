// Private copies of corpus files for the tests that load them.
#pragma once

#include <filesystem>

namespace vel::test {

// A copy of a file of the shared corpus in a folder of this test program's own, made on first use
// and removed when the program ends. Tests load the copy, never the original: the load method locks
// the file a document keeps open, so two test programs loading the same corpus file at once (ctest
// -j) would find it in use, and LibreOffice leaves lock files beside what it opens.
std::filesystem::path PrivateCopy(const std::filesystem::path& source);

} // namespace vel::test
