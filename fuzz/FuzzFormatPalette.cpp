// The two settings values that hold RTF, "FormatPalette" and "HRProps", come back from the settings
// file, which anyone can edit. Whatever they hold, the palette ends up with its items (the built-in
// ones when the text does not load) and writes itself out again, and the horizontal line gets its
// look (the defaults when the text does not load).
#include "FuzzEngine.h"
#include "editing/shapes/HorizontalLines.h"
#include "formats/palette/FormatPalette.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    {
        vel::TIniFile out({}, true);
        out.OpenSection("General");
        out.WriteString("FormatPalette", text);
        vel::SetSettingsStorage(vel::TIniFile::FromBytes(out.FileBytes()));
    }
    vel::FreeFormatPalette();
    vel::TFormatPalette& palette = vel::FormatPalette();
    if (palette.Count() == 0 && !palette.Modified())
        std::abort(); // a failed load gives the built-in palette, never an empty one
    (void)palette.SaveToRtf();
    vel::FreeFormatPalette();
    vel::SetSettingsStorage(nullptr);
    (void)vel::DefaultHorizontalLine(std::string(text));
    return 0;
}
