// A test program runs as a user with a home of its own: HOME and the XDG configuration, data, cache,
// state and runtime folders point into one private folder, and TMPDIR into a private folder of the
// system's temp folder, both made at the start and removed at the end. So nothing a test or the
// toolkit writes (a file dialog's history, the document folders, temporary files) reaches the real
// home or stays behind in the temp folder. The home lies beside the test program, not in a temp
// folder: the file commands treat documents in a temp folder differently.
#pragma once

#include <filesystem>
#include <string>

namespace vel::test {

class TTestHome {
public:
    TTestHome();
    ~TTestHome();
    TTestHome(const TTestHome&) = delete;
    TTestHome& operator=(const TTestHome&) = delete;
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
    std::filesystem::path temp_;
};

// Whether the path lies in a temp folder ($TMPDIR, /tmp, /var/tmp).
bool InTempFolder(const std::filesystem::path& path);

// Copies a picture a test made to $VEL_LOOK_DIR, when that is set, for a person to look at.
void KeepForLooking(const std::filesystem::path& file, const std::string& name);

} // namespace vel::test
