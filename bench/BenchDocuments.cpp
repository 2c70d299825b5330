/*
 * Builds two kinds of model document straight from paragraphs, codes and text: a mixed one drawn
 * from a seeded generator and a uniform one in a face of fixed metrics. The mixed builder expects
 * a running engine, which ThousandPageDocument starts for it. The fixed-face builder starts the
 * engine itself, then replaces the process's font manager before it creates its document.
 */
#include "BenchDocuments.h"

#include "document/fields/Field.h"
#include "document/fonts/FontManager.h"
#include "document/model/ParContent.h"
#include "platform/graphics/FixedMetricsFace.h"
#include "services/Engine.h"
#include "shell/EngineStart.h"

#include <random>
#include <string>

namespace vel::bench {

std::unique_ptr<TDoc> MakeThousandPageDocument(int paragraphs, bool withWindow)
{
    auto doc = withWindow ? NewDocWithForm() : NewDocWithoutForm();
    // The new document's own paragraphs go, and the story counts with them, so that the two agree
    // before the first generated paragraph is appended.
    doc->Pars.clear();
    doc->StoryCounts = { 0, 0, 0, 0 };
    // Each draw moves the sequence on, so one rng() call added or removed changes all the content
    // after it.
    std::mt19937 rng(20261214);
    const std::u16string words[] = { u"the ", u"quick ", u"brown ", u"fox ", u"jumps ", u"over ", u"lazy ",
        u"dog ", u"caf\u00e9 ", u"na\u00efve ", u"\u0436\u0438\u0437\u043d\u044c ", u"Stra\u00dfe ",
        u"letter ", u"paragraph ", u"and ", u"more " };
    const int slots[] = { csBold, csItalic, csUnderline, csColor, csSize };
    for (int p = 0; p < paragraphs; ++p) {
        auto par = doc->NewPar();
        if (p % 40 == 0)
            par->Format.Set(ppSpaceBefore, 240);
        TField* bookmark = nullptr;
        if (p % 100 == 7) {
            bookmark = doc->AddMark(NewBookmark(u"mark" + std::u16string(1, char16_t(u'a' + p % 26))));
            par->AppendCode(pcMarkStart, bookmark->Handle());
        }
        // Two to five runs, so r == 1 is reached in every paragraph and each gets exactly one tab.
        const int runs = 2 + int(rng() % 4);
        for (int r = 0; r < runs; ++r) {
            const int slot = slots[rng() % 5];
            // A size run goes to 28 and back to 24, a colour run returns to kAutoColor and the
            // others switch between 1 and 0, so the four words after the off code are plain.
            const int32_t on = slot == csColor ? int32_t(0x0000C0) : slot == csSize ? 28 : 1;
            const int32_t off = slot == csColor ? kAutoColor : slot == csSize ? 24 : 0;
            par->AppendCode(uint8_t(slot), uint32_t(on));
            const int count = 2 + int(rng() % 5);
            for (int w = 0; w < count; ++w)
                par->AppendText(words[rng() % std::size(words)]);
            par->AppendCode(uint8_t(slot), uint32_t(off));
            for (int w = 0; w < 4; ++w)
                par->AppendText(words[rng() % std::size(words)]);
            if (r == 1)
                par->AppendCode(pcSpecialChar, scTab);
        }
        if (bookmark)
            par->AppendCode(pcMarkEnd, bookmark->Handle());
        par->AppendCode(pcSpecialChar, scParEnd);
        doc->AppendPar(stMain, std::move(par));
    }
    return doc;
}

TDoc& ThousandPageDocument()
{
    // Has to come before the static below, whose initialiser builds the document on the first
    // call.
    if (!EngineIsUp())
        StartEngine();
    static std::unique_ptr<TDoc> doc = MakeThousandPageDocument();
    return *doc;
}

std::unique_ptr<TDoc> MakeFixedFaceDocument(bool withWindow)
{
    // US Letter with one-inch margins holds 54 lines of the 240-twip face; paragraphs of seven lines
    // (the last one short) make a little under eight paragraphs a page.
    constexpr int kParagraphs = 7780;
    if (!EngineIsUp())
        StartEngine();
    TFontManagerOptions options;
    options.enumerateSystemFonts = false;
    SetFontManager(std::make_unique<TFontManager>(options));
    FontManager()->RegisterFaces(kDefaultFontName, MakeFixedMetricsFace(TFixedMetricsFaceDescription {}));
    std::unique_ptr<TDoc> doc = withWindow ? NewDocWithForm() : NewDocWithoutForm();
    std::u16string text;
    for (int i = 0; i < 63; ++i)
        text += u"abcdefg ";
    for (int i = 0; i < kParagraphs; ++i) {
        // The new document already has a first paragraph, which is reused; its content and its
        // count are emptied together before the codes go in.
        TPar* par = i == 0 ? doc->Pars.front().get() : doc->AppendPar(stMain, doc->NewPar());
        par->Content.Clear();
        par->CharCount = 0;
        par->AppendCode(uint8_t(csSize), 24);
        par->AppendText(text);
        par->AppendCode(pcSpecialChar, scParEnd);
        par->ContentChanged();
    }
    doc->SetFlag(TModeFlag::SectionRangesStale, true);
    return doc;
}

} // namespace vel::bench
