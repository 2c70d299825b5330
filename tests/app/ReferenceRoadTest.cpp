// The reference commands driven as a user drives them in the real program, on a virtual display: a
// copy of a corpus document with headings opened, a bookmark made with its key and named in its
// prompt, a table of contents made from the Insert menu through its dialog, the document saved with
// Ctrl+S. The saved file is read back with our reader and with LibreOffice.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/fields/Field.h"
#include "editing/marks/MarkList.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "support/CorpusCopy.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr const char* kCorpusFile = "heading.rtf";

class ReferenceRoadTest : public test::ProgramOnDisplayTest { };

TEST_F(ReferenceRoadTest, BookmarkAndTableOfContentsFromKeyMenuAndDialogs)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("reference-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> window = Window(kCorpusFile);
    ASSERT_TRUE(window) << "the document window did not show";
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";
    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", *window }));

    // A bookmark at the start, named in its prompt.
    // Keys go through the display's keyboard (not sent to the window), so that each press has its
    // release and nothing repeats into the prompt.
    ASSERT_TRUE(Keys({ "ctrl+Home", "shift+alt+b" }));
    const std::optional<QString> prompt = Window(QStringLiteral("New bookmark"));
    ASSERT_TRUE(prompt) << "the New bookmark prompt did not show";
    ASSERT_TRUE(Focus(*prompt));
    ASSERT_TRUE(Keys({ "ctrl+a" }));
    ASSERT_TRUE(Type("starthere"));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone(QStringLiteral("New bookmark"))) << "the New bookmark prompt stayed open";

    // A table of contents from Insert > Table Of Contents..., confirmed with Enter.
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "alt+i", "c" }));
    const std::optional<QString> dialog = Window(QStringLiteral("Table Of Contents"));
    ASSERT_TRUE(dialog) << "the Table Of Contents dialog did not show";
    ASSERT_TRUE(Focus(*dialog));
    ASSERT_TRUE(Keys({ "Return" }));
    ASSERT_TRUE(WindowGone(QStringLiteral("Table Of Contents")));
    ASSERT_TRUE(Focus(*window));
    ASSERT_TRUE(Keys({ "ctrl+s" }));

    const std::string saved = WaitForChange(file, original);
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    // Our reader: the bookmark and the table of contents with one link per heading.
    auto doc = test::ReadFixture(file);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(BookmarkExists(*doc, u"starthere"));
    int tocs = 0;
    int pageRefs = 0;
    for (TField* mark : MarkList(*doc)) {
        tocs += mark->Kind == mkField && mark->FieldType == ftToc;
        pageRefs += mark->Kind == mkField && mark->FieldType == ftPageRef;
    }
    EXPECT_EQ(tocs, 1);
    EXPECT_GE(pageRefs, 1);
    doc.reset();

    // LibreOffice reads the table: the first heading shows in it before the text's own heading.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "txt:Text (encoded):UTF8", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string text;
    ReadFileBytes(out / "heading.txt", text, ec);
    size_t headings = 0;
    for (size_t at = text.find("Heading"); at != std::string::npos; at = text.find("Heading", at + 1))
        ++headings;
    EXPECT_GE(headings, 2u) << text;
}

} // namespace
} // namespace vel
