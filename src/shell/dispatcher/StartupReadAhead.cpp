#include "shell/dispatcher/StartupReadAhead.h"

#include "containers/zip/ZipReadAhead.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/FontSource.h"
#include "formats/import/docx/DocxReader.h"
#include "services/startup/CommandLine.h"

#include <system_error>

namespace vel {

TStartupReadAhead::TStartupReadAhead(int argc, const char* const* argv)
{
    const TCommandLine line = ParseCommandLine(argc, argv);
    // Only files opened for the user are read ahead (the dispatcher's own rule): a start that
    // prints reads its files whole.
    if (line.mode == TStartMode::Open)
        for (const auto& file : line.files)
            // The reader keeps the opening stretch of a main part at least four times as long.
            RequestEntryEnds(file, kReadAheadShortPackageText, kDocxStretchTailBytes,
                4 * kReadAheadShortPackageText, kMaxDocxMainPartBytes);
    try {
        worker_ = std::thread([] {
            LoadFontConfiguration();
            TFontManager::AskSystemAhead();
            FulfilEntryEnds();
        });
    } catch (const std::system_error&) {
        // No thread: the reader inflates for itself.
        DropEntryEnds();
    }
}

TStartupReadAhead::~TStartupReadAhead()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace vel
