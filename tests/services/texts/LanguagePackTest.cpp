/*
 * Follows translated texts from their raw form to the lookups that return them. The first tests
 * parse General.txt content, entry names, binary resource tables and override files on their own,
 * from literals in the code. The LanguagePacks tests then write a pack into a temp data folder,
 * call LoadLanguagePack and read the result through UiText, GetResourceText and
 * FindLanguagePackFile. Those lookups share program-wide state: a loaded pack stays in force until
 * CloseLanguagePack brings the English texts back. Packs in zip form and downloads go through
 * TFakeLanguagePacks, so no archive is read and no network is used.
 */
#include "services/texts/LanguagePack.h"
#include "platform/Files.h"
#include "services/CommandIds.h"
#include "services/texts/ResourceTables.h"
#include "services/texts/UiTexts.h"
#include "support/EngineFixture.h"
#include "support/TestServices.h"
#include "velres/ResourceData.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// The ASSERT needs a void function and leaves only this helper when it fails; the calling test is
// marked as failed but runs on.
void WriteFile(const fs::path& file, std::string_view bytes)
{
    fs::create_directories(file.parent_path());
    std::error_code ec;
    ASSERT_TRUE(WriteFileAtomic(file, bytes, ec)) << ec.message();
}

// The text an id received from a parse, or nullptr.
const char* TextOf(const TGeneralTexts& t, int id)
{
    for (const auto& [i, offset] : t.entries) {
        // Texts lie in one block, each ended by a zero byte, and an entry holds just its offset.
        // The pointer is valid only while t lives, so callers keep the parse result in a named
        // variable.
        if (i == id)
            return t.block.c_str() + offset;
    }
    return nullptr;
}

TEST(UiTexts, BuiltInEnglishTextsAreThere)
{
    EXPECT_STREQ(UiText(652), "Previous hyperlink");
    EXPECT_STREQ(UiText(1152), "Heading 1");
    EXPECT_STREQ(UiText(1798), "Table Of Contents");
    EXPECT_STREQ(UiText(1379), "Pages: %s\r");
    EXPECT_STREQ(UiText(1916), "\"%s\" Style - List Format");
    // An id without a text gives an empty string, not a null pointer. The valid ids have gaps:
    // 1373 and 2456 are refused although they lie between accepted ones.
    EXPECT_STREQ(UiText(99), "");
    EXPECT_STREQ(UiText(2506), "");
    EXPECT_TRUE(IsTextId(2505));
    EXPECT_FALSE(IsTextId(1373));
    EXPECT_FALSE(IsTextId(2456));
    EXPECT_EQ(TextIds().size(), size_t(kTextIdCount));
    EXPECT_GT(EnglishTextCount(), 250);
    // Every built-in text belongs to an id that a language pack can translate.
    for (size_t i = 0; i < res::kEnglishTextCount; ++i)
        EXPECT_TRUE(IsTextId(res::kEnglishTexts[i].id)) << res::kEnglishTexts[i].id;
    EXPECT_STREQ(UiText(1831), "%s_files\\");
}

TEST(GeneralTxt, EntriesEscapesCommentsAndContinuations)
{
    // Letters that are also hex digits are written as escapes here (\x63 is c, \x64 is d, \x65 is
    // e), because a plain c after \xA9 would be read as part of that escape. The input mixes both
    // line endings and starts with a byte order mark, which must not hide the first comment.
    const TGeneralTexts t
        = ParseGeneralTxt("\xEF\xBB\xBF; a translator's remark\r\n"
                          "652\tLien [b]pr\xC3\xA9\x63\xC3\xA9\x64\x65nt[d] [unknown] [;] [[] [br]fin\r\n"
                          "\r\n"
                          "1152 ; comment after the id\r\n"
                          "; and a comment line before the text\r\n"
                          "Titre 1\r\n"
                          "first line\n"
                          "\n"
                          "1798\tPart one\n"
                          "1799\tcontinued\n"
                          "; end\n"
                          "99\tunknown id\n\n"
                          "2505\tlast");
    ASSERT_NE(TextOf(t, 652), nullptr);
    // [b] becomes 0x0C and [br] 0x0D, while [;] and [[] give the bare character. Unknown tags such
    // as [d] stay as typed. The literal is split after \x0d because the f of "fin" would extend
    // the escape.
    EXPECT_STREQ(TextOf(t, 652),
        "Lien \x0cpr\xC3\xA9\x63\xC3\xA9\x64\x65nt[d] [unknown] ; [ \x0d"
        "fin");
    ASSERT_NE(TextOf(t, 1152), nullptr);
    // Comments between an id and its text are skipped, and continuation lines are joined with
    // nothing in between, not even a space.
    EXPECT_STREQ(TextOf(t, 1152), "Titre 1first line") << "a line that follows directly continues the text";
    ASSERT_NE(TextOf(t, 1798), nullptr);
    // The 1799 line becomes text, tab included. The comment line after it does end the entry: the
    // 99 line is not appended, and since 99 is no text id it is dropped.
    EXPECT_STREQ(TextOf(t, 1798), "Part one1799\tcontinued") << "entries must be separated by an empty line";
    EXPECT_EQ(TextOf(t, 99), nullptr);
    ASSERT_NE(TextOf(t, 2505), nullptr);
    EXPECT_STREQ(TextOf(t, 2505), "last");
    // Two zero bytes lead the block, so offset 0 reads as an empty text. Offsets are even: the
    // 1798 text takes 22 characters and a terminator, 23 bytes, so a text placed behind it needs
    // one byte of padding.
    EXPECT_EQ(t.block.substr(0, 2), std::string(2, '\0'));
    for (const auto& [id, offset] : t.entries)
        EXPECT_EQ(offset % 2, 0u) << id;
}

TEST(GeneralTxt, ParsingStopsAtTheFirstLineWithoutAnId)
{
    const TGeneralTexts t = ParseGeneralTxt("652\tkept\n\nnot an entry\n\n1152\tnever read\n");
    EXPECT_STREQ(TextOf(t, 652), "kept");
    EXPECT_EQ(TextOf(t, 1152), nullptr);
    // An id with nothing after it still makes an entry; EXPECT_STREQ tells its empty text from the
    // null pointer of a missing one.
    const TGeneralTexts empty = ParseGeneralTxt("652\n\n");
    EXPECT_STREQ(TextOf(empty, 652), "");
    // A 0xFF byte ends the input even in the middle of a line, and what was read before it is
    // kept.
    const TGeneralTexts endMark = ParseGeneralTxt("652\tbefore\xFF"
                                                  "after\n");
    EXPECT_STREQ(TextOf(endMark, 652), "before");
}

TEST(PackEntryNames, StayInsideThePack)
{
    EXPECT_EQ(NormalizePackEntryName("General.txt"), "General.txt");
    EXPECT_EQ(NormalizePackEntryName("Menus\\File.txt"), "Menus/File.txt");
    // Bad names are refused with an empty result, not repaired: "a//b" does not turn into "a/b".
    for (const char* bad :
        { "", "/etc/passwd", "\\x", "../x", "Menus/../../x", "a//b", "./a", "C:evil", "a\nb" })
        EXPECT_EQ(NormalizePackEntryName(bad), "") << bad;
}

TEST(ResourceTables, BuiltInTablesAreSortedAndSearchable)
{
    const TResourceTable& commands = CommandsTable();
    EXPECT_EQ(commands.Count(), 558u);
    EXPECT_EQ(EventsTable().Count(), 68u);
    // The strict comparison rules out duplicate ids as well as a wrong order.
    for (size_t i = 1; i < commands.Count(); ++i)
        ASSERT_LT(commands.IdAt(i - 1), commands.IdAt(i));
    EXPECT_EQ(GetResourceText(commands, cmCreateNewDocument, roNone), "Create a new document");
    EXPECT_EQ(GetResourceText(commands, cmCloseActiveDocument, roNone), "Close active document");
    EXPECT_EQ(GetResourceText(EventsTable(), 200, roNone), "Program start");
    // Below the first id, above the last, and between ids.
    EXPECT_EQ(GetResourceText(commands, 0, roNone), "");
    EXPECT_EQ(GetResourceText(commands, 99, roNone), "");
    EXPECT_EQ(GetResourceText(commands, 0xFFFFFFFF, roNone), "");
    EXPECT_EQ(GetResourceText(commands, 101, roNone), "");
    // Every hint belongs to a command with a name.
    const TResourceTable& hints = CommandHintsTable();
    for (size_t i = 0; i < hints.Count(); ++i)
        EXPECT_GE(commands.Find(hints.IdAt(i)), 0) << hints.IdAt(i);
}

TEST(ResourceTables, TextsReadAsWindows1252WhetherPlainOrNot)
{
    // count 2 | ids 7, 8 | descriptors (offset << 10 | length) | "Plain", then curly quotes and a euro sign.
    const uint8_t bytes[] = { 2, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 0x05, 0x50, 0, 0, 0x09, 0x64, 0, 0, 'P',
        'l', 'a', 'i', 'n', 0x93, 'Q', 'u', 'o', 't', 'e', 0x94, ' ', 0x80 };
    // The first descriptor is 0x5005: offset 20 (0x5000 >> 10) and length 5. Offsets count from
    // the start of the table, where 4 bytes of count, 8 of ids and 8 of descriptors come first.
    // The second, 0x6409, gives offset 25 and length 9.
    const TResourceTable t(bytes);
    EXPECT_EQ(GetResourceText(t, 7, roNone), "Plain");
    EXPECT_EQ(GetResourceText(t, 8, roNone), "\xE2\x80\x9CQuote\xE2\x80\x9D \xE2\x82\xAC");
    const auto list = FillListFromResourceTable(t, roNone);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].second, GetResourceText(t, 8, roNone));
}

TEST(ResourceTables, MalformedTablesReadAsEmptyNeverOutOfBounds)
{
    // A count of 5 needs 4 + 5 x 8 = 44 bytes before any text, but there are 8, so the whole table
    // counts as empty.
    const uint8_t tooShort[] = { 5, 0, 0, 0, 1, 0, 0, 0 };
    EXPECT_EQ(TResourceTable(tooShort).Count(), 0u);
    // One entry whose descriptor points past the end.
    const uint8_t badDesc[] = { 1, 0, 0, 0, 7, 0, 0, 0, 0x05, 0xFC, 0xFF, 0x00 };
    // The descriptor 0x00FFFC05 means offset 16383 and length 5 in a table of 12 bytes. The entry
    // still counts; only its text reads as empty.
    const TResourceTable t(badDesc);
    ASSERT_EQ(t.Count(), 1u);
    EXPECT_EQ(t.RawTextAt(0), "");
    EXPECT_EQ(GetResourceText(t, 7, roNone), "");
}

struct TOverrideCase {
    const char* name;
    const char* file;
    const char* expected3340; // nullptr: the file is discarded
};

class OverrideFiles : public ::testing::TestWithParam<TOverrideCase> { };

TEST_P(OverrideFiles, LinesAreParsedOrTheFileIsDiscarded)
{
    const TOverrideCase& c = GetParam();
    const TOverrideTable t = ParseOverrideFile(c.file);
    const std::string* text = t.Find(3340);
    if (!c.expected3340) {
        // The check is on the whole table: the discard cases hold a valid 3340 line before the bad
        // one, and it must go too.
        EXPECT_TRUE(t.ids.empty());
        return;
    }
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, c.expected3340);
}

// A line without "~" is skipped as a heading, but a line with one must have a numeric id and some
// text. In the last case the comment is cut off first, which leaves 3341 with no text.
INSTANTIATE_TEST_SUITE_P(Cases, OverrideFiles,
    ::testing::Values(
        TOverrideCase { "Trimmed", "; commands\r\n  3340 ~  Copier le texte  \r\n", "Copier le texte" },
        TOverrideCase { "CommentCutsTheText", "3340 ~ Copier; le reste\n", "Copier" },
        TOverrideCase { "HeadingLinesSkipped", "== Edit menu ==\n3340~Copier\n", "Copier" },
        TOverrideCase { "FirstLineWins", "3340~Un\n3340~Deux\n", "Un" },
        TOverrideCase { "BadIdDiscards", "3340~Copier\nabc~Coller\n", nullptr },
        TOverrideCase { "EmptyTextDiscards", "3340~Copier\n3341 ~ ; nothing\n", nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

class LanguagePacks : public test::EngineTest {
protected:
    fs::path DataFolder() const { return temp / "data"; }
    fs::path TestFolder() const { return DataFolder() / "Lang" / "Test"; }
};

TEST_F(LanguagePacks, ATestFolderReplacesTextsCommandNamesAndEventNames)
{
    WriteFile(TestFolder() / "General.txt",
        "652\tLien pr\xC3\xA9\x63\xC3\xA9\x64\x65nt\n\n1798\tTable des mati\xC3\xA8res\n");
    // 140 has to be the value of cmCloseActiveDocument, since the lookup below uses that name.
    WriteFile(TestFolder() / "Commands.txt", "; noms\n140 ~ Fermer le document actif\n");
    WriteFile(TestFolder() / "Events.txt", "200 ~ D\xC3\xA9marrage\n");
    WriteFile(TestFolder() / "Version.txt", "7\n");
    WriteFile(TestFolder() / "Menus" / "File.txt", "menu");

    // The stored language is "fr", yet no French pack exists: the Test folder is used by being
    // there.
    TLanguagePackRequest request;
    request.settingLanguage = "fr";
    request.userDataFolder = DataFolder();
    const TLanguagePackResult result = LoadLanguagePack(request);
    EXPECT_TRUE(result.testMode);
    EXPECT_EQ(result.language, "") << "the test folder clears the stored language";
    EXPECT_EQ(result.version, 7);
    EXPECT_EQ(result.textsReplaced, 2);

    EXPECT_STREQ(UiText(652), "Lien pr\xC3\xA9\x63\xC3\xA9\x64\x65nt");
    EXPECT_STREQ(UiText(1152), "Heading 1") << "texts the pack lacks keep their English default";
    EXPECT_EQ(
        GetResourceText(CommandsTable(), cmCloseActiveDocument, roCommands), "Fermer le document actif");
    EXPECT_EQ(GetResourceText(CommandsTable(), cmCloseAllDocuments, roCommands), "Close all documents");
    // roNone reads the built-in table past the overrides, so the English name stays reachable
    // while a pack is loaded.
    EXPECT_EQ(GetResourceText(CommandsTable(), cmCloseActiveDocument, roNone), "Close active document");
    EXPECT_EQ(GetResourceText(EventsTable(), 200, roEvents), "D\xC3\xA9marrage");
    const auto events = FillListFromResourceTable(EventsTable(), roEvents);
    // Overrides replace names without adding or removing entries, so the list keeps its 68 events.
    ASSERT_EQ(events.size(), 68u);
    EXPECT_EQ(events.front(), (std::pair<uint32_t, std::string> { 200, "D\xC3\xA9marrage" }));

    fs::path menu;
    ASSERT_TRUE(FindLanguagePackFile("Menus\\File.txt", menu));
    EXPECT_EQ(ReadFileBytes(menu), "menu");
    EXPECT_FALSE(FindLanguagePackFile("..\\..\\secret.txt", menu));

    CloseLanguagePack();
    EXPECT_STREQ(UiText(652), "Previous hyperlink");
    EXPECT_EQ(GetResourceText(CommandsTable(), cmCloseActiveDocument, roCommands), "Close active document");
}

// A pack opened through the opener: stands in for the zip reader with a folder.
TEST_F(LanguagePacks, PacksOpenThroughTheOpenerAndExtractIntoAPrivateFolder)
{
    const fs::path unpacked = temp / "unpacked-fr";
    WriteFile(unpacked / "General.txt", "1152\tTitre 1\n");
    WriteFile(unpacked / "Dialogs" / "_PRINT.txt", "layout");
    // The content is no real archive: the open function below ignores it and serves the unpacked
    // folder.
    WriteFile(DataFolder() / "Lang" / "fr.zip", "zip bytes");
    fs::path opened;
    TLanguagePackResult result;
    {
        // The fake is gone before the layout is asked for below, so the loaded pack has to hold on
        // to its source and cannot return to the opener for later entries.
        test::TFakeLanguagePacks packs;
        packs.open = [&](const fs::path& file) -> std::unique_ptr<ILanguagePackSource> {
            opened = file;
            return std::make_unique<TFolderPackSource>(unpacked);
        };
        TLanguagePackRequest request;
        request.settingLanguage = "fr";
        request.userDataFolder = DataFolder();
        result = LoadLanguagePack(request);
    }
    EXPECT_EQ(opened, DataFolder() / "Lang" / "fr.zip");
    EXPECT_EQ(result.language, "fr");
    EXPECT_TRUE(result.french);
    EXPECT_STREQ(UiText(1152), "Titre 1");

    fs::path layout;
    ASSERT_TRUE(FindLanguagePackFile("Dialogs\\_PRINT.txt", layout));
    EXPECT_EQ(ReadFileBytes(layout), "layout");
    EXPECT_NE(layout.string().find(PrivateTempFolder().string()), std::string::npos);
    CloseLanguagePack();
    EXPECT_FALSE(fs::exists(layout)) << "closing the pack deletes its extraction folder";
}

TEST_F(LanguagePacks, EnglishMissingPacksAndUnsafeNamesFallBackWithoutDownloads)
{
    int downloads = 0;
    std::string lastUrl;
    test::TFakeLanguagePacks packs;
    // Every fetch is counted and reported as failed, so a case that tries one must still end up in
    // English.
    packs.download = [&](const std::string& url, const fs::path&) {
        ++downloads;
        lastUrl = url;
        return false;
    };
    struct TCase {
        // A missing uilp means that the switch was not given, which differs from a switch naming a
        // language. When given, it overrides the setting: "de" with the switch "en" stays English.
        std::string setting;
        std::optional<std::string> uilp;
        bool fetchAgain;
        int expectedDownloads;
    };
    const TCase cases[] = {
        { "en", std::nullopt, true, 0 }, // English: nothing read, nothing fetched
        { "de", std::nullopt, false, 0 }, // no pack file: English, no fetch without being asked
        { "de", std::string("en"), false, 0 }, // the switch asks for English
        { "../../x", std::nullopt, true, 0 }, // a name that is not a plain name never reaches the disk
        { "", std::string("de"), false, 1 }, // the switch fetches a missing pack; the fetch fails
    };
    for (const TCase& c : cases) {
        downloads = 0;
        TLanguagePackRequest request;
        request.settingLanguage = c.setting;
        request.switchLanguage = c.uilp;
        request.fetchAgain = c.fetchAgain;
        request.userDataFolder = DataFolder();
        request.packUrlTemplate = "https://packs.test/lang/%s.zip";
        const TLanguagePackResult result = LoadLanguagePack(request);
        EXPECT_EQ(result.language, "") << c.setting;
        EXPECT_EQ(downloads, c.expectedDownloads) << c.setting;
        EXPECT_STREQ(UiText(652), "Previous hyperlink");
    }
    // lastUrl is not reset between cases; it holds the address from the last one, with the
    // language in place of %s.
    EXPECT_EQ(lastUrl, "https://packs.test/lang/de.zip");
}

TEST_F(LanguagePacks, FolderSourceDoesNotFollowLinksOutOfThePack)
{
    const fs::path pack = temp / "pack";
    WriteFile(pack / "General.txt", "652\tx\n");
    WriteFile(temp / "outside.txt", "secret");
    // "Leak.txt" is a plain name that passes any check on the text alone; only resolving the link
    // shows that it leads outside. The entry must be unreadable and also absent from the list.
    fs::create_symlink(temp / "outside.txt", pack / "Leak.txt");
    TFolderPackSource source(pack);
    std::string bytes;
    EXPECT_TRUE(source.ReadEntry("General.txt", bytes));
    EXPECT_FALSE(source.ReadEntry("Leak.txt", bytes));
    EXPECT_FALSE(source.ReadEntry("../outside.txt", bytes));
    EXPECT_EQ(source.ListEntries(), std::vector<std::string> { "General.txt" });
}

} // namespace
} // namespace vel
