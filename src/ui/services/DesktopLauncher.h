// Opening addresses, files and folders through the desktop: QDesktopServices hands one URL to the
// user's browser, mail program or file handler (xdg-open underneath, with the URL as one argument),
// and the file manager shows a file through its D-Bus interface. Nothing goes through a shell.
#pragma once

#include "services/links/Links.h"

namespace vel {

class TDesktopLauncher final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string& url) override;
    bool OpenPath(const fs::path& path) override;
    bool ShowInFolder(const fs::path& path) override;
};

} // namespace vel
