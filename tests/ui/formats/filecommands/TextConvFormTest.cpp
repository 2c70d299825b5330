// File Conversion: the preview of each encoding for a file being opened or a document being saved,
// the line-end choice, and Cancel leaving the caller's choices alone; and the text reader asking it
// through the loader's encoding question as the program installs it.
#include "ui/formats/filecommands/TextConvForm.h"
#include "document/doc/Doc.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/text/TextDecoding.h"
#include "platform/TextConv.h"
#include "support/EngineFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimer>
#include <fstream>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Copies by iterator range, so zero bytes inside the text are kept, and a char such as \xCF
// becomes the value 207 whatever the sign of char.
std::vector<uint8_t> Bytes(std::string_view text)
{
    return { text.begin(), text.end() };
}

struct TPreviewCase {
    // Becomes part of the generated test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    uint8_t direction;
    std::string bytes; // opening
    std::u16string text; // saving
    int32_t encoding;
    std::u16string expected;
};

// Uses the plain gtest base, as the preview is computed from its parameters without the engine
// fixture.
class TextConvPreviewTest : public ::testing::TestWithParam<TPreviewCase> { };

TEST_P(TextConvPreviewTest, ShowsTheTextAsTheEncodingReadsOrKeepsIt)
{
    const TPreviewCase& c = GetParam();
    TTextConvParams params;
    params.direction = c.direction;
    params.bytes = Bytes(c.bytes);
    params.text = c.text;
    // The encoding is passed separately and not set in the record. Both sides are turned into
    // UTF-8 so that a failure prints readable text.
    EXPECT_EQ(Utf16ToUtf8(TextConvPreview(params, c.encoding)), Utf16ToUtf8(c.expected));
}

// The byte strings with zeros give their length, since a plain literal would end at the first
// zero. The bytes 00 48 00 69 read as little-endian are U+4800 and U+6900. The UTF-8 literal is
// split before "e" because the escape \x9F would otherwise take that letter as another hex digit.
// When saving, a lone CR in the document's text is previewed as CR LF.
INSTANTIATE_TEST_SUITE_P(Cases, TextConvPreviewTest,
    ::testing::Values(
        // "Hi" in UTF-16 big-endian read as little-endian shows swapped characters.
        TPreviewCase { "BigEndianAsUnicode", 0, std::string("\0H\0i", 4), {}, teUtf16LE, u"\u4800\u6900" },
        TPreviewCase { "BigEndianAsBigEndian", 0, std::string("\0H\0i", 4), {}, teUtf16BE, u"Hi" },
        TPreviewCase { "Utf8", 0,
            "Gr\xC3\xBC\xC3\x9F"
            "e",
            {}, teUtf8, u"Grüße" },
        TPreviewCase { "Cyrillic", 0, "\xCF\xF0\xE8", {}, teCp1251, u"При" },
        // LF-only ends: one line per LF; CR LF and LF CR pairs are one end each, doubled ones two.
        TPreviewCase { "LineEnds", 0, "a\nb\r\nc\n\rd\n\ne", {}, teUtf8, u"a\r\nb\r\nc\r\nd\r\n\r\ne" },
        // Saving Greek in the Western code page shows what will be written.
        TPreviewCase { "GreekInWestern", 1, {}, u"\u03B1\u03B2 ok", teCp1252, u"?? ok" },
        TPreviewCase { "GreekInGreek", 1, {}, u"\u03B1\u03B2 ok", teCp1253, u"\u03B1\u03B2 ok" },
        TPreviewCase { "SavingUnicode", 1, {}, u"\u03B1\r\u03B2", teUtf16LE, u"\u03B1\r\n\u03B2" }),
    [](const auto& info) { return std::string(info.param.name); });

class TextConvFormTest : public test::EngineTest { };

TEST_F(TextConvFormTest, SavingOffersLineEndsAndCancelKeepsTheRecord)
{
    TTextConvParams params;
    params.direction = TTextConvParams::Saving;
    params.text = u"\u03B1 text";
    params.encoding = teUtf8;
    params.lineEnding = lbCrLf;
    // Queued before RunTextConversion, which blocks until the form is closed.
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTextConvForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        ASSERT_NE(form->LineEnds(), nullptr);
        EXPECT_EQ(form->Encodings()->count(), 12);
        // The tests select rows by encoding constant, so a changed order in the list would
        // silently choose another encoding.
        EXPECT_EQ(form->Encodings()->item(5)->text(), "Windows-1251 (Cyrillic)");
        EXPECT_EQ(form->LineEnds()->count(), 4);
        form->Encodings()->setCurrentRow(teCp1252);
        // The Western code page has no Greek alpha, so it is previewed as "?".
        EXPECT_EQ(form->Preview()->toPlainText(), "? text") << "the preview follows the list";
        form->LineEnds()->setCurrentIndex(lbLf);
        form->DlgButtons().Button(dbkCancel)->click();
    });
    // Both choices were changed in the form before Cancel, so the old values below show that the
    // form does not write to the record as the user clicks.
    EXPECT_FALSE(RunTextConversion(params, nullptr));
    EXPECT_EQ(params.encoding, teUtf8);
    EXPECT_EQ(params.lineEnding, lbCrLf);

    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTextConvForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->Encodings()->setCurrentRow(teCp1253);
        form->LineEnds()->setCurrentIndex(lbLf);
        form->DlgButtons().Button(dbkOK)->click();
    });
    // The same record goes in again, and OK now writes back both choices.
    EXPECT_TRUE(RunTextConversion(params, nullptr));
    EXPECT_EQ(params.encoding, teCp1253);
    EXPECT_EQ(params.lineEnding, lbLf);
}

TEST_F(TextConvFormTest, OpeningATextFileAsksThroughTheInstalledDialog)
{
    InstallTextConversionDialog();
    // These settings are shared by all loads, so the test puts them back itself before its first
    // fatal check.
    LoadEnvironment().Settings.ConfirmEveryTextEncoding = true;
    const fs::path file = temp / "cyrillic.txt";
    std::ofstream(file, std::ios::binary) << "\xCF\xF0\xE8\xE2\xE5\xF2\r\n\xEC\xE8\xF0";
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TTextConvForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->LineEnds(), nullptr) << "line ends are a saving choice";
        form->Encodings()->setCurrentRow(teCp1251);
        // The file has CR LF, but QPlainTextEdit returns its line breaks as a single LF.
        EXPECT_EQ(form->Preview()->toPlainText(), QString::fromUtf8("Привет\nмир"));
        form->DlgButtons().Button(dbkOK)->click();
    });
    auto doc = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Format = 7;
    options.FileName = file;
    // The result is kept for later because a failed ASSERT leaves the test at once and would skip
    // the two resets that follow.
    const bool loaded = LoadDocument(*doc, options);
    LoadEnvironment().Settings.ConfirmEveryTextEncoding = false;
    LoadEnvironment().EncodingDialog = nullptr;
    ASSERT_TRUE(loaded);
    EXPECT_EQ(doc->TextEncoding, teCp1251);
    // The single CR LF separates two paragraphs, and the end of the file adds no third.
    EXPECT_EQ(doc->ParCount(), 2);
}

TEST_F(TextConvFormTest, TheRememberedAnswerHoldsOnlyForTheSameFileNameCaseIncluded)
{
    InstallTextConversionDialog();
    const fs::path lower = temp / "notes.txt";
    const fs::path upper = temp / "NOTES.txt";
    // The content is FF FE, the little-endian UTF-16 byte order mark, then "Hi". The length of 6
    // is given because the text contains zero bytes.
    for (const fs::path& file : { lower, upper })
        std::ofstream(file, std::ios::binary) << std::string("\xFF\xFEH\0i\0", 6);
    int asked = 0;
    auto load = [&](const fs::path& file) {
        QTimer::singleShot(0, [&asked] {
            // A plain condition instead of an assertion, so a load that asks nothing simply leaves
            // the count unchanged.
            if (auto* form = qobject_cast<TTextConvForm*>(QApplication::activeModalWidget())) {
                ++asked;
                form->DlgButtons().Button(dbkOK)->click();
            }
        });
        auto doc = NewDocWithoutForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        EXPECT_TRUE(LoadDocument(*doc, options));
        // If no dialog came up, the timer is still pending. It is run here, while nothing is open,
        // or it would fire in the next load's dialog and be counted there.
        QApplication::processEvents();
    };
    load(lower);
    load(upper);
    LoadEnvironment().EncodingDialog = nullptr;
    // If the remembered name were compared without regard to case, the second load would reuse the
    // first answer and the count would stay at 1.
    EXPECT_EQ(asked, 2) << "another file whose name differs only in case is asked about";
}

} // namespace
} // namespace vel
