// Texts the services read from settings, data files and the system: Base64 blocks, ISO date-times,
// hexadecimal and Roman numbers, "||" line lists and the mount table.
#include "services/DateTime.h"
#include "services/folders/Mounts.h"
#include "services/numbers/Base64.h"
#include "services/numbers/NumberText.h"
#include "services/numbers/PipeLists.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto bytes = vel::DecodeBase64(text);
    if (bytes.size() > size)
        std::abort();

    vel::TDateTime value = 0;
    if (vel::ParseIsoDateTime(text, value)) {
        // A date-time that was read writes back as a date-time that reads as the same value.
        vel::TDateTime again = 0;
        if (!vel::ParseIsoDateTime(vel::FormatIsoDateTime(value), again) || again != value)
            std::abort();
    }

    vel::HexToInt(text.substr(0, 12));
    vel::RomanToInt(text.substr(0, 64), -1);

    // A stored list without line breaks comes back unchanged through its edited form.
    if (text.find_first_of("\r\n") == std::string_view::npos
        && vel::LinesToPipes(vel::PipesToLines(text)) != text)
        std::abort();

    for (const auto& mount : vel::ParseMountInfo(text)) {
        if (!mount.mountPoint.is_absolute())
            std::abort();
        vel::FindMountEntry({ mount }, mount.mountPoint / "x");
    }
    return 0;
}
