// The Windows Write reader through the load method: a DOS-era file of the corpus, and a small file
// made here from the format's layout (128-byte pages: the header, the text, the character and
// paragraph property pages, the font table).
#include "../ImportTestSupport.h"

#include "document/fonts/FontManager.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/CharClasses.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "formats/import/load/DocLoadState.h"
#include "support/CorpusCopy.h"

#include <gtest/gtest.h>

#include <fstream>

namespace vel {
namespace {

void Put16(std::string& out, size_t at, uint16_t value)
{
    out[at] = char(value & 0xFF);
    out[at + 1] = char(value >> 8);
}
void Put32(std::string& out, size_t at, uint32_t value)
{
    Put16(out, at, uint16_t(value));
    Put16(out, at + 2, uint16_t(value >> 16));
}

// A run of a property page: where it ends and its FPROP bytes (none: the defaults).
struct TFod {
    uint32_t limit;
    std::string fprop;
};

// One property page: the FODs from offset 4, their FPROPs packed from the page's end.
std::string PropertyPage(uint32_t first, const std::vector<TFod>& fods)
{
    std::string page(128, '\0');
    Put32(page, 0, first);
    size_t free = 127;
    for (size_t i = 0; i < fods.size(); ++i) {
        const size_t fod = 4 + 6 * i;
        Put32(page, fod, fods[i].limit);
        if (fods[i].fprop.empty()) {
            Put16(page, fod + 4, 0xFFFF);
            continue;
        }
        free -= fods[i].fprop.size() + 1;
        page[free] = char(fods[i].fprop.size());
        page.replace(free + 1, fods[i].fprop.size(), fods[i].fprop);
        Put16(page, fod + 4, uint16_t(free - 4));
    }
    page[127] = char(fods.size());
    return page;
}

// Paragraph properties: the defaults with some bytes set.
std::string ParProps(size_t size, std::initializer_list<std::pair<size_t, uint8_t>> bytes)
{
    std::string props(size, '\0');
    props[0] = 61;
    props[2] = 30;
    if (size > 11)
        Put16(props, 10, 240);
    for (const auto& [at, value] : bytes)
        props[at] = char(value);
    return props;
}

std::string Pad(std::string bytes)
{
    bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
    return bytes;
}

// The file header: the magic words, the end of the text, the first paragraph property page, the
// font table's page (also the end of the property pages) and the file's page count.
void PutFileHeader(std::string& body, uint32_t fcMac, size_t parPage, size_t fontPage)
{
    Put16(body, 0, 0xBE31);
    Put16(body, 4, 0xAB00);
    Put32(body, 14, fcMac);
    Put16(body, 18, uint16_t(parPage));
    Put16(body, 20, uint16_t(fontPage));
    Put16(body, 28, uint16_t(fontPage));
    Put16(body, 96, uint16_t(body.size() / 128));
}

// The file: a running head (skipped), a Cyrillic letter then subscript text with a page break, a
// paragraph of 20 tab stops, a line feed ending a paragraph, an embedded object's paragraph
// (skipped), and a last paragraph.
std::string MakeWriteFile()
{
    const std::string head = "HEAD\r\n";
    const std::string first = "\xC0"
                              "b\x0c"
                              "c\r\n";
    const std::string tabs = "A\tB\r\n";
    const std::string feed = "x\ny\r\n";
    std::string object(40, '\0');
    Put16(object, 0, 0xE3);
    object += "\r\n";
    const std::string last = "end\r\n";
    const std::string text = head + first + tabs + feed + object + last;
    const uint32_t start = 128;
    const uint32_t fcMac = start + uint32_t(text.size());
    const uint32_t afterHead = start + uint32_t(head.size());
    const uint32_t afterFirst = afterHead + uint32_t(first.size());
    const uint32_t afterTabs = afterFirst + uint32_t(tabs.size());
    const uint32_t afterFeed = afterTabs + uint32_t(feed.size());
    const uint32_t afterObject = afterFeed + uint32_t(object.size());

    std::string body = Pad(std::string(128, '\0') + text);
    const size_t charPage = body.size() / 128;
    // Font 1 for the head and the letter; then half-point position -6 (subscript).
    body += PropertyPage(start,
        { { afterHead + 1, std::string("\x01\x04", 2) },
            { fcMac, std::string("\x01\x00\x18\x00\x00\xFA", 6) } });
    const size_t parPage = body.size() / 128;
    std::string tabProps = ParProps(22 + 4 * 20, { { 16, 0 } });
    for (int i = 0; i < 20; ++i)
        Put16(tabProps, 22 + 4 * size_t(i), uint16_t(720 * (i + 1)));
    tabProps[22 + 2] = 1; // the first stop is a decimal tab
    body += PropertyPage(
        start, { { afterHead, ParProps(17, { { 16, 0x02 } }) }, { afterFirst, std::string() } });
    body += PropertyPage(afterFirst, { { afterTabs, tabProps }, { afterFeed, std::string() } });
    body += PropertyPage(
        afterFeed, { { afterObject, ParProps(17, { { 16, 0x10 } }) }, { fcMac, std::string() } });
    const size_t fontPage = body.size() / 128;
    std::string fonts = std::string(2, '\0');
    for (const std::string name : { "Arial", "Arial Cyr" }) {
        std::string entry(2, '\0');
        Put16(entry, 0, uint16_t(1 + name.size() + 1));
        entry += '\x02';
        entry += name;
        entry += '\0';
        fonts += entry;
    }
    fonts += std::string(2, '\0');
    Put16(fonts, 0, 2);
    body += Pad(fonts);

    PutFileHeader(body, fcMac, parPage, fontPage);
    (void)charPage;
    return body;
}

// A file of one-letter paragraphs, each with the line spacing given (and one font).
std::string MakeSpacingFile(const std::vector<int16_t>& spacings)
{
    std::string text;
    for (size_t i = 0; i < spacings.size(); ++i)
        text += "a\r\n";
    const uint32_t start = 128;
    const uint32_t fcMac = start + uint32_t(text.size());
    std::string body = Pad(std::string(128, '\0') + text);
    body += PropertyPage(start, { { fcMac, std::string() } });
    const size_t parPage = body.size() / 128;
    // Four paragraphs to a page, so that their properties fit.
    for (size_t first = 0; first < spacings.size(); first += 4) {
        std::vector<TFod> fods;
        for (size_t i = first; i < std::min(first + 4, spacings.size()); ++i) {
            std::string props = ParProps(12, {});
            Put16(props, 10, uint16_t(spacings[i]));
            fods.push_back({ start + uint32_t(3 * (i + 1)), props });
        }
        body += PropertyPage(start + uint32_t(3 * first), fods);
    }
    const size_t fontPage = body.size() / 128;
    std::string fonts(2, '\0');
    Put16(fonts, 0, 1);
    fonts += std::string("\x07\x00\x02"
                         "Arial\0",
        9);
    fonts += std::string(2, '\0');
    body += Pad(fonts);
    PutFileHeader(body, fcMac, parPage, fontPage);
    return body;
}

// A file of one paragraph run with the tab stops given (twips) over all of the text, in Arial.
std::string MakeTabbedFile(const std::string& text, const std::vector<uint16_t>& stops)
{
    const uint32_t start = 128;
    const uint32_t fcMac = start + uint32_t(text.size());
    std::string body = Pad(std::string(128, '\0') + text);
    body += PropertyPage(start, { { fcMac, std::string() } });
    const size_t parPage = body.size() / 128;
    std::string props = ParProps(22 + 4 * stops.size(), {});
    for (size_t i = 0; i < stops.size(); ++i)
        Put16(props, 22 + 4 * i, stops[i]);
    body += PropertyPage(start, { { fcMac, props } });
    const size_t fontPage = body.size() / 128;
    std::string fonts(2, '\0');
    Put16(fonts, 0, 1);
    fonts += std::string("\x07\x00\x02"
                         "Arial\0",
        9);
    fonts += std::string(2, '\0');
    body += Pad(fonts);
    PutFileHeader(body, fcMac, parPage, fontPage);
    return body;
}

class WriReader : public test::ImportTest { };

// Line spacing is Write's single, one-and-a-half or double spacing (240, 360, 480): negative and huge
// values of other programs' files count by their size, within that range.
TEST_F(WriReader, LineSpacingIsAMagnitudeWithinWhatWriteOffers)
{
    const std::vector<int16_t> stored { 240, 360, -80, -360, -1792, 29184, 0 };
    auto loaded = test::LoadMemory(MakeSpacingFile(stored), dfWri, true);
    ASSERT_TRUE(loaded.ok);
    ASSERT_GE(loaded.doc->ParCount(), int32_t(stored.size()));
    const std::vector<int32_t> expected { 240, 360, 240, 360, 480, 480, 240 };
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(loaded.doc->ParAt(int32_t(i))->Format.Get(ppLineSpacing), expected[i]) << stored[i];
}

// The corpus file's title lines carry a spacing of -80: laid out, no line of the main text starts
// above the end of the line before it on its page.
TEST_F(WriReader, LinesOfARealFileDoNotOverprint)
{
    auto doc = test::LoadForLayout(test::PrivateCopy(test::CorpusDir() / "poi" / "MSWriteOld.wri"));
    ASSERT_TRUE(doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    const TBox* page = nullptr;
    int32_t bottom = 0;
    int checked = 0;
    for (int32_t p = doc->FirstParOfStory(stMain); p <= doc->LastParOfStory(stMain); ++p) {
        for (const TLine* line : doc->ParAt(p)->Lines) {
            if (!line->Box || doc->IsParInTable(p))
                continue;
            const TBox* box = line->Box->Page();
            const int32_t top
                = OffsetToAncestorTwips(*line->Box, { 0, 0 }, nullptr).y + line->Box->Inset.top + line->Top;
            if (box == page) {
                EXPECT_GE(top, bottom) << "paragraph " << p << ": " << test::ParText(*doc->ParAt(p));
                ++checked;
            }
            page = box;
            bottom = top + line->Height;
        }
    }
    EXPECT_GT(checked, 400);
    FreeLayout(*doc);
}

// The corpus file ends its text with a page break, as Write saves many files: the document's last
// line stands on the page of its last text, with no empty page after it.
TEST_F(WriReader, PageBreakClosingTheTextStartsNoPage)
{
    auto doc = test::LoadForLayout(test::PrivateCopy(test::CorpusDir() / "poi" / "MSWriteOld.wri"));
    ASSERT_TRUE(doc);
    Paginate(*doc, 0, 0x7FFFFFFF);
    const TBox* textPage = nullptr;
    const TBox* lastPage = nullptr;
    for (int32_t p = doc->FirstParOfStory(stMain); p <= doc->LastParOfStory(stMain); ++p) {
        const bool text = test::PlainParText(*doc->ParAt(p)).find("Contact MOU") != std::string::npos;
        for (const TLine* line : doc->ParAt(p)->Lines) {
            if (!line->Box)
                continue;
            lastPage = line->Box->Page();
            if (text)
                textPage = lastPage;
        }
    }
    ASSERT_NE(textPage, nullptr);
    EXPECT_EQ(lastPage, textPage);
    FreeLayout(*doc);
}

// A tabbed list whose rows end with a lone line feed (as files of other programs end them): every
// row is a paragraph of its own with the list's tab stops, laid out on a line of its own, as
// LibreOffice shows the file.
TEST_F(WriReader, RowsEndedByLineFeedsStayRows)
{
    const std::string file
        = MakeTabbedFile("Name\tQty\tPrice\nApples\t12\t3.40\nPears\t7\t2.10\r\nEnd\r\n", { 2880, 5760 });
    const std::filesystem::path path = temp / "rows.wri";
    {
        std::ofstream out(path, std::ios::binary);
        out << file;
    }
    auto doc = test::LoadForLayout(path);
    ASSERT_TRUE(doc);
    const std::vector<std::string> texts = test::ParTexts(*doc);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Name<9>Qty<9>Price<2>");
    EXPECT_EQ(texts[1], "Apples<9>12<9>3.40<2>");
    EXPECT_EQ(texts[2], "Pears<9>7<9>2.10<2>");
    EXPECT_EQ(texts[3], "End<2>");
    Paginate(*doc, 0, 0x7FFFFFFF);
    int32_t lastTop = -1;
    for (int32_t p = 0; p < 3; ++p) {
        const TPar& par = *doc->ParAt(p);
        const TTabTable* tabs = TabManager().Table(par.Format.Get(ppTabs));
        ASSERT_NE(tabs, nullptr) << p;
        ASSERT_EQ(tabs->Stops.size(), 2u) << p;
        EXPECT_EQ(TabStopPosition(tabs->Stops.back()), 5760) << p;
        ASSERT_EQ(par.Lines.size(), 1u) << texts[size_t(p)];
        const TLine& line = *par.Lines.front();
        ASSERT_TRUE(line.Box);
        const int32_t top
            = OffsetToAncestorTwips(*line.Box, { 0, 0 }, nullptr).y + line.Box->Inset.top + line.Top;
        EXPECT_GT(top, lastTop) << texts[size_t(p)];
        lastTop = top;
    }
    FreeLayout(*doc);
}

TEST_F(WriReader, ReadsTextFontsRunsAndTabsAndSkipsHeadsAndObjects)
{
    auto loaded = test::LoadMemory(MakeWriteFile(), dfWri, true);
    ASSERT_TRUE(loaded.ok);
    const TDoc& doc = *loaded.doc;
    EXPECT_EQ(doc.FormatCode, dfWri);
    EXPECT_TRUE(messages.shown.empty());
    const std::vector<std::string> texts = test::ParTexts(doc);
    const std::string pageBreak = "<" + std::to_string(scPageBreak) + ">";
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0], "\u0410b" + pageBreak + "c<2>"); // Arial Cyr: code page 1251
    EXPECT_EQ(texts[1], "A<9>B<2>");
    EXPECT_EQ(texts[2], "x<2>"); // a lone line feed ends a paragraph too
    EXPECT_EQ(texts[3], "y<2>");
    EXPECT_EQ(texts[4], "end<2>"); // the object's paragraph is left out
    for (const auto& par : doc.Pars) {
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item))
            EXPECT_FALSE(item.IsCode && item.Entry.Code == pcShape);
    }

    // The letter's font, and the subscript after it.
    const TPar& firstPar = *doc.Pars[0];
    const uint32_t cyrillic = uint32_t(FontManager()->FindOrAddFont(u"Arial Cyr", 1).Handle);
    bool cyrillicFont = false, subscript = false;
    TContentReader reader(firstPar.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (item.IsCode && item.Entry.Code == csFont)
            cyrillicFont |= item.Entry.Value == cyrillic;
        if (item.IsCode && item.Entry.Code == csVertPos)
            subscript |= item.Entry.Value == 2;
    }
    EXPECT_TRUE(cyrillicFont);
    EXPECT_TRUE(subscript);

    // 20 stops in the file, 14 kept; the first is a decimal tab.
    const TTabTable* tabs = TabManager().Table(doc.Pars[1]->Format.Get(ppTabs));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->Stops.size(), 14u);
    EXPECT_EQ(TabStopPosition(tabs->Stops.front()), 720);
    EXPECT_EQ(TabStopAlignment(tabs->Stops.front()), 3);
    EXPECT_EQ(TabStopPosition(tabs->Stops.back()), 720 * 14);
}

// Property pages that point outside their page or the text, and a text end past the file, are
// bounded: the file opens with what can be read and the user is told it is damaged.
TEST_F(WriReader, DamagedPropertyPagesAreBounded)
{
    const std::string good = MakeWriteFile();
    struct TCase {
        const char* name;
        size_t at;
        uint16_t value;
    };
    for (const TCase& c : { TCase { "text end past the file", 16, 0x7FFF },
             TCase { "paragraph pages past the file", 18, 0x7FFF },
             TCase { "font page past the file", 28, 0x7FFF } }) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        Put16(bad, c.at, c.value);
        messages.shown.clear();
        auto loaded = test::LoadMemory(bad, dfWri, true);
        EXPECT_TRUE(loaded.ok);
    }
    // Every FPROP offset of the character page made to point past its page.
    std::string bad = good;
    const size_t charPage = (128 + 6 + 6 + 5 + 5 + 42 + 5 + 127) / 128 * 128;
    for (size_t fod = 0; fod < 2; ++fod)
        Put16(bad, charPage + 4 + 6 * fod + 4, 200);
    auto loaded = test::LoadMemory(bad, dfWri, true);
    ASSERT_TRUE(loaded.ok);
    EXPECT_FALSE(messages.shown.empty());
}

TEST_F(WriReader, ADosEraFileWithoutAPageCountOpensWithItsText)
{
    auto loaded = test::LoadFile(test::PrivateCopy(test::CorpusDir() / "poi" / "MSWriteOld.wri"));
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.doc->FormatCode, dfWri);
    EXPECT_TRUE(messages.shown.empty());
    const std::vector<std::string> texts = test::ParTexts(*loaded.doc);
    ASSERT_GT(texts.size(), 400u);
    EXPECT_EQ(texts.front(), "ETSI/TC GSM<2>");
    // Neither the header page nor the property pages show as text.
    for (const std::string& text : texts)
        EXPECT_EQ(text.find("ETSI5.STY"), std::string::npos);
}

} // namespace
} // namespace vel
