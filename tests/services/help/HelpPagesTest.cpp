// The help index and the opening of help pages: which page a topic opens, the file URL handed to the
// desktop (anchor kept, contents page for a page not written), one page per 3 seconds, and the
// pages the program ships linking only to pages that exist.
#include "services/help/HelpPages.h"
#include "TestPaths.h"
#include "platform/Clock.h"
#include "services/texts/ResourceTables.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

namespace vel {
namespace {

// Takes the desktop's place and notes the URLs in the order they are opened. OpenUrl reports
// success, so the page counts as shown; the other two calls report failure.
class TRecordingLauncher final : public IDesktopLauncher {
public:
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    bool OpenPath(const fs::path&) override { return false; }
    bool ShowInFolder(const fs::path&) override { return false; }
    std::vector<std::string> urls;
};

// Time moves when a test adds to now, so the three-second rule is checked to the millisecond
// without waiting.
class TStepClock final : public IClock {
public:
    uint64_t TickMs() const override { return now; }
    // The start lies well above 3000, so the first page is not held back even if the last opening
    // is counted from 0.
    uint64_t now = 50000;
};

struct TTopicCase {
    uint32_t topic;
    const char* page;
};

class HelpTopicTest : public testing::TestWithParam<TTopicCase> { };

TEST_P(HelpTopicTest, TopicNamesItsPage)
{
    EXPECT_EQ(HelpPageForTopic(GetParam().topic), GetParam().page);
}

// A page may carry an anchor after "#". 11001 lies right beside the listed 11000 and still yields
// an empty page, so a topic needs an exact match.
INSTANTIATE_TEST_SUITE_P(Index, HelpTopicTest,
    testing::Values(TTopicCase { 11000, "_tabs.htm" },
        TTopicCase { 24550, "_general_settings.htm#Measurements" }, TTopicCase { 37615, "pdf.htm" },
        TTopicCase { 15010, "lists_2.htm#_2_3" }, TTopicCase { 2500, "_doc_formats.htm" },
        TTopicCase { 234000, "highlight_sel_instances.htm" }, TTopicCase { 11001, "" },
        TTopicCase { 0, "" }));

class HelpPagesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The spaces in the folder's name make the URL escaping matter, and the process number
        // keeps test programs running at the same time apart.
        root = fs::temp_directory_path() / ("vel help " + std::to_string(::getpid()));
        fs::create_directories(root / "en");
        // The index names more pages than these three. A topic such as 37615 (pdf.htm) therefore
        // has no file here and shows the fallback.
        for (const char* name : { "index.htm", "_tabs.htm", "_general_settings.htm" })
            std::ofstream(root / "en" / name) << "<html></html>";
        SetClock(&clock);
    }
    void TearDown() override
    {
        // The installed clock is a member of this fixture, so it has to be taken out before the
        // fixture is destroyed, or later callers would hold a dangling pointer.
        SetClock(nullptr);
        fs::remove_all(root);
    }
    // Builds the expected URL apart from the code under test. It escapes spaces and nothing else,
    // so it fits as long as the temporary folder's path has no other character that needs
    // escaping.
    std::string Url(const std::string& name, const std::string& anchor = "")
    {
        std::string path = (root / "en" / name).string();
        std::string encoded;
        for (const char c : path)
            encoded += c == ' ' ? std::string("%20") : std::string(1, c);
        return "file://" + encoded + (anchor.empty() ? "" : "#" + anchor);
    }
    fs::path root;
    TStepClock clock;
    TRecordingLauncher launcher;
};

TEST_F(HelpPagesTest, TopicOpensItsFileUrlWithTheAnchorKept)
{
    THelpPages pages(root, 0, &launcher);
    pages.ShowTopic(24550);
    // Exactly 3000 ms is enough for the next page; with less, the second topic would open nothing.
    clock.now += 3000;
    pages.ShowTopic(11000);
    EXPECT_EQ(launcher.urls,
        (std::vector<std::string> { Url("_general_settings.htm", "Measurements"), Url("_tabs.htm") }));
}

TEST_F(HelpPagesTest, PageNotWrittenOpensTheContentsAndUnknownTopicOpensNothing)
{
    THelpPages pages(root, 1, &launcher); // French pages missing: English ones
    pages.ShowTopic(11001);
    EXPECT_TRUE(launcher.urls.empty());
    // No time has passed since the unknown topic, so this opening also shows that a topic without
    // a page does not start the wait. The file pdf.htm is missing, so the contents page opens.
    pages.ShowTopic(37615);
    clock.now += 5000;
    pages.ShowContents();
    clock.now += 5000;
    // A name that leads out of the help folder opens the contents page as well, and its anchor is
    // dropped. The result is true because a page was opened.
    EXPECT_TRUE(pages.OpenPage("../../etc/passwd#x"));
    EXPECT_EQ(
        launcher.urls, (std::vector<std::string> { Url("index.htm"), Url("index.htm"), Url("index.htm") }));
}

TEST_F(HelpPagesTest, OnePageEveryThreeSeconds)
{
    THelpPages pages(root, 0, &launcher);
    EXPECT_TRUE(pages.OpenPage("_tabs.htm"));
    clock.now += 2999;
    EXPECT_FALSE(pages.OpenPage("_tabs.htm"));
    // ShowTopic is bound by the same wait as OpenPage, so the list of URLs stays at one.
    pages.ShowTopic(24550);
    EXPECT_EQ(launcher.urls.size(), 1u);
    // 2999 + 1 = 3000 ms since the first page. That it opens now shows that the refused tries in
    // between did not restart the wait.
    clock.now += 1;
    EXPECT_TRUE(pages.OpenPage("_tabs.htm"));
    EXPECT_EQ(launcher.urls.size(), 2u);
}

TEST(ShippedHelpPages, EveryLinkAndAnchorResolves)
{
    const fs::path folder = DefaultHelpRoot() / "en";
    ASSERT_TRUE(fs::is_regular_file(folder / "index.htm")) << folder;
    // Group 1 is the file and group 3 the anchor: "pdf.htm#x" gives pdf.htm and x, while "#x"
    // leaves group 1 empty. A web address would be looked up as a file in the folder and fail the
    // test.
    const std::regex href(R"re(href="([^"#]*)(#([^"]*))?")re");
    int pages = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".htm")
            continue;
        ++pages;
        std::ifstream in(entry.path());
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        for (std::sregex_iterator it(text.begin(), text.end(), href), end; it != end; ++it) {
            // An empty file part means an anchor in the page itself.
            const std::string target
                = (*it)[1].str().empty() ? entry.path().filename().string() : (*it)[1].str();
            ASSERT_TRUE(fs::is_regular_file(folder / target)) << entry.path() << " links to " << target;
            if ((*it)[3].matched) {
                std::ifstream linked(folder / target);
                const std::string body((std::istreambuf_iterator<char>(linked)), {});
                // The anchor is searched for as plain text, so pages have to write it as id="..."
                // with double quotes.
                EXPECT_NE(body.find("id=\"" + (*it)[3].str() + "\""), std::string::npos)
                    << entry.path() << " links to a missing anchor " << (*it)[0];
            }
        }
    }
    // Guards against a walk that found next to nothing and so passed without checking links.
    EXPECT_GT(pages, 1);
    // The index's own anchored topics land on their anchors in the shipped pages.
    const std::string measurements = HelpPageForTopic(24550);
    std::ifstream general(folder / measurements.substr(0, measurements.find('#')));
    const std::string body((std::istreambuf_iterator<char>(general)), {});
    EXPECT_NE(body.find("id=\"Measurements\""), std::string::npos);
}

// A file that is missing or cannot be read gives an empty string; the tests below rely on this
// instead of checking first.
std::string FileText(const fs::path& file)
{
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Every topic the help index lists opens a page of its own, not the contents: the file is there,
// its anchor too, and it is a short page with a title and text.
TEST(ShippedHelpPages, EveryTopicOfTheIndexHasItsOwnPage)
{
    const fs::path folder = DefaultHelpRoot() / "en";
    // An empty page name gives the URL of the contents page, which is also what a page not written
    // falls back to. A topic whose URL equals it has no page of its own.
    const std::string contents = HelpPageUrl(folder, "");
    const TResourceTable& index = HelpIndexTable();
    // A table that failed to load or lost its rows would let the loop below pass with little or
    // nothing checked.
    ASSERT_GT(index.Count(), 90u);
    for (size_t i = 0; i < index.Count(); ++i) {
        const uint32_t topic = index.IdAt(i);
        const std::string page = HelpPageForTopic(topic);
        ASSERT_FALSE(page.empty()) << topic;
        const std::string url = HelpPageUrl(folder, page);
        EXPECT_NE(url, contents) << "topic " << topic << " (" << page << ") opens the contents";
        const std::string name = page.substr(0, page.find('#'));
        const std::string text = FileText(folder / name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_NE(text.find("<h1>"), std::string::npos) << name;
        EXPECT_LT(text.size(), 4000u) << name << " is no longer a short page";
        if (const size_t hash = page.find('#'); hash != std::string::npos) {
            EXPECT_NE(text.find("id=\"" + page.substr(hash + 1) + "\""), std::string::npos) << page;
        }
    }
}

// The topics the dialogs give their help buttons and F1 (a number, or a named constant holding
// one) are all in the help index, so each of them opens its page.
TEST(ShippedHelpPages, EveryTopicTheDialogsNameIsInTheIndex)
{
    std::set<uint32_t> listed;
    for (size_t i = 0; i < HelpIndexTable().Count(); ++i)
        listed.insert(HelpIndexTable().IdAt(i));
    // Two forms of argument are recognised: digits, and a name beginning with k. A call with
    // another kind of argument is passed over.
    const std::regex literal(R"re(SetHelpTopic\((\d+)\))re");
    const std::regex named(R"re(SetHelpTopic\((k\w+)\))re");
    std::set<uint32_t> topics;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VEL_SOURCE_DIR) / "src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        const std::string text = FileText(entry.path());
        // A plain search first, so that the much slower regular expressions run just on files that
        // contain a call.
        if (text.find("SetHelpTopic(") == std::string::npos)
            continue;
        for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
            topics.insert(uint32_t(std::stoul((*it)[1].str())));
        for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
            // The constant is defined in the file that names it, or in its header.
            const std::string name = (*it)[1].str();
            const std::regex definition(name + R"re(\s*=\s*(\d+)\s*;)re");
            fs::path header = entry.path();
            header.replace_extension(".h");
            std::smatch value;
            // The match object keeps iterators into the string it searched, so both texts are held
            // in named strings that live until value is read. A header that does not exist gives
            // an empty text and simply does not match.
            const std::string own = text, declared = FileText(header);
            if (std::regex_search(own, value, definition) || std::regex_search(declared, value, definition))
                topics.insert(uint32_t(std::stoul(value[1].str())));
            else
                ADD_FAILURE() << name << " in " << entry.path() << " is defined nowhere the walk looks";
        }
    }
    ASSERT_GT(topics.size(), 30u) << "the walk over src/ found almost no help topics";
    // An expectation and not an assert, so one run names all the topics that are missing from the
    // index.
    for (const uint32_t topic : topics)
        EXPECT_TRUE(listed.count(topic)) << "topic " << topic << " has no page in the help index";
}

} // namespace
} // namespace vel
