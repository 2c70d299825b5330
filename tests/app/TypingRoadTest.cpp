// The program driven as a user drives it, on a virtual display: a corpus document opened in the real
// program, words typed at its end (one character by its code with Alt and the keypad), a word selected with a
// double click and typed over, the last two words deleted with Ctrl+Backspace, both deletions undone and the
// first redone, the document saved with Ctrl+S. The saved file is read back with our reader and with
// LibreOffice, and holds exactly those changes.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/interfaces/DocWindow.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/text/TextExtraction.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

// The document: one paragraph " le café où on ne fume pas ".
constexpr const char* kCorpusFile = "accent.rtf";
constexpr const char* kExpected = "le café où on ne danse pas and é";

std::string Trimmed(std::string s)
{
    // A UTF-8 byte-order mark and the blanks around the text do not count.
    if (s.rfind("\xEF\xBB\xBF", 0) == 0)
        s.erase(0, 3);
    const size_t first = s.find_first_not_of(" \t\r\n");
    const size_t last = s.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? "" : s.substr(first, last - first + 1);
}

class TypingRoadTest : public test::ProgramOnDisplayTest {
protected:
    // The middle of a word of the first paragraph, in view pixels, laid out here exactly as the
    // program lays it out in a view of that size, zoom and mode.
    std::optional<QPoint> WordInView(
        const fs::path& file, const std::u16string& word, int width, int height, int zoom, int mode)
    {
        auto doc = test::LaidOutAsInView(file, width, height, zoom, mode);
        if (!doc)
            return std::nullopt;
        const TPar* par = doc->ParAt(0);
        std::u16string text;
        {
            TParText chars(*par);
            text.assign(chars.Data(), size_t(par->CharCount));
        }
        const size_t at = text.find(word);
        if (at == std::u16string::npos)
            return std::nullopt;
        TTextPos pos { 0, int32_t(at), 0, 0 };
        LocatePos(*doc, pos);
        TLine* line = par->Lines[size_t(pos.Line)];
        const int32_t x
            = (LineDocX(*doc, *line, int32_t(at)) + LineDocX(*doc, *line, int32_t(at + word.size()))) / 2;
        const int32_t y
            = LineBoxOrigin(*doc, *line).y + TwipsToPixels(*doc, line->Top) + LinePixelHeight(*line) / 2;
        THitRecord hit;
        HitTestDoc(*doc, { x, y }, hit);
        EXPECT_EQ(hit.Character.Offset, int32_t(at + word.size() / 2));
        return QPoint(x - doc->ScrollPos[0], y - doc->ScrollPos[1]);
    }
};

TEST_F(TypingRoadTest, TypeSelectReplaceDeleteUndoRedoAndSave)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("typing-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    // The program locks the file it opens: the layout here reads a copy.
    const fs::path layoutCopy = temp / "layout.rtf";
    fs::copy_file(file, layoutCopy);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(kCorpusFile);
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = *found;
    const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
    ASSERT_TRUE(place) << "the program did not say where its document view lies";
    const QPoint viewOrigin(place->captured(1).toInt(), place->captured(2).toInt());
    const std::optional<QPoint> word = WordInView(layoutCopy, u"fume", place->captured(3).toInt(),
        place->captured(4).toInt(), place->captured(5).toInt(), place->captured(6).toInt());
    ASSERT_TRUE(word);
    const QPoint click = viewOrigin + *word;

    // Type at the end, replace a word picked with a double click, delete the last word, undo, redo.
    // A bare display has no window manager to activate windows: the input focus is set directly.
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", window }));
    ASSERT_TRUE(Xdo({ "key", "--window", window, "ctrl+End" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", "and " }));
    // A character by its code: Alt with 0233 on the numeric keypad (Num Lock on).
    ASSERT_TRUE(Xdo({ "key", "Num_Lock" }));
    ASSERT_TRUE(Xdo({ "keydown", "Alt_L", "key", "KP_0", "KP_2", "KP_3", "KP_3", "keyup", "Alt_L" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", " writes" }));
    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(click.x()), QString::number(click.y()) }));
    // The two clicks back to back: however busy the machine, they come within the double-click time.
    ASSERT_TRUE(Xdo({ "click", "--repeat", "2", "--delay", "0", "1" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "25", "danse" }));
    // Two words go, both come back, and the first goes again: the file shows whether each of the
    // three steps happened.
    ASSERT_TRUE(
        Xdo({ "key", "End", "ctrl+BackSpace", "ctrl+BackSpace", "ctrl+z", "ctrl+z", "ctrl+y", "ctrl+s" }));

    // The save replaces the file: wait until it differs from the original.
    const std::string saved = WaitForChange(file, original);
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
    EXPECT_EQ(program_.exitStatus(), QProcess::NormalExit);

    // Our reader.
    auto doc = test::ReadFixture(file);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->StoryCounts[stMain], 1);
    const TPar* par = doc->ParAt(0);
    EXPECT_EQ(
        Trimmed(Utf16ToUtf8(GetRangeTextInPar(*doc, { { 0, 0, 0, 0 }, { 0, par->CharCount - 1, 0, 0 } }, 0))),
        kExpected);
    doc.reset();

    // LibreOffice.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "txt:Text (encoded):UTF8", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string text;
    ReadFileBytes(out / "accent.txt", text, ec);
    EXPECT_EQ(Trimmed(text), kExpected);
}

} // namespace
} // namespace vel
