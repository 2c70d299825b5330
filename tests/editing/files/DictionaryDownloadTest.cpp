// Dictionaries from the dictionary server (a local HTTP server here, as a loopback server may be):
// a good archive installs its checker and the word is checked at once; archives whose entries would
// leave the spelling folder, are not dictionary files, already exist, or are broken or too big
// install nothing wrong; the queue offers each language once.
#include "proofing/spelling/DictionaryDownload.h"
#include "containers/zip/ZipWriter.h"
#include "platform/Files.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/notify/Notifications.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/IniFile.h"
#include "shell/NotificationLinks.h"
#include "support/EngineFixture.h"
#include "support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace vel {
namespace {

constexpr int32_t kDutch = 1043;
// The language line has to match kDutch for the archive to install: the OtherLanguage case further
// down carries 1031 instead and is expected to be refused. The lexicon line ties these settings to
// the nl.zlx entry packed beside them.
const std::string kDutchSettings
    = "[General]\r\nLanguage=1043\r\n[Fixed Lexicons]\r\nCount=1\r\nLexicon1=nl.zlx\r\n";

// Builds the archive on disk at the given path and also returns its bytes. The tests with a server
// send the bytes, while the HostileArchive test hands the file itself to the installer, so the
// file is left in place. The checks are EXPECT because the ASSERT macros return without a value
// and cannot be used in a function that returns a string.
std::string ZipOf(
    const std::vector<std::pair<std::string, std::string>>& entries, const std::filesystem::path& at)
{
    TZipFile zip;
    EXPECT_TRUE(zip.CreateArchive(at));
    for (const auto& [name, data] : entries)
        zip.AddData(
            name, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), 0);
    EXPECT_TRUE(zip.Finish());
    std::string bytes;
    std::error_code ec;
    ReadFileBytes(at, bytes, ec);
    return bytes;
}

// Keeps the spelling folder inside the test's temporary folder and makes it the only one the
// manager scans. The manager, the settings storage and the download queue live outside the
// fixture, so SetUp and TearDown both have to put them into a known state.
class DictionaryDownloadTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        folder = temp.Path() / "Spellcheck";
        auto manager = std::make_unique<TSpellcheckManager>(std::vector<std::filesystem::path> { folder });
        manager->ScanSpellcheckers();
        SetSpellcheckManager(std::move(manager));
        // The queue remembers which languages were already offered. Without the reset, a Dutch
        // request in one test could count as a repeat in the next.
        ResetDictionaryDownloads();
        // The tests rely on exactly these words: "fiets" is in the list and must be correct,
        // "fietz" is not and must be misspelt.
        lexicon = WriteCompressedLexicon({ u"fiets", u"huis", u"boom" }, "windows-1252", false);
    }
    // The settings file the running program reads, naming the dictionary server.
    void UseServer(const std::string& address)
    {
        // The file is written first and the storage opened on it afterwards, so the new address is
        // in place before a download asks for it.
        std::error_code ec;
        WriteFileAtomic(temp.Path() / "settings.ini", "[General]\r\nSpellServer=" + address + "\r\n", ec);
        SetSettingsStorage(std::make_unique<TIniFile>(temp.Path() / "settings.ini", false));
    }
    void TearDown() override
    {
        SetSettingsStorage(nullptr);
        SetSpellcheckManager(nullptr);
        ResetDictionaryDownloads();
        EngineTest::TearDown();
    }
    // Serves one archive for every request.
    std::unique_ptr<test::THttpTestServer> Serve(std::string body)
    {
        // The handler keeps its own copy of the body, because requests arrive after Serve has
        // returned and its parameter is gone. The caller must hold the returned pointer for as
        // long as it expects answers.
        auto server = std::make_unique<test::THttpTestServer>([body](const test::THttpRequest&) {
            test::THttpResponse r;
            r.body = body;
            return r;
        });
        UseServer(server->Base());
        return server;
    }
    // The iterator is used without an error code, so it throws if the spelling folder does not
    // exist.
    std::set<std::string> FolderFiles() const
    {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            out.insert(e.path().filename().string());
        return out;
    }

    std::filesystem::path folder;
    std::string lexicon;
};

TEST_F(DictionaryDownloadTest, GoodArchiveInstallsAndTheWordIsCheckedAtOnce)
{
    auto server = Serve(ZipOf({ { "nl.asc", kDutchSettings }, { "nl.zlx", lexicon } }, temp / "nl.zip"));
    // No Dutch checker exists yet, so the one found further down can only have come from the
    // download.
    EXPECT_EQ(SpellcheckManager().FindSpellchecker(kDutch), nullptr);
    QueueDictionaryDownload(kDutch);
    QueueDictionaryDownload(kDutch);
    ASSERT_EQ(DictionaryDownloadQueue().size(), 1u);
    ASSERT_TRUE(DownloadQueuedDictionary(true));
    ASSERT_EQ(server->Requests().size(), 1u);
    // The server's name for the archive is "du", although the files inside are called "nl"; the
    // request must use the former.
    EXPECT_EQ(server->Requests()[0].path, "/download/spellcheck/du.zip");
    // The test does not scan the folder again itself, so finding the checker here shows that the
    // download also registered it.
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(kDutch);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->CheckWord(u"fiets", false, nullptr, kDutch), srCorrect);
    EXPECT_EQ(checker->CheckWord(u"fietz", false, nullptr, kDutch), srMisspelt);
    // Offered once: a second call has nothing left to download.
    EXPECT_FALSE(DownloadQueuedDictionary(true));
    EXPECT_EQ(server->Requests().size(), 1u);
}

// Languages queued while the download question has no remembered answer become notifications, one
// per language and once; clicking one downloads that language without asking again and leaves the
// other offers where they are.
TEST_F(DictionaryDownloadTest, QueuedLanguagesAreOfferedAsNotificationsAndDownloadFromThere)
{
    constexpr int32_t kGerman = 1031;
    auto server = Serve(ZipOf({ { "nl.asc", kDutchSettings }, { "nl.zlx", lexicon } }, temp / "nl.zip"));
    TNotificationCenter& center = Notifications();
    // The notification center is shared, so it is emptied at both ends of the test; the German
    // offer would otherwise remain for whatever runs next.
    center.Reset();
    QueueDictionaryDownload(kDutch);
    QueueDictionaryDownload(kGerman);
    OfferQueuedDictionaries(center);
    center.ShowQueued();
    ASSERT_EQ(center.Shown().size(), 2u);
    EXPECT_EQ(NotificationPlainText(*center.Shown()[0]),
        "The proofing module for language Dutch (Netherlands) is unavailable or not completely installed.");
    const std::string window = center.WindowText(false);
    EXPECT_NE(window.find("notify:0:" + std::to_string(nlProofingModule)), std::string::npos) << window;
    EXPECT_NE(window.find("Do not suggest to install missing proofing modules"), std::string::npos);
    EXPECT_TRUE(server->Requests().empty()) << "nothing is downloaded before the user asks";
    // A second offer with the same two languages must add nothing, hence the empty queue.
    OfferQueuedDictionaries(center);
    EXPECT_EQ(center.QueuedCount(), 0u) << "each language is offered once";

    // Finds the Dutch notification by its id, the language number as text ("1043"), instead of
    // relying on its position. If it is missing, the index ends up equal to the size and the
    // assertion stops the test before the index is used.
    size_t dutch = 0;
    while (dutch < center.Shown().size() && center.Shown()[dutch]->id != std::to_string(kDutch))
        ++dutch;
    ASSERT_LT(dutch, center.Shown().size());
    // Setting the pending link and taking it back stands in for the user's click.
    center.SetPendingLink(dutch, nlProofingModule);
    const auto link = center.TakePendingLink();
    ASSERT_TRUE(link);
    EXPECT_TRUE(RunNotificationLink(center, *link, nullptr)) << "the German offer is still there";
    ASSERT_EQ(server->Requests().size(), 1u);
    EXPECT_EQ(server->Requests()[0].path, "/download/spellcheck/du.zip");
    EXPECT_TRUE(messages.shown.empty()) << "the click was the answer";
    TSpellchecker* checker = SpellcheckManager().FindSpellchecker(kDutch);
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->CheckWord(u"fiets", false, nullptr, kDutch), srCorrect);
    ASSERT_EQ(center.Shown().size(), 1u);
    EXPECT_EQ(center.Shown()[0]->id, std::to_string(kGerman));
    center.Reset();
}

// The name becomes the last part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct THostileArchive {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
};

class HostileArchive : public DictionaryDownloadTest, public testing::WithParamInterface<THostileArchive> { };

TEST_P(HostileArchive, InstallsNothingOutsideOrUnasked)
{
    std::vector<std::pair<std::string, std::string>> entries = GetParam().entries;
    const std::string bytes = ZipOf(entries, temp / "bad.zip");
    std::vector<std::filesystem::path> installed;
    std::string why;
    EXPECT_FALSE(InstallDictionaryArchive(temp / "bad.zip", kDutch, folder, installed, why));
    EXPECT_TRUE(installed.empty());
    // Each path is where one of the entries would land if its name were simply joined to the
    // folder: "../x.asc" gives x.asc beside Spellcheck, "sub/x.asc" creates a subfolder, and
    // "/x.asc" replaces the folder altogether, since joining an absolute path discards the left
    // side.
    EXPECT_FALSE(std::filesystem::exists(temp / "x.asc"));
    EXPECT_FALSE(std::filesystem::exists(folder / "sub"));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.so"));
    // Every archive in the list also holds an nl.zlx with an acceptable name. Its absence shows
    // that one bad entry refuses the whole archive and not just itself.
    EXPECT_FALSE(std::filesystem::exists(folder / "nl.zlx"));
    EXPECT_FALSE(std::filesystem::exists("/x.asc"));
}

// In NoDictionaryFile the literal is split after \x7F because E is a hexadecimal digit and would
// otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(Archives, HostileArchive,
    testing::Values(THostileArchive { "ParentStep", { { "../x.asc", kDutchSettings }, { "nl.zlx", "" } } },
        THostileArchive { "AbsoluteName", { { "/x.asc", kDutchSettings }, { "nl.zlx", "" } } },
        THostileArchive { "FolderPart", { { "sub/x.asc", kDutchSettings }, { "nl.zlx", "" } } },
        THostileArchive { "NoDictionaryFile",
            { { "x.so",
                  "\x7F"
                  "ELF" },
                { "nl.zlx", "" } } },
        THostileArchive {
            "OtherLanguage", { { "x.asc", "[General]\r\nLanguage=1031\r\n" }, { "nl.zlx", "" } } },
        THostileArchive { "NoSettings", { { "nl.zlx", "" } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DictionaryDownloadTest, ExistingFilesStayAndTheLanguageIsAlreadyInstalled)
{
    std::error_code ec;
    std::filesystem::create_directories(folder);
    WriteFileAtomic(folder / "nl.asc", "mine", ec);
    auto server = Serve(ZipOf({ { "nl.asc", kDutchSettings }, { "nl.zlx", lexicon } }, temp / "nl.zip"));
    QueueDictionaryDownload(kDutch);
    EXPECT_FALSE(DownloadQueuedDictionary(true));
    std::string bytes;
    ReadFileBytes(folder / "nl.asc", bytes, ec);
    EXPECT_EQ(bytes, "mine");
    // Only nl.asc was there before, yet nl.zlx must not appear either: one existing file stops the
    // whole installation.
    EXPECT_FALSE(std::filesystem::exists(folder / "nl.zlx"));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text,
        "The spellchecker for language Dutch (Netherlands) is already installed.");
}

TEST_F(DictionaryDownloadTest, TruncatedAndOversizedArchivesInstallNothing)
{
    const std::string good = ZipOf({ { "nl.asc", kDutchSettings }, { "nl.zlx", lexicon } }, temp / "nl.zip");
    // The first body is cut in half and so loses the zip directory, which sits at the end. The
    // second is a good archive followed by 49 MiB of filler (49 × 1,048,576 = 51,380,224 bytes),
    // so its size is what must stop it.
    for (const std::string& body :
        { good.substr(0, good.size() / 2), good + std::string(size_t(49) << 20, 'x') }) {
        // Both rounds queue Dutch, and a language is offered once, so the second round needs an
        // empty record.
        ResetDictionaryDownloads();
        auto server = Serve(body);
        QueueDictionaryDownload(kDutch);
        EXPECT_FALSE(DownloadQueuedDictionary(true));
        EXPECT_EQ(FolderFiles().count("nl.asc"), 0u);
        EXPECT_EQ(SpellcheckManager().FindSpellchecker(kDutch), nullptr);
    }
}

TEST(DictionaryServer, HttpsOrLoopbackHttpOnly)
{
    EXPECT_TRUE(IsAllowedDictionaryServer("https://www.velmoria.org"));
    EXPECT_TRUE(IsAllowedDictionaryServer("http://127.0.0.1:8080"));
    EXPECT_TRUE(IsAllowedDictionaryServer("http://localhost:80/"));
    EXPECT_FALSE(IsAllowedDictionaryServer("http://www.velmoria.org"));
    // The host must match as a whole: this one merely begins with the loopback address. The next
    // case does name the loopback host, but a user part in front of it is refused.
    EXPECT_FALSE(IsAllowedDictionaryServer("http://127.0.0.1.evil.example"));
    EXPECT_FALSE(IsAllowedDictionaryServer("http://user@127.0.0.1"));
    EXPECT_FALSE(IsAllowedDictionaryServer("ftp://127.0.0.1"));
    EXPECT_FALSE(IsAllowedDictionaryServer("file:///etc/passwd"));
}

TEST_F(DictionaryDownloadTest, ArchiveCodesAndCancelMovesTheNextIndexBack)
{
    // Several languages can share an archive, as 2057 and 3081 do, and a language without one
    // gives an empty code.
    EXPECT_EQ(DictionaryArchiveCode(1031), "de_new");
    EXPECT_EQ(DictionaryArchiveCode(2057), "en_uk");
    EXPECT_EQ(DictionaryArchiveCode(3081), "en_uk");
    EXPECT_EQ(DictionaryArchiveCode(1041), "");
    // A server that is not allowed fetches nothing; the language counts as offered.
    UseServer("http://www.velmoria.org");
    QueueDictionaryDownload(1031);
    EXPECT_FALSE(DownloadQueuedDictionary(true));
    EXPECT_EQ(NextDictionaryDownload(), 1u);
    QueueDictionaryDownload(1036);
    // The queue is 1031, 1036 and the next index is 1. Removing 1031 moves 1036 to position 0, so
    // the index must drop to 0 as well, or 1036 would be skipped.
    CancelDictionaryDownload(1031);
    EXPECT_EQ(NextDictionaryDownload(), 0u);
    EXPECT_EQ(DictionaryDownloadQueue(), (std::vector<int32_t> { 1036 }));
}

// With no server set the user is told so plainly, and nothing is fetched; the dictionaries of the
// system serve every language they are installed for: a Dutch Hunspell dictionary in the system's
// folder becomes a checker that checks Dutch words, beside the shipped languages; a dictionary
// without its affix file and a name that is no locale are passed over.
TEST_F(DictionaryDownloadTest, WithoutAServerTheSystemsDictionariesServeEveryLanguage)
{
    std::error_code ec;
    const std::filesystem::path system = temp.Path() / "hunspell";
    std::filesystem::create_directories(system);
    WriteFileAtomic(system / "nl_NL.aff", "SET UTF-8\n", ec);
    WriteFileAtomic(system / "nl_NL.dic", "3\nfiets\nhuis\nboom\n", ec);
    WriteFileAtomic(system / "pt_BR.dic", "1\ncasa\n", ec); // no affix file
    WriteFileAtomic(system / "notalocale.aff", "SET UTF-8\n", ec);
    WriteFileAtomic(system / "notalocale.dic", "1\nword\n", ec);
    // The spelling folder comes first and the system folder second. The settings file made for the
    // system's Dutch dictionary is expected in the former, as nl_NL.asc.
    auto manager
        = std::make_unique<TSpellcheckManager>(std::vector<std::filesystem::path> { folder, system });
    manager->ScanSpellcheckers();
    SetSpellcheckManager(std::move(manager));

    TSpellchecker* dutch = SpellcheckManager().FindSpellchecker(kDutch);
    ASSERT_NE(dutch, nullptr);
    EXPECT_EQ(dutch->CheckWord(u"fiets", false, nullptr, kDutch), srCorrect);
    EXPECT_EQ(dutch->CheckWord(u"fietz", false, nullptr, kDutch), srMisspelt);
    EXPECT_TRUE(std::filesystem::exists(folder / "nl_NL.asc"));
    EXPECT_FALSE(std::filesystem::exists(folder / "pt_BR.asc"));
    EXPECT_FALSE(std::filesystem::exists(folder / "notalocale.asc"));
    EXPECT_TRUE(std::filesystem::exists(folder / "en-US.asc")) << "the shipped checkers stay";

    // No server in the settings: asked for Portuguese, the user learns why nothing comes.
    WriteFileAtomic(temp.Path() / "settings.ini", "[General]\r\n", ec);
    SetSettingsStorage(std::make_unique<TIniFile>(temp.Path() / "settings.ini", false));
    EXPECT_EQ(DictionaryServer(), "");
    QueueDictionaryDownload(1046);
    // The answer is scripted before the call because false lets the download question appear,
    // unlike the true passed in the other tests.
    messages.script = { { mrYes, false } }; // yes to the download question
    EXPECT_FALSE(DownloadQueuedDictionary(false));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_NE(
        messages.shown.back().text.find("no server to download dictionaries from is set"), std::string::npos)
        << messages.shown.back().text;
    EXPECT_NE(messages.shown.back().text.find("/usr/share/hunspell"), std::string::npos);
}

} // namespace
} // namespace vel
