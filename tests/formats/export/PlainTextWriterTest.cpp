/*
 * Builds small documents with TDocBuilder, saves them as plain text to a file or to memory, and
 * compares the output byte for byte. The parameterised test takes one fixed document through
 * encodings and line-break styles; the other tests take special characters, table cells and list
 * labels. The two targets follow different rules, so each expectation belongs to one route: the
 * file drops the last paragraph mark and gets list labels, while memory output keeps the mark and
 * leaves the labels out.
 */
#include "ExportTestSupport.h"

#include "document/lists/AutoList.h"
#include "formats/import/text/TextDecoding.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TDocBuilder;
using test::TParEnd;

// Two paragraphs, "Aé" and "Ж", saved in an encoding and line-break style.
struct EncodingCase {
    // Becomes the last part of the generated test's name, so it must be unique within the suite
    // and a valid gtest name.
    const char* name;
    int32_t encoding;
    int32_t lineBreaks;
    bool toFile;
    std::string bytes;
};

class PlainTextEncoding : public test::EngineTest, public ::testing::WithParamInterface<EncodingCase> { };

TEST_P(PlainTextEncoding, WritesExactBytes)
{
    const EncodingCase& c = GetParam();
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    build.Par(u"A\u00e9");
    build.Par(u"\u0416");
    TSaveSettings settings;
    settings.LineBreakStyle = c.lineBreaks;
    std::string bytes;
    if (c.toFile) {
        const auto file = temp.Path() / "out.txt";
        ASSERT_EQ(test::SaveToFile(*doc, file, 6, c.encoding, 0, settings), 0);
        bytes = test::ReadAll(file);
    } else {
        bytes = test::SaveToMemory(*doc, 6, c.encoding, 0, settings);
    }
    EXPECT_EQ(bytes, c.bytes);
}

// Expected strings that hold zero bytes carry an explicit length, or they would end at the first
// one: Utf16LeCr is 2 bytes of mark plus 4 units of 2, so 10. Literals are split before an "A"
// that follows a hex escape, because the compiler would read it as another hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, PlainTextEncoding,
    ::testing::Values(EncodingCase { "Utf8CrLf", teUtf8, lbCrLf, true, "A\xC3\xA9\r\n\xD0\x96" },
        EncodingCase { "Utf8BomLf", teUtf8Bom, lbLf, true,
            "\xEF\xBB\xBF"
            "A\xC3\xA9\n\xD0\x96" },
        EncodingCase { "Utf16LeCr", teUtf16LE, lbCr, true,
            std::string("\xFF\xFE"
                        "A\0\xE9\0\r\0\x16\x04",
                10) },
        EncodingCase {
            "Utf16BeLfCr", teUtf16BE, lbLfCr, true, std::string("\xFE\xFF\0A\0\xE9\0\n\0\r\x04\x16", 12) },
        EncodingCase { "Cp1252UnmappableBecomesDefault", teCp1252, lbCrLf, true, "A\xE9\r\n?" },
        EncodingCase { "Cp1251", teCp1251, lbCrLf, true, "A?\r\n\xC6" },
        // Memory output (the clipboard): no byte order mark, and the last paragraph mark stays.
        EncodingCase {
            "MemoryUtf16Le", teUtf16LE, lbCrLf, false, std::string("A\0\xE9\0\r\0\n\0\x16\x04\r\0\n\0", 14) },
        EncodingCase { "MemoryUtf8Bom", teUtf8Bom, lbLf, false, "A\xC3\xA9\n\xD0\x96\n" }),
    [](const auto& info) { return std::string(info.param.name); });

class PlainTextWriter : public test::EngineTest { };

TEST_F(PlainTextWriter, MapsSpecialCharactersAndSurrogates)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    // The paragraph is left open so that codes can be appended; its end mark is added by hand as
    // the last step.
    TPar* par = &build.Par(u"a", { .end = TParEnd::None });
    for (char16_t special : { u'\t', char16_t(scPageBreak) })
        par->AppendCode(pcSpecialChar, special);
    par->AppendText(u"c");
    for (char16_t special :
        { scNoBreakSpace, scOptionalHyphen, scNoBreakHyphen, scLineBreak, scAutoNoteNumber })
        par->AppendCode(pcSpecialChar, special);
    par->AppendCode(pcShape, 0);
    par->AppendText(u"\U0001F600");
    par->AppendCode(pcSpecialChar, scParEnd);

    // The note number and the shape together leave a single space. The emoji is two UTF-16 units
    // but must give one "?" here and one four-byte sequence in UTF-8.
    EXPECT_EQ(test::SaveToMemory(*doc, 6, teCp1252), "a\t\fc\xA0\xAD\x10\r\n ?\r\n");
    EXPECT_EQ(test::SaveToMemory(*doc, 6, teUtf8), "a\t\fc\xC2\xA0\xC2\xAD\x10\r\n \xF0\x9F\x98\x80\r\n");
}

TEST_F(PlainTextWriter, TableCellsBecomeTabsAndRowsLines)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    build.Cell(u"x");
    build.Cell(u"y");
    build.RowEnd(2);
    build.Par(u"z");
    const auto file = temp.Path() / "t.txt";
    ASSERT_EQ(test::SaveToFile(*doc, file, 6, teUtf8), 0);
    // The row end puts a line break after "y" with no tab before it.
    EXPECT_EQ(test::ReadAll(file), "x\ty\r\nz");
}

TEST_F(PlainTextWriter, ListLabelsGoToFilesOnly)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TAutoList* numbered = doc->AddList(NewAutoList());
    TAutoList* bullets = doc->AddList(NewAutoList());
    bullets->Levels[0].NumberFormat = nfBullet;
    for (auto [list, label] : { std::pair { numbered, u"1." }, std::pair { bullets, u"\u2022" } }) {
        TPar* par = &build.Par(u"item");
        par->Format.SetList(list->Handle());
        par->Format.Set(ppListLevel, 0);
        // The label is a paragraph of its own, handed over to the item. Its tab is written as a
        // blank and the bullet as "*".
        auto labelPar = std::make_unique<TAutoListPar>(*par);
        labelPar->AppendText(label);
        labelPar->AppendCode(pcSpecialChar, scTab);
        par->SetLabelPar(std::move(labelPar));
    }
    const auto file = temp.Path() / "l.txt";
    ASSERT_EQ(test::SaveToFile(*doc, file, 6, teUtf8), 0);
    EXPECT_EQ(test::ReadAll(file), "1. item\r\n* item");
    // A document that was never a text file takes this platform's line ends.
    EXPECT_EQ(test::SaveToMemory(*doc, 6, teUtf8), "item\nitem\n");
}

} // namespace
} // namespace vel
