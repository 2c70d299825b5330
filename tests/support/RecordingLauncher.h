// The desktop's opener, recorded: what would have been handed to another program.
#pragma once

#include "services/links/Links.h"

#include <string>
#include <vector>

namespace vel::test {

class TRecordingLauncher final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
    bool OpenPath(const std::filesystem::path& path) override
    {
        opened.push_back(path.string());
        return true;
    }
    bool ShowInFolder(const std::filesystem::path&) override { return true; }
    std::vector<std::string> opened;
};

} // namespace vel::test
