// The recent languages: read from the settings' "LangHistory" ("A" the newest), kept at eight with
// the newest first, the neutral entry only ever removed, the system language first when no history
// was ever kept, and written back in the same shape by save-all.
#include "editing/language/LanguageHistory.h"

#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace vel {
namespace {

class LanguageHistoryTest : public testing::Test {
protected:
    void Use(std::string_view ini)
    {
        SetSettingsStorage(TIniFile::FromBytes(ini));
        ResetLanguageHistory();
    }
    void TearDown() override
    {
        SetSettingsStorage(nullptr);
        ResetLanguageHistory();
    }
};

TEST_F(LanguageHistoryTest, StoredHistoryIsReadNewestFirstAndKeptAtEight)
{
    Use("[LangHistory]\r\nCount=3\r\nA=1036\r\nB=1031\r\nC=1033\r\n");
    EXPECT_EQ(RecentLanguages(), (std::vector<int32_t> { 1036, 1031, 1033 }));
    struct TStep {
        int32_t add;
        std::vector<int32_t> after;
    };
    for (const TStep& step : {
             TStep { 1033, { 1033, 1036, 1031 } }, // moved to the front, not repeated
             TStep { 1024, { 1033, 1036, 1031 } }, // the neutral entry is never offered
             TStep { int32_t(0x80000000u), { 1033, 1036, 1031 } },
             TStep { 1040, { 1040, 1033, 1036, 1031 } },
         }) {
        AddRecentLanguage(step.add);
        EXPECT_EQ(RecentLanguages(), step.after) << step.add;
    }
    for (const int32_t id : { 1043, 1044, 1045, 1046, 1049 })
        AddRecentLanguage(id);
    // Nine different languages: the oldest (1031) has gone.
    EXPECT_EQ(RecentLanguages(), (std::vector<int32_t> { 1049, 1046, 1045, 1044, 1043, 1040, 1033, 1036 }));
}

TEST_F(LanguageHistoryTest, NeutralEntryInTheFileIsOnlyRemoved)
{
    Use("[LangHistory]\r\nCount=2\r\nA=1024\r\nB=2057\r\n");
    EXPECT_EQ(RecentLanguages(), (std::vector<int32_t> { 2057 }));
}

TEST_F(LanguageHistoryTest, NoHistoryStartsWithTheSystemLanguage)
{
    Use("[General]\r\n");
    ASSERT_FALSE(RecentLanguages().empty());
    EXPECT_EQ(RecentLanguages().front(), SystemLanguageId());
}

TEST_F(LanguageHistoryTest, SaveWritesWhatLoadReads)
{
    Use("[LangHistory]\r\nCount=1\r\nA=1031\r\n");
    AddRecentLanguage(3082);
    const std::filesystem::path file
        = std::filesystem::temp_directory_path() / ("vel-langhistory-" + std::to_string(::getpid()) + ".ini");
    std::string bytes;
    {
        TIniFile out(file, true);
        SaveLanguageHistory(out);
        bytes = out.FileBytes();
    }
    std::filesystem::remove(file);
    Use(bytes);
    EXPECT_EQ(RecentLanguages(), (std::vector<int32_t> { 3082, 1031 }));
    ClearLanguageHistory();
    EXPECT_TRUE(RecentLanguages().empty());
}

} // namespace
} // namespace vel
