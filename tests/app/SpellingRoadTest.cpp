// Spelling in the real program on a virtual display: a misspelt word typed at the end of a corpus
// document gets its red wave (seen in a grab of the screen), a right click on it shows the spelling
// menu, its first suggestion replaces the word, and the saved file holds the replacement for our
// reader and for LibreOffice; undone and saved again, the file holds the typed word.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "app/ScreenGrab.h"
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/ViewUnits.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/paint/hit/HitTest.h"
#include "document/paint/lines/LinePainter.h"
#include "document/text/TextExtraction.h"
#include "formats/import/load/DocLoad.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr const char* kCorpusFile = "heading.rtf";

using test::ReadXwd;
using test::TGrab;

class SpellingRoadTest : public test::ProgramOnDisplayTest {
protected:
    std::string OurText(const fs::path& file)
    {
        auto doc = NewDocWithForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        if (!LoadDocument(*doc, options, DefaultLoadFlags(*doc)))
            return {};
        std::string text;
        for (size_t p = 0; p < doc->Pars.size(); ++p)
            for (int32_t i = 0; i < doc->Pars[p]->CharCount; ++i)
                text += Utf16ToUtf8(std::u16string(1, doc->Pars[p]->GetChar(i)));
        return text;
    }

    std::string LibreOfficeText(const fs::path& file, const std::string& tag)
    {
        const fs::path out = temp / ("lo-" + tag);
        fs::create_directories(out);
        const test::TConversion conversion = test::ConvertWithLibreOffice(
            { file }, "txt:Text (encoded):UTF8", out, temp / ("lo-profile-" + tag));
        EXPECT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
        std::string text;
        std::error_code ec;
        ReadFileBytes(out / "heading.txt", text, ec);
        return text;
    }
};

TEST_F(SpellingRoadTest, MisspeltWordIsMarkedAndItsSuggestionReplacesIt)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("spelling-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    // The misspelling must stay as typed: AutoCorrect as you type is off in this run's settings.
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app)
        << "[Autocorrect]\nFlags=7166\n";
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(kCorpusFile);
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = *found;
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";

    // Type the word at the end and save, so that its place can be worked out from the file.
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "ctrl+End" }));
    ASSERT_TRUE(Type(" recieve "));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    const std::string typed = WaitForChange(file, original);
    ASSERT_NE(typed, original) << "the document was not saved";
    const fs::path layoutCopy = temp / "layout.rtf";
    WriteFileAtomic(layoutCopy, typed, ec);
    const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
    ASSERT_TRUE(place);
    const QPoint viewOrigin(place->captured(1).toInt(), place->captured(2).toInt());
    const std::optional<QRect> word = test::TextInView(layoutCopy, u"recieve", *place);
    ASSERT_TRUE(word) << "the typed word is not in the saved file";

    // The background check marks it: red pixels under the word in a grab of the screen.
    int red = 0;
    std::string why;
    WaitFor([&] {
        const std::optional<TGrab> grab = test::GrabScreen(Environment(), temp / "grab.xwd", why);
        if (!grab)
            return true; // xwd is missing: said below
        red = test::RedUnder(*grab, word->translated(viewOrigin));
        return red > 3;
    });
    ASSERT_TRUE(ReadXwd(temp / "grab.xwd", why))
        << "xwd is missing (package x11-apps) or its grab is unreadable: " << why;
    if (red <= 3 && std::getenv("VEL_KEEP_GRAB"))
        fs::copy_file(temp / "grab.xwd", std::getenv("VEL_KEEP_GRAB"), fs::copy_options::overwrite_existing);
    EXPECT_GT(red, 3) << "no wave under the misspelt word at " << word->x() << "," << word->y() << " "
                      << word->width() << "x" << word->height() << " in the view at " << viewOrigin.x() << ","
                      << viewOrigin.y();

    // Right click on it; the first item is the first suggestion.
    const QPoint click = viewOrigin + QPoint(word->center().x(), word->center().y());
    ASSERT_TRUE(Xdo({ "mousemove", "--sync", QString::number(click.x()), QString::number(click.y()) }));
    ASSERT_TRUE(Xdo({ "click", "3" }));
    ASSERT_TRUE(Keys({ "Down", "Return", "ctrl+s" }));
    const std::string replaced = WaitForChange(file, typed);
    ASSERT_NE(replaced, typed) << "the replacement was not saved";
    const fs::path replacedCopy = temp / "replaced" / kCorpusFile;
    fs::create_directories(replacedCopy.parent_path());
    WriteFileAtomic(replacedCopy, replaced, ec);
    const std::string lo = LibreOfficeText(replacedCopy, "replaced");
    EXPECT_NE(lo.find("Paragraph receive"), std::string::npos) << lo;
    EXPECT_EQ(lo.find("recieve"), std::string::npos);

    // One undo brings the typed word back.
    ASSERT_TRUE(Keys({ "ctrl+z", "ctrl+s" }));
    const std::string undone = WaitForChange(file, replaced);
    ASSERT_NE(undone, replaced) << "the undo was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    // Our reader reads the files once the program has let them go.
    const std::string afterReplace = OurText(replacedCopy);
    EXPECT_NE(afterReplace.find("Paragraph receive"), std::string::npos) << afterReplace;
    EXPECT_EQ(afterReplace.find("recieve"), std::string::npos);
    const std::string afterUndo = OurText(file);
    EXPECT_NE(afterUndo.find("Paragraph recieve"), std::string::npos) << afterUndo;
    EXPECT_NE(LibreOfficeText(file, "undone").find("Paragraph recieve"), std::string::npos);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

// The spelling dialog in the real program: F7 over typed words, Change All, Ignore All and Add with
// the dialog's access keys, the file saved and read by our reader and by LibreOffice, the new user
// dictionary on disk; then Shift+F7 puts a thesaurus word in place and Ctrl+Z takes it back.
TEST_F(SpellingRoadTest, SpellingDialogAndThesaurusFromTheirKeys)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("spelling-dialog-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    // The dialog is to find "teh" as typed: AutoCorrect as you type is off in this run's settings.
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app)
        << "[Autocorrect]\nFlags=7166\n";
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(kCorpusFile);
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = *found;
    ASSERT_TRUE(SettledViewPlace());
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "ctrl+End" }));
    ASSERT_TRUE(Type(" teh Zorblax teh Quibbleton"));

    // The spelling dialog comes again for each word: once the program says which word it stands on,
    // the keys for it are typed (a dialog on its way gets the keys typed ahead of it).
    const size_t step = TraceLines().size();
    const auto onWord = [&](const std::string& word, const QStringList& keys) {
        return WaitForTrace("spelling dialog: " + word, step) && Keys(keys);
    };
    // Works a window once it shows: a question, the summary.
    const auto when = [this](const char* name, const QStringList& keys) {
        const std::optional<QString> shown = Window(name);
        return shown && Focus(*shown) && Keys(keys);
    };
    // From the start of the text, so that the words come in the order they were typed.
    ASSERT_TRUE(Keys({ "ctrl+Home", "F7" }));
    ASSERT_TRUE(onWord("teh", { "alt+h" })) << "the spelling dialog did not show for \"teh\"";
    ASSERT_TRUE(onWord("Zorblax", { "alt+l" })) << "no dialog for \"Zorblax\"";
    ASSERT_TRUE(onWord("Quibbleton", { "alt+a" })) << "no dialog for \"Quibbleton\"";
    ASSERT_TRUE(when("^Confirm", { "alt+y" })) << "no offer of a user dictionary";
    // A capitalised word: kept capitalised, the option the case question starts on.
    ASSERT_TRUE(when("^Add Word To Dictionary$", { "Return" })) << "no question of the word's case";
    ASSERT_TRUE(when("^Information", { "Return" })) << "no summary";
    ASSERT_TRUE(WindowGone("^Information"));
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    const std::string checked = WaitForChange(file, original);
    ASSERT_NE(checked, original) << "the document was not saved";
    const fs::path checkedCopy = temp / "checked" / kCorpusFile;
    fs::create_directories(checkedCopy.parent_path());
    WriteFileAtomic(checkedCopy, checked, ec);
    std::string dictionary;
    ReadFileBytes(temp / "data" / "velmoria" / "Spellcheck" / "My Dictionary 1.tlx", dictionary, ec);
    EXPECT_EQ(dictionary, "Quibbleton");

    // The thesaurus on the last word: type another word in its lookup box and insert it.
    ASSERT_TRUE(Keys({ "ctrl+End", "shift+F7" }));
    ASSERT_TRUE(when("^Thesaurus - ", { "ctrl+a" }));
    ASSERT_TRUE(Type("glad"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone("^Thesaurus - "));
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "ctrl+s" }));
    const std::string inserted = WaitForChange(file, checked);
    ASSERT_NE(inserted, checked) << "the thesaurus word was not saved";
    const fs::path insertedCopy = temp / "inserted" / kCorpusFile;
    fs::create_directories(insertedCopy.parent_path());
    WriteFileAtomic(insertedCopy, inserted, ec);
    ASSERT_TRUE(Keys({ "ctrl+z", "ctrl+s" }));
    const std::string undone = WaitForChange(file, inserted);
    ASSERT_NE(undone, inserted) << "the undo was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    EXPECT_NE(OurText(checkedCopy).find("the Zorblax the Quibbleton"), std::string::npos)
        << OurText(checkedCopy);
    EXPECT_NE(LibreOfficeText(checkedCopy, "checked").find("the Zorblax the Quibbleton"), std::string::npos);
    EXPECT_NE(OurText(insertedCopy).find("the Zorblax the glad"), std::string::npos) << OurText(insertedCopy);
    EXPECT_NE(OurText(file).find("the Zorblax the Quibbleton"), std::string::npos) << OurText(file);
}

// Doubled words typed into the real program: once the background check has gone over the text, the
// program says it found the two pairs (its trace of the check's result and marks), and a grab of
// the screen shows a red wave under each pair where the saved file's layout puts it.
TEST_F(SpellingRoadTest, TypedDoubledWordsGetTheirWave)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("doubled-road");
    const fs::path file = folder / "doubled.rtf";
    const std::string empty
        = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Liberation Serif;}}\\pard\\f0\\fs24\\lang1033 \\par}";
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(file, empty, ec)) << ec.message();
    // The text must stay as typed: AutoCorrect as you type is off in this run's settings.
    std::ofstream(temp / "config" / "velmoria" / "Velmoria.ini", std::ios::app)
        << "[Autocorrect]\nFlags=7166\n";
    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window("doubled.rtf");
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Type("We saw the the cat and and the dog. "));

    // "the the" from offset 7, "and and" from 19: the check's result once it has passed them both.
    const std::optional<QRegularExpressionMatch> found
        = WaitForTraced(QRegularExpression(R"(spelling of "doubled\.rtf": state 4 marks 0:7\+7 0:19\+7$)"));
    ASSERT_TRUE(found) << "the check never marked both pairs:\n" << TraceTail();

    ASSERT_TRUE(Keys({ "ctrl+s" }));
    const std::string typed = WaitForChange(file, empty);
    ASSERT_NE(typed, empty) << "the document was not saved";
    const fs::path layoutCopy = temp / "layout.rtf";
    ASSERT_TRUE(WriteFileAtomic(layoutCopy, typed, ec));
    const std::optional<QRegularExpressionMatch> place = SettledViewPlace();
    ASSERT_TRUE(place);
    const QPoint viewOrigin(place->captured(1).toInt(), place->captured(2).toInt());
    std::vector<QRect> pairs;
    for (const std::u16string& pair : { std::u16string(u"the the"), std::u16string(u"and and") }) {
        const std::optional<QRect> at = test::TextInView(layoutCopy, pair, *place);
        ASSERT_TRUE(at) << "the typed pair is not in the saved file";
        pairs.push_back(at->translated(viewOrigin));
    }
    // A wave under each pair.
    std::vector<int> red(pairs.size());
    std::string why;
    WaitFor([&] {
        const std::optional<TGrab> grab = test::GrabScreen(Environment(), temp / "grab.xwd", why);
        if (!grab)
            return true; // said below
        for (size_t i = 0; i < pairs.size(); ++i)
            red[i] = test::RedUnder(*grab, pairs[i]);
        return red[0] > 3 && red[1] > 3;
    });
    ASSERT_TRUE(ReadXwd(temp / "grab.xwd", why)) << why;
    EXPECT_GT(red[0], 3) << "no wave under \"the the\"";
    EXPECT_GT(red[1], 3) << "no wave under \"and and\"";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));
}

} // namespace
} // namespace vel
