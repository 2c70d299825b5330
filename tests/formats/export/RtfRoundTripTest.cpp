// Documents written as RTF and read back through the load method: the text and the character
// formats the reader knows come back as they were.
#include "ExportTestSupport.h"

#include "document/fields/Field.h"
#include "document/model/ModelFontServices.h"
#include "formats/import/ImportTestSupport.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TDocBuilder;
using test::TParEnd;

TCharFormat Format(std::initializer_list<std::pair<int, int32_t>> slots)
{
    TCharFormat f = UnsetCharFormat();
    for (auto [slot, value] : slots)
        f[slot] = value;
    return f;
}

// The slots the reader reads so far, with the font resolved (nil is the default font).
std::vector<int32_t> ReadableSlots(const TPar& par, int32_t position)
{
    const TCharFormat f = par.CharFormatAt(position);
    int32_t font = f[csFont];
    if (font == 0 || font == kUnset32)
        font = int32_t(ModelFontServices().DefaultFont());
    return { font, f[csSize], f[csBold] != 0, f[csItalic] != 0, f[csUnderline] != 0 };
}

class RtfRoundTrip : public test::EngineTest { };

TEST_F(RtfRoundTrip, TextAndCharacterFormatsComeBack)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    TPar* first = build.Add(u"", TParEnd::None);
    test::AppendRun(*first, Format({ { csBold, 1 } }), u"Bold ");
    test::AppendRun(*first, Format({ { csItalic, 1 } }), u"bold italic");
    test::AppendRun(*first, Format({ { csBold, 0 }, { csItalic, 0 } }), u" plain {braces} \\ back");
    test::AppendRun(*first, Format({ { csUnderline, 1 }, { csSize, 36 } }), u" big underlined");
    first->AppendCode(pcSpecialChar, scParEnd);

    // Scripts that need different font entries and code pages, and characters beyond them.
    TPar* scripts = build.Add(u"", TParEnd::None);
    test::AppendRun(*scripts, Format({ { csSize, 20 } }),
        u"caf\u00e9 \u0416\u0438\u0437\u043d\u044c \u03b1\u03b2\u03b3 \u0141\u00f3d\u017a \u4E2D\u6587 "
        u"\U0001F600");
    scripts->AppendCode(pcSpecialChar, scParEnd);

    TPar* specials = build.Add(u"a", TParEnd::None);
    for (char16_t special : { char16_t(scTab), char16_t(scLineBreak), char16_t(scPageBreak) }) {
        specials->AppendCode(pcSpecialChar, special);
        specials->AppendText(u"b");
    }
    specials->AppendCode(pcSpecialChar, scParEnd);

    TField* field = doc->AddMark(NewField(ftPage));
    field->Text = u"PAGE";
    TPar* withField = build.Add(u"page ", TParEnd::None);
    withField->AppendCode(pcMarkStart, field->Handle());
    test::AppendRun(*withField, Format({ { csBold, 1 } }), u"3");
    withField->AppendCode(pcMarkEnd, field->Handle());
    test::AppendRun(*withField, Format({ { csBold, 0 } }), u" of");
    withField->AppendCode(pcSpecialChar, scParEnd);
    build.Add(u"last");

    const std::string rtf = test::SaveToMemory(*doc, 0);
    auto loaded = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(loaded.ok) << rtf;
    const TDoc& back = *loaded.doc;
    ASSERT_EQ(test::ParTexts(back), test::ParTexts(*doc)) << rtf;
    for (int32_t p = 0; p < doc->ParCount(); ++p) {
        const TPar& original = *doc->ParAt(p);
        for (int32_t i = 0; i + 1 < original.CharCount; ++i)
            EXPECT_EQ(ReadableSlots(*back.ParAt(p), i), ReadableSlots(original, i))
                << "paragraph " << p << " at " << i;
    }
}

TEST_F(RtfRoundTrip, CompactTextReadsTheSame)
{
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    build.Add(u"Gr\u00fc\u00dfe, \u0416 and \u00e9");
    build.Add(u"second");
    TSaveSettings compact;
    compact.CompactDocument = true;
    const std::string rtf = test::SaveToMemory(*doc, 0, 0, 0, compact);
    // Paragraph ends are a backslash and a return, and 8-bit text stands raw.
    EXPECT_NE(rtf.find("Gr\xFC\xDF"
                       "e, \\f0 \xC6"),
        std::string::npos)
        << rtf;
    EXPECT_NE(rtf.find("second\\\r}"), std::string::npos) << rtf;
    auto loaded = test::LoadMemory(rtf, 0, true);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(test::ParTexts(*loaded.doc), test::ParTexts(*doc)) << rtf;
}

} // namespace
} // namespace vel
