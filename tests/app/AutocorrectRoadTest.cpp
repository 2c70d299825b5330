// AutoCorrect as a user meets it, on a virtual display: a corpus document opened in the real program,
// text typed at its end with a misspelling, straight quotes, an ordinal, a fraction, a web address,
// a typed bullet and a row of hyphens, each ended as a user ends it, a last misspelling taken back
// with Ctrl+Z, and the document saved with Ctrl+S. LibreOffice's web page of the saved file, and ours,
// hold every correction.
#include "TestPaths.h"
#include "app/ProgramOnDisplayTest.h"
#include "document/doc/Doc.h"
#include "document/model/Par.h"
#include "document/text/TextExtraction.h"
#include "formats/export/html/SaveAsWebPage.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "interop/LibreOffice.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <chrono>
#include <gtest/gtest.h>

namespace vel {
namespace {

constexpr const char* kCorpusFile = "heading.rtf";

class AutocorrectRoadTest : public test::ProgramOnDisplayTest { };

bool Has(const std::string& html, std::initializer_list<const char*> forms)
{
    for (const char* form : forms)
        if (html.find(form) != std::string::npos)
            return true;
    return false;
}

// Each correction in the forms the two writers use: LibreOffice writes the line as a picture two
// pixels high, ours as <hr>; ours writes a list as paragraphs with their bullet labels.
void ExpectCorrections(const std::string& html, const std::string& who)
{
    EXPECT_TRUE(Has(html, { "\xE2\x80\x9Cword\xE2\x80\x9D", "&ldquo;word&rdquo;", "&#8220;word&#8221;" }))
        << who << html;
    EXPECT_FALSE(Has(html, { "teh \"", "teh &quot;", "Teh" })) << who;
    EXPECT_TRUE(Has(html, { "<sup>st</sup>", "st</span></sup>" })) << who << html;
    EXPECT_TRUE(Has(html, { "href=\"http://www.example.com" })) << who;
    EXPECT_TRUE(Has(html, { "<ul", "\xE2\x80\xA2", "&bull;", "&#8226;" })) << who;
    EXPECT_TRUE(Has(html, { "<hr", "height=\"2\"", "height=\"1\"" })) << who;
    EXPECT_TRUE(Has(html, { "ast teh " })) << who << ": the last correction was taken back";
}

TEST_F(AutocorrectRoadTest, TypedTextIsCorrectedAndSaved)
{
    ASSERT_TRUE(StartDisplay()) << "Xvfb could not be started (package xvfb)";
    ASSERT_TRUE(Xdo({ "version" })) << "xdotool is missing (package xdotool)";
    const fs::path folder = test::NewDocumentFolder("autocorrect-road");
    const fs::path file = folder / kCorpusFile;
    fs::copy_file(test::PrivateCopy(test::SharedDir() / "corpus" / "pandoc" / "rtf" / kCorpusFile), file,
        fs::copy_options::overwrite_existing);
    std::string original;
    std::error_code ec;
    ReadFileBytes(file, original, ec);

    ASSERT_TRUE(StartProgram({ file }));
    const std::optional<QString> found = Window(kCorpusFile);
    ASSERT_TRUE(found) << "the document window did not show";
    const QString window = *found;
    ASSERT_TRUE(SettledViewPlace()) << "the program did not say where its document view lies";

    ASSERT_TRUE(Xdo({ "windowfocus", "--sync", window }));
    ASSERT_TRUE(Xdo({ "key", "--window", window, "ctrl+End", "Return" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "30", "teh \"word\" 21st 1/2 www.example.com" }));
    ASSERT_TRUE(Xdo({ "key", "Return" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "30", "* item" }));
    ASSERT_TRUE(Xdo({ "key", "Return", "Return" }));
    // xdotool would read "---" typed as an option: the hyphens go in as keys.
    ASSERT_TRUE(Xdo({ "key", "--delay", "30", "minus", "minus", "minus", "Return" }));
    ASSERT_TRUE(Xdo({ "type", "--delay", "30", "last teh " }));
    ASSERT_TRUE(Xdo({ "key", "ctrl+z", "ctrl+s" }));

    const std::string saved = WaitForChange(file, original);
    ASSERT_NE(saved, original) << "the document was not saved";
    program_.terminate();
    EXPECT_TRUE(program_.waitForFinished(kHangLimitMs));

    // Our reader, and our web page of what it read.
    auto doc = test::ReadFixture(file);
    ASSERT_TRUE(doc);
    std::string ours;
    fs::path written;
    ASSERT_EQ(SaveAsWebPage(*doc, temp / "ours.htm", false, &written), 0);
    ReadFileBytes(written, ours, ec);
    ExpectCorrections(ours, "ours");
    doc.reset();

    // LibreOffice.
    const fs::path out = temp / "lo-out";
    fs::create_directories(out);
    const test::TConversion conversion
        = test::ConvertWithLibreOffice({ file }, "html:HTML (StarWriter)", out, temp / "lo-profile");
    ASSERT_TRUE(conversion.error.empty()) << conversion.error << conversion.log;
    std::string html;
    ReadFileBytes(out / "heading.html", html, ec);
    ExpectCorrections(html, "LibreOffice");
}

} // namespace
} // namespace vel
