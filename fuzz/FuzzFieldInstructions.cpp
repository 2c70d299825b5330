// Field instructions come from documents as text: every parser must take any text apart without
// reading past it, and what the builders write must read back to the same values.
#include "FuzzEngine.h"
#include "document/fields/FieldInstructions.h"
#include "document/fields/NumberFormats.h"
#include "document/fields/StyleRefInstruction.h"
#include "document/lists/ListMarkers.h"
#include "document/styles/StyleList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace vel;

// The engine as the program starts it: the model asks its services (fonts, layout) as it works.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vel::fuzz::SetUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vel::fuzz::BeginInput();
    // Two bytes per UTF-16 unit, so quotes, curly quotes and backslashes all come up.
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text += char16_t(data[i] | (data[i + 1] << 8));

    const auto args = SplitFieldInstruction(text);
    for (const auto& a : args) {
        // An argument written back quoted and escaped reads back as itself.
        const auto again = SplitFieldInstruction(u"X \"" + EscapeFieldArgument(a) + u"\"");
        if (again.size() != 1 || again[0] != a)
            std::abort();
    }

    std::u16string address, location, tip, name;
    ParseHyperlinkInstruction(text, address, location, &tip);
    TTOC_Options toc;
    ParseTocInstruction(text, toc);
    if (toc.Levels < 1 || toc.Levels > 9 || toc.RightAlignKind > 3)
        std::abort();
    TTOC_Options back;
    ParseTocInstruction(BuildTocInstruction(toc), back);
    if (back.Styles != toc.Styles || back.Bookmark != toc.Bookmark || back.PageNumbers != toc.PageNumbers)
        std::abort();
    TXEOptions xe;
    ParseXEInstruction(text, xe);
    TIndexOptions index;
    ParseIndexInstruction(text, index);
    if (index.Columns < 0 || index.Columns > 4)
        std::abort();
    (void)GetNumberSwitch(text, 255);
    (void)GetDateFormatSwitch(text);
    (void)ParseSymbolInstruction(text, name);
    bool a = false, b = false;
    ParsePageRefInstruction(text, a, b, name);
    ParseNoteRefInstruction(text, a, b, name);
    for (int c = 0; c <= 4; ++c)
        (void)ApplyCaseFormat(text, c);

    TStyleList styles;
    styles.AddStyle().Name = u"Heading 1";
    int32_t styleIndex = 0;
    (void)ParseStyleRefInstruction(styles, text, styleIndex, a, name);
    if (styleIndex < -1 || styleIndex >= styles.Count())
        std::abort();
    std::vector<int32_t> levels;
    (void)styles.ParseTocStyles(text, levels);

    std::u16string numberText;
    std::vector<int> formats;
    std::vector<int32_t> starts;
    (void)ParseListNumberMarker(text, numberText, formats, starts);
    if (formats.size() != starts.size())
        std::abort();
    (void)BuildLevelNumbers(text);
    return 0;
}
