#include "support/CorpusCopy.h"

#include "support/EngineFixture.h"

namespace vel::test {

namespace fs = std::filesystem;

fs::path PrivateCopy(const fs::path& source)
{
    static const TTempDir folder;
    std::error_code ec;
    // The corpus's own folders are kept, so files of the same name in two folders stay apart.
    fs::path relative = source.lexically_relative(CorpusDir());
    if (relative.empty() || *relative.begin() == "..")
        relative = source.relative_path();
    const fs::path copy = folder.Path() / relative;
    if (!fs::exists(copy, ec)) {
        fs::permissions(folder.Path(), fs::perms::owner_all, fs::perm_options::replace, ec);
        fs::create_directories(copy.parent_path(), ec);
        fs::copy_file(source, copy, ec);
        // The corpus is read-only; a private copy is the user's own file, which can be saved over
        // (a file without write permission is refused as read-only).
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    }
    return copy;
}

} // namespace vel::test
