// Lists, styles and symbols driven as a user drives them in the real program, on a virtual display: a
// copy of a corpus list document opened, its first two items given a numbered list from Format > List,
// a new style made in Format > Style and applied to the first paragraph, the copyright sign inserted
// from Insert > Symbol by its code, the document saved as DOCX through Save As. Our reader and
// LibreOffice read the saved file back.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "document/text/TextExtraction.h"
#include "editing/lists/ListNumbering.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr const char* kListStyleSymbolRoadCorpusFile = "list_simple.rtf";

class ListStyleSymbolRoadTest : public test::ProgramOnDisplayTest {
protected:
    // The first visible window whose whole name is `name`, once it shows; its id.
    std::optional<QString> WindowNamed(const QString& name)
    {
        return Window(QStringLiteral("^%1$").arg(name));
    }
    bool Gone(const QString& name) { return WindowGone(QStringLiteral("^%1$").arg(name)); }
    // Opens a dialog from the menu bar by its keys (the menu's Alt key, then the item's letter) and
    // gives its window the keyboard.
    std::optional<QString> FromMenu(
        const QString& window, const char* menu, const char* item, const QString& dialog)
    {
        if (!Focus(window) || !Keys({ menu, item }))
            return std::nullopt;
        const std::optional<QString> shown = WindowNamed(dialog);
        if (!shown || !Focus(*shown))
            return std::nullopt;
        return shown;
    }
};

TEST_F(ListStyleSymbolRoadTest, NumberedListNewStyleAndCopyrightSignSavedAsDocx)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (package xvfb)";
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (package xdotool)";
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started";
    const fs::path folder = test::NewDocumentFolder("list-style-symbol-road");
    const fs::path file = folder / kListStyleSymbolRoadCorpusFile;
    fs::copy_file(
        test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kListStyleSymbolRoadCorpusFile),
        file, fs::copy_options::overwrite_existing);
    const fs::path saved = folder / "road.docx";

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(QString::fromLatin1(kListStyleSymbolRoadCorpusFile));
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = *found;
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";
    ASSERT_TRUE(Focus(window));

    // The first two items selected; Format > List; the simple numbered kind (Alt+M) from the gallery;
    // OK with Enter.
    ASSERT_TRUE(Keys({ "ctrl+Home", "shift+Down" }));
    std::optional<QString> list = FromMenu(window, "alt+o", "l", QStringLiteral("List"));
    ASSERT_TRUE(list) << "the List dialog did not show";
    ASSERT_TRUE(Keys({ "alt+m", "Return" }));
    ASSERT_TRUE(Gone(QStringLiteral("List"))) << "the List dialog stayed open";

    // A new style from Format > Style: New..., its name, OK; then Apply gives it to the caret's
    // paragraph, the first one.
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "ctrl+Home" }));
    const std::optional<QString> styles = FromMenu(window, "alt+o", "s", QStringLiteral("Style"));
    ASSERT_TRUE(styles) << "the Style dialog did not show";
    ASSERT_TRUE(Keys({ "alt+n" }));
    const std::optional<QString> editor = WindowNamed(QStringLiteral("New Style"));
    ASSERT_TRUE(editor) << "the New Style dialog did not show";
    ASSERT_TRUE(Focus(*editor));
    ASSERT_TRUE(Keys({ "alt+n", "ctrl+a" }));
    ASSERT_TRUE(Type("roadstyle"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(Gone(QStringLiteral("New Style"))) << "the New Style dialog stayed open";
    ASSERT_TRUE(Focus(*styles));
    ASSERT_TRUE(Keys({ "alt+a" }));
    ASSERT_TRUE(Gone(QStringLiteral("Style"))) << "the Style dialog stayed open";

    // Insert > Symbol: the code typed into its box, Enter inserts at the caret, Escape closes.
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "ctrl+Home" }));
    const std::optional<QString> symbols
        = FromMenu(window, "alt+i", "y", QStringLiteral("Symbols & Characters"));
    ASSERT_TRUE(symbols) << "the Symbols window did not show";
    ASSERT_TRUE(Keys({ "alt+c", "ctrl+a" }));
    ASSERT_TRUE(Type("169"));
    ASSERT_TRUE(Keys({ "Return", "Escape" }));
    ASSERT_TRUE(Gone(QStringLiteral("Symbols & Characters"))) << "the Symbols window stayed open";

    // Save As (F12): the file name typed, Tab to the file types, the third one (DOCX), Enter.
    ASSERT_TRUE(Focus(window));
    ASSERT_TRUE(Keys({ "F12" }));
    const std::optional<QString> saveAs = WindowNamed(QStringLiteral("Save Document As"));
    ASSERT_TRUE(saveAs) << "the Save As dialog did not show";
    ASSERT_TRUE(Focus(*saveAs));
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type(saved.string()));
    ASSERT_TRUE(Keys({ "Tab", "Home", "Down", "Down", "Return" }));
    // The save writes a temporary file and renames it: the name appears complete.
    ASSERT_TRUE(WaitFor([&saved] { return fs::exists(saved); })) << "the document was not saved as DOCX";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    // Our reader: the style on the first paragraph, the sign in it, numbered labels on the next.
    auto doc = test::ReadFixture(saved);
    ASSERT_TRUE(doc);
    RenumberLists(*doc);
    const TStyle* style = doc->Styles->At(doc->ParAt(0)->StyleIndex());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(Utf16ToUtf8(style->DisplayName), "roadstyle");
    EXPECT_NE(Utf16ToUtf8(GetParTextWithLabel(*doc, 0)).find("\u00a9"), std::string::npos)
        << Utf16ToUtf8(GetParTextWithLabel(*doc, 0));
    const std::string label = Utf16ToUtf8(doc->ParAt(1)->GetListNumberText());
    ASSERT_FALSE(label.empty());
    EXPECT_TRUE(label[0] >= '1' && label[0] <= '9') << label;
    doc.reset();

    // LibreOffice: the sign and the numbered item in its text, the style among its styles.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ saved }, "txt:Text (encoded):UTF8", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string text;
    std::error_code ec;
    ReadFileBytes(out / "road.txt", text, ec);
    EXPECT_NE(text.find("\u00a9"), std::string::npos) << text;
    EXPECT_NE(text.find("1. two"), std::string::npos) << text;
    const fs::path flat = temp / "lo-fodt";
    fs::create_directories(flat);
    const test::TConversion styled
        = test::ConvertWithLibreOffice({ saved }, "fodt", flat, temp / "lo-profile");
    ASSERT_TRUE(styled.error.empty()) << styled.error << styled.log;
    std::string odt;
    ReadFileBytes(flat / "road.fodt", odt, ec);
    EXPECT_NE(odt.find("roadstyle"), std::string::npos);
}

} // namespace
} // namespace vel
