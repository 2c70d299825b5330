// Helpers of the HTML import tests: pasting HTML through the load method as the clipboard hands it
// over, and reading the formats the import left in a paragraph.
#pragma once

#include "formats/import/ImportTestSupport.h"
#include "formats/import/html/ClipboardHtml.h"

#include <string>
#include <string_view>

namespace vel::test {

// Loads HTML as a paste (format 0xF000 from memory, wrapped in the clipboard's header).
inline TLoaded PasteHtml(
    std::string_view html, std::string_view sourceUrl = {}, bool fetchWebPictures = false)
{
    const std::string block
        = WrapHtmlForClipboard({ reinterpret_cast<const uint8_t*>(html.data()), html.size() }, sourceUrl);
    TLoaded loaded;
    loaded.doc = NewDocWithoutForm();
    TMemory memory(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.data()), block.size()));
    loaded.options.Source = 1;
    loaded.options.Format = dfClipboardHtml;
    loaded.options.Block = &memory;
    loaded.options.FetchWebPictures = fetchWebPictures;
    loaded.ok = LoadDocument(*loaded.doc, loaded.options, DefaultLoadFlags(*loaded.doc));
    loaded.options.Block = nullptr;
    return loaded;
}

// The main story's paragraphs as Describe spells them.
inline std::vector<std::string> MainText(const TDoc& doc)
{
    return DescribeStory(doc, stMain);
}

// The character format at a text of the main story: the format of its first character.
inline TCharFormat FormatAt(const TDoc& doc, std::u16string_view text)
{
    for (int32_t i = 0; i < doc.StoryCounts[stMain]; ++i) {
        const TPar& par = *doc.Pars[size_t(i)];
        TParText chars(par);
        const std::u16string all(chars.Data(), size_t(par.CharCount));
        const size_t at = all.find(text);
        if (at != std::u16string::npos)
            return par.CharFormatAt(int32_t(at));
    }
    ADD_FAILURE() << "no paragraph holds the text";
    return UnsetCharFormat();
}

inline const TPar* ParWith(const TDoc& doc, std::u16string_view text)
{
    for (int32_t i = 0; i < doc.StoryCounts[stMain]; ++i) {
        const TPar& par = *doc.Pars[size_t(i)];
        TParText chars(par);
        if (std::u16string(chars.Data(), size_t(par.CharCount)).find(text) != std::u16string::npos)
            return &par;
    }
    return nullptr;
}

} // namespace vel::test
