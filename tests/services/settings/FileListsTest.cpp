// The file histories and the per-document record lists as the settings keep them: the numbered keys,
// locking, the history length, the prefix-compressed names and the age limit of writing statistics.
#include "services/settings/FileLists.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "support/EngineFixture.h"

#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

using FileListsTest = test::EngineTest;

TEST_F(FileListsTest, LoadingStopsAtTheFirstMissingKey)
{
    auto ini = TIniFile::FromBytes("[RecentDocs]\n1=/a/one.rtf\n2=/a/two.rtf\n4=/a/four.rtf\nLocked=1\n"
                                   "[DocPaths]\n1=/a\nLocked=1\n");
    TFileList recent(flkFiles);
    recent.Load(*ini, "RecentDocs");
    EXPECT_EQ(recent.entries, std::vector<fs::path>({ "/a/one.rtf", "/a/two.rtf" }));
    EXPECT_FALSE(recent.locked) << "only folder lists are locked from the settings";
    TFileList folders(flkFolders);
    folders.Load(*ini, "DocPaths");
    EXPECT_TRUE(folders.locked);
}

TEST_F(FileListsTest, RecentEntriesGoOnTopOnceAndNamesDifferingInCaseAreTwoFiles)
{
    GetConfigMan().General().histories = 3;
    TFileList recent(flkFiles);
    for (const char* name : { "/d/a.rtf", "/d/b.rtf", "/d/A.rtf", "/d/a.rtf", "/d/c.rtf" })
        recent.AddRecent(name);
    EXPECT_EQ(recent.entries, std::vector<fs::path>({ "/d/c.rtf", "/d/a.rtf", "/d/A.rtf" }));
    recent.locked = true;
    recent.AddRecent("/d/e.rtf");
    EXPECT_EQ(recent.entries.size(), 3u);
    recent.locked = false;
    GetConfigMan().General().histories = 0;
    EXPECT_TRUE(recent.Trim());
    EXPECT_TRUE(recent.entries.empty());
}

TEST_F(FileListsTest, ListsSurviveSavingAndLoading)
{
    const fs::path file = temp / "lists.ini";
    {
        TIniFile out(file, true);
        TFileList folders(flkFolders);
        folders.entries = { "/home/u/docs", "/media/stick" };
        folders.locked = true;
        folders.Save(out, "DocPaths");
        std::error_code ec;
        ASSERT_TRUE(out.Commit(ec)) << ec.message();
    }
    TIniFile in(file, false);
    TFileList back(flkFolders);
    back.Load(in, "DocPaths");
    EXPECT_EQ(back.entries, std::vector<fs::path>({ "/home/u/docs", "/media/stick" }));
    EXPECT_TRUE(back.locked);
}

std::string Bytes(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST_F(FileListsTest, NamesSharingTheirStartAreStoredShortened)
{
    TDocHistory list;
    list["/docs/report-1.rtf"] = "A";
    list["/docs/report-2.rtf"] = "BC";
    list["/x.rtf"] = "";
    const std::string hex = EncodeDocHistory(list, dhEbookMeta);
    const std::string bytes = Bytes(hex);
    // Second name: 13 shared characters ("/docs/report-") become the code 26.
    const std::string second = std::string(1, char(13 + 13)) + "2.rtf";
    EXPECT_NE(bytes.find(char(second.size()) + second), std::string::npos);
    // The third shares only "/": stored whole.
    EXPECT_NE(bytes.find(std::string(1, char(6)) + "/x.rtf"), std::string::npos);
    EXPECT_EQ(DecodeDocHistory(hex, dhEbookMeta), list);
    EXPECT_TRUE(DecodeDocHistory(hex.substr(0, hex.size() - 4), dhEbookMeta).empty()) << "a cut block";
}

// Names the length byte and the front coding could not carry before: longer than 255 bytes (of
// characters of two bytes, so a cut would fall inside one), and parts that start with the codes of
// a shared start. Each list keeps them whole, and the names after them still decode.
TEST_F(FileListsTest, LongNamesAndNamesStartingWithCodesSurviveBothLists)
{
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "\xC3\xA9"; // é
    const std::vector<std::string> names = {
        "/docs/" + accents + ".rtf", // 1,210 bytes
        "/docs/" + accents + "x.rtf", // shares 18 characters with the one before
        std::string("\x0E") + "lead.rtf", // starts with the code no shared start uses
        std::string("\x0F") + "lead.rtf",
        std::string("\x1F") + "tail\t\x12second.rtf", // both parts start with a code
        "/docs/report\x15\x1E.rtf", // codes inside the name
        "/x.rtf",
    };
    for (const TDocHistoryKind kind : { dhEbookMeta, dhWritingData }) {
        TDocHistory list;
        for (size_t i = 0; i < names.size(); ++i)
            list[fs::path(names[i])] = kind == dhWritingData
                ? std::string(kWritingDataRecordSize, char('a' + i))
                : std::string(i + 1, char('a' + i));
        const TDocHistory back = DecodeDocHistory(EncodeDocHistory(list, kind), kind);
        ASSERT_EQ(back.size(), list.size()) << "kind " << int(kind);
        for (const auto& [name, record] : list) {
            const auto it = back.find(name);
            ASSERT_NE(it, back.end()) << name.string();
            EXPECT_EQ(it->second, record) << name.string();
        }
    }
    // A block cut inside a long name's length or text is refused, not misread.
    TDocHistory one;
    one[fs::path(names[0])] = "r";
    const std::string hex = EncodeDocHistory(one, dhEbookMeta);
    EXPECT_TRUE(DecodeDocHistory(hex.substr(0, 6), dhEbookMeta).empty());
    EXPECT_TRUE(DecodeDocHistory(hex.substr(0, 200), dhEbookMeta).empty());
}

TEST_F(FileListsTest, WritingStatisticsExpireAfter181Days)
{
    const fs::path kept = temp / "kept.rtf";
    const fs::path old = temp / "old.rtf";
    std::ofstream(kept) << "x";
    std::ofstream(old) << "x";
    auto record = [](int32_t day) {
        std::string r(kWritingDataRecordSize, '\0');
        for (int i = 0; i < 4; ++i)
            r[size_t(8 + i)] = char(uint8_t(uint32_t(day) >> (8 * i)));
        return r;
    };
    const int32_t today = 50000;
    TDocHistory list { { kept, record(today - 180) }, { old, record(today - 181) },
        { temp / "gone.rtf", record(today) }, { temp / "Doziza Vode.rtf", record(today) } };
    PruneDocHistory(list, dhWritingData, today, "Doziza Vode");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list.contains(kept));
    EXPECT_TRUE(list.contains(temp / "Doziza Vode.rtf"));
    EXPECT_EQ(DecodeDocHistory(EncodeDocHistory(list, dhWritingData), dhWritingData), list);
}

} // namespace
} // namespace vel
