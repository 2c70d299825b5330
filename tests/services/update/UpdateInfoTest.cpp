// Version numbers and the update-information file: newer versions listed newest first, news items
// kept only while recent and not dismissed, and the update address only over HTTPS.
#include "services/update/UpdateInfo.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// One version text and the number it must weigh to.
struct TVersionCase {
    const char* text;
    int32_t number;
};

class VersionToNumberTest : public testing::TestWithParam<TVersionCase> { };

TEST_P(VersionToNumberTest, WeighsTheDottedParts)
{
    EXPECT_EQ(VersionToNumber(GetParam().text), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Texts, VersionToNumberTest,
    testing::Values(TVersionCase { "5.0.0.10", 50000010 }, TVersionCase { "1.2.3.4", 10203004 },
        TVersionCase { "10", 100000000 }, TVersionCase { "", 0 }, TVersionCase { "5.x.1", 50001000 },
        TVersionCase { "5.0.0.10.3", 50000013 }, TVersionCase { "999999999999", INT32_MAX }));

// Sections with a Version describe releases, those with an ID and a URL are news. The older
// release stands first, so the expected newest-first text proves sorting, and a bar in Details
// separates lines.
constexpr const char* kFile = "[General]\n"
                              "Update_Count=4\n"
                              "Beta_Version=5.0.0.11\n"
                              "Beta_URL=https://example.org/beta\n"
                              "[Update_1]\n"
                              "Version=5.0.0.12\n"
                              "Release_Date=20261101\n"
                              "Details=Faster saving|Fixed printing\n"
                              "[Update_2]\n"
                              "Version=5.1.0.0\n"
                              "Release_Date=20261201\n"
                              "Details=New ruler\n"
                              "[Update_3]\n"
                              "ID=n1\n"
                              "URL=https://example.org/n1\n"
                              "Release_Date=20261210\n"
                              "Details=Recent news\n"
                              "[Update_4]\n"
                              "ID=old\n"
                              "URL=https://example.org/old\n"
                              "Release_Date=20261114\n"
                              "Details=Old news\n";

TEST(UpdateInfo, NewerVersionsNewestFirstAndOnlyRecentNews)
{
    // Both lists are passed in and changed by the parser. "n1" is read but not dismissed, so it
    // has to stay among the news.
    std::vector<std::string> read { "old", "n1" };
    std::vector<std::string> dismissed { "old" };
    // The second argument is today's date as a yyyymmdd number: n1 is 5 days old on that day.
    const TUpdateInfo info = ParseUpdateInfo(kFile, 20261215, read, dismissed);
    EXPECT_TRUE(info.newerVersion);
    EXPECT_EQ(info.newestVersion, "5.1.0.0");
    // Releases are separated by one empty line, and nothing follows the last one.
    EXPECT_EQ(info.whatsNew,
        "Version 5.1.0.0 (released on 2026-12-01)\n-------\nNew ruler\n\n"
        "Version 5.0.0.12 (released on 2026-11-01)\n-------\nFaster saving\nFixed printing");
    ASSERT_EQ(info.news.size(), 1u);
    EXPECT_EQ(info.news[0].id, "n1");
    // The item 31 days old leaves both lists.
    EXPECT_EQ(read, std::vector<std::string> { "n1" });
    EXPECT_TRUE(dismissed.empty());
}

TEST(UpdateInfo, NoUpdatesLeavesOnlyTheBeta)
{
    std::vector<std::string> read, dismissed;
    const TUpdateInfo info
        = ParseUpdateInfo("[General]\nUpdate_Count=0\nBeta_Version=5.0.0.11\n", 20261215, read, dismissed);
    // A beta newer than the running version does not set newerVersion; the caller compares
    // betaVersion itself, as the next line does.
    EXPECT_FALSE(info.newerVersion);
    EXPECT_GT(VersionToNumber(info.betaVersion), kRunningVersionNumber);
    const TUpdateInfo same = ParseUpdateInfo("[General]\nBeta_Version=5.0.0.10\n", 20261215, read, dismissed);
    EXPECT_LE(VersionToNumber(same.betaVersion), kRunningVersionNumber);
}

TEST(UpdateInfo, AddressOnlyFromAConfiguredHttpsServer)
{
    std::string why;
    // An empty result means there is no address to ask, and why then holds the reason. The three
    // calls cover no server, a server without HTTPS, and an accepted one whose missing slash is
    // added before the file name.
    EXPECT_EQ(UpdateFileAddress("", "update_velmoria_en.txt", why), "");
    EXPECT_NE(why.find("none built in"), std::string::npos);
    EXPECT_EQ(UpdateFileAddress("http://example.org/", "update_velmoria_en.txt", why), "");
    EXPECT_NE(why.find("HTTPS"), std::string::npos);
    EXPECT_EQ(UpdateFileAddress("https://example.org", "update_velmoria_en.txt", why),
        "https://example.org/update_velmoria_en.txt");
}

} // namespace
} // namespace vel
