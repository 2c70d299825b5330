// Builds small documents with lists for the list tests: list definitions from label templates, and
// listed paragraphs appended to the main story.
#pragma once

#include "document/doc/Doc.h"
#include "document/lists/AutoList.h"
#include "document/model/ParContent.h"

#include <memory>
#include <string>
#include <string_view>

namespace vel::test {

// A label template written with "%N" for the number of level N: "%0.%1" becomes {0, '.', 1}.
inline std::u16string ListTemplate(std::u16string_view text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'8')
            out += char16_t(text[++i] - u'0');
        else
            out += text[i];
    }
    return out;
}

class TListDocBuilder {
public:
    // Starts from an empty paragraph list.
    explicit TListDocBuilder(TDoc& doc)
        : doc_(doc)
    {
        doc_.Pars.clear();
        doc_.StoryCounts = { 0, 0, 0, 0 };
        doc_.ResetTableCaches();
    }

    // A multi-level list whose level N shows "%N." in decimal, ending in a tab.
    TAutoList& List()
    {
        TAutoList* list = doc_.AddList(NewAutoList());
        for (int level = 0; level < kListLevelCount; ++level) {
            std::u16string text = u"%";
            text += char16_t(u'0' + level);
            text += u'.';
            list->Levels[size_t(level)].NumberText = ListTemplate(text);
        }
        return *list;
    }

    // A paragraph of the main story, in `list` at `level` unless list is null; `endFormat` entries
    // (slot, value) stand before its text, so its end has that format.
    TPar& Item(const std::u16string& text, const TAutoList* list, int level = 0,
        std::initializer_list<std::pair<int, int32_t>> endFormat = {})
    {
        auto par = doc_.NewPar();
        for (const auto& [slot, value] : endFormat)
            par->AppendCode(uint8_t(slot), uint32_t(value));
        par->AppendText(text);
        par->AppendCode(pcSpecialChar, scParEnd);
        par->Format.Set(ppFirstIndent, -360);
        par->Format.Set(ppLeftIndent, 720 * (level + 1));
        if (list) {
            par->Format.SetList(list->Handle());
            par->Format.Set(ppListLevel, level);
        }
        return *doc_.AppendPar(stMain, std::move(par));
    }

private:
    TDoc& doc_;
};

} // namespace vel::test
