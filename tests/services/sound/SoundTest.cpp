// The sound engine: data-plugin packages and their size checks, WAVE images (hostile sizes too),
// sound schemes with typewriters, the sound settings in the settings file, and what the sound manager
// plays for an event through a recording audio sink; the Sounds dialog's choice, heard as it changes.
#include "services/folders/AppFolders.h"
#include "services/settings/IniFile.h"
#include "services/sound/DataPlugin.h"
#include "services/sound/SoundChoice.h"
#include "services/sound/SoundManager.h"
#include "services/sound/SoundScheme.h"
#include "services/sound/WaveData.h"
#include "support/EngineFixture.h"
#include "support/SoundFiles.h"

#include "platform/ByteOrder.h"

namespace vel {
namespace {

using test::Element;
using test::MakeScheme;
using test::MakeWave;

std::string Magic(uint32_t magic = kSoundSchemeMagic)
{
    std::string out;
    AppendLe32(out, magic);
    return out;
}

class SoundFilesTest : public test::EngineTest { };

// ---------------------------------------------------------------------------------------------------
// Packages

struct PackageCase {
    const char* name;
    std::string bytes;
    int elements; // -1: refused as no valid package
};

class PackageTest : public test::EngineTest, public ::testing::WithParamInterface<PackageCase> { };

TEST_P(PackageTest, OpensOrRefusesWithTheMessage)
{
    const fs::path file = temp / "p.vsn";
    test::WriteFile(file, GetParam().bytes);
    TDataPlugin plugin;
    const bool opened = plugin.Open(file, kSoundSchemeMagic);
    EXPECT_EQ(opened, GetParam().elements >= 0);
    if (opened) {
        EXPECT_EQ(int(plugin.Elements().Elements().size()), GetParam().elements);
        EXPECT_TRUE(messages.shown.empty());
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "File \"" + file.string() + "\" is not a valid data plugin.");
    }
}

std::string OverrunByOne()
{
    std::string e = Element("A", "xyz");
    e[0] = char(e[0] + 1); // the size points one byte past the end
    return Magic() + e;
}

std::string SizeShorterThanName()
{
    std::string e = Element("LONGNAME", "");
    e[0] = 3; // kind, name length and one byte of an eight-byte name
    return Magic() + e + Element("B", "b");
}

INSTANTIATE_TEST_SUITE_P(Packages, PackageTest,
    ::testing::Values(PackageCase { "MagicOnly", Magic(), 0 },
        PackageCase { "TwoElements", Magic() + Element("A", "1") + Element("B", "22"), 2 },
        PackageCase { "WrongMagic", Magic(0x12345678) + Element("A", "1"), -1 },
        PackageCase { "ShorterThanMagic", std::string("\x04\x4C", 2), -1 },
        PackageCase { "LastElementOverrunsByOne", OverrunByOne(), -1 },
        PackageCase { "ElementShorterThanItsName", SizeShorterThanName(), -1 },
        PackageCase { "TruncatedHeader", Magic() + std::string("\x10\x00", 2), -1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoundFilesTest, PackageFindsTheFirstOfTwoNamesExactlyAndReadsNestedData)
{
    const fs::path file = temp / "n.vsn";
    test::WriteFile(file,
        Magic() + Element("SOUND", Element("EVENT", "first") + Element("event", "lower"))
            + Element("SOUND", "2"));
    TDataPlugin plugin;
    ASSERT_TRUE(plugin.Open(file, kSoundSchemeMagic));
    const TDPElement* sound = plugin.Elements().Find("SOUND");
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound, &plugin.Elements().Elements()[0]);
    TDPElementList inner;
    ASSERT_TRUE(inner.Read(plugin, sound->dataStart, sound->dataEnd));
    EXPECT_EQ(inner.ReadText("EVENT"), "first");
    EXPECT_EQ(inner.ReadText("event"), "lower");
    EXPECT_EQ(inner.ReadText("Event"), "");
    EXPECT_EQ(plugin.Elements().Find("sound"), nullptr);
}

TEST_F(SoundFilesTest, MissingPackageSaysSoAndBareNamesAreLookedForInTheDataFolder)
{
    TDataPlugin plugin;
    EXPECT_FALSE(plugin.Open(temp / "none.vsn", kSoundSchemeMagic));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot open file \"" + (temp / "none.vsn").string() + "\".");
    EXPECT_EQ(ResolvePluginFileName("Standard.vsn"), GetDataFilePath("Standard.vsn"));
    test::WriteFile(temp / "here.vsn", Magic());
    EXPECT_EQ(ResolvePluginFileName(temp / "here.vsn"), temp / "here.vsn");
    EXPECT_EQ(ResolvePluginFileName("/nowhere/Standard.vsn"), GetDataFilePath("Standard.vsn"));
}

// ---------------------------------------------------------------------------------------------------
// WAVE images

struct WaveCase {
    const char* name;
    std::string image;
    uint64_t dataSize;
    bool playable;
};

class WaveTest : public ::testing::TestWithParam<WaveCase> { };

TEST_P(WaveTest, FindsTheSoundDataWithinTheImage)
{
    const TWaveInfo info = ParseWave(GetParam().image);
    EXPECT_EQ(info.dataSize, GetParam().dataSize);
    EXPECT_EQ(info.Playable(), GetParam().playable);
    if (info.dataSize > 0) {
        EXPECT_LE(info.dataOffset + info.dataSize, GetParam().image.size());
    }
}

std::string WithFmt(std::string fmt, std::string data = std::string(8, '\1'))
{
    return test::Chunk("RIFF", "WAVE" + test::Chunk("fmt ", fmt) + test::Chunk("data", data));
}

std::string PcmFmt(uint16_t align)
{
    std::string f = MakeWave(1).substr(20, 16);
    f[12] = char(align);
    f[13] = 0;
    return f;
}

std::string HugeFmt()
{
    std::string w = MakeWave(4);
    w[16] = w[17] = w[18] = w[19] = '\xFF'; // "fmt " claims 4 GB
    return w;
}

std::string DataBeyondEnd()
{
    std::string w = MakeWave(4); // 8 bytes of data at the end
    AppendLe32(w, 0);
    w.resize(w.size() - 4);
    const size_t at = w.size() - 8 - 4;
    w[at] = '\x00';
    w[at + 1] = '\x10'; // claims 4096 bytes
    return w;
}

INSTANTIATE_TEST_SUITE_P(Waves, WaveTest,
    ::testing::Values(WaveCase { "Pcm16", MakeWave(10), 20, true },
        WaveCase { "Pcm8Stereo", MakeWave(10, 2, 8000, 8), 20, true },
        WaveCase { "Pcm24", MakeWave(10, 2, 44100, 24), 60, true },
        WaveCase { "Float32", MakeWave(10, 1, 8000, 32, 3), 40, true },
        WaveCase { "NoDataChunk",
            test::Chunk("RIFF", "WAVE" + test::Chunk("fmt ", MakeWave(1).substr(20, 16))), 0, false },
        WaveCase { "NotRiff", "RIFX" + MakeWave(4).substr(4), 0, false },
        WaveCase { "ShorterThanHeader", "RIFF\x04", 0, false },
        WaveCase { "BlockAlignZero", WithFmt(PcmFmt(0)), 8, false },
        WaveCase { "BlockAlignNotTheFrame", WithFmt(PcmFmt(3)), 6, false },
        WaveCase { "FmtLargerThanTheFile", HugeFmt(), 0, false },
        WaveCase { "FmtTooShort", WithFmt("abcd"), 8, false },
        WaveCase { "DataClaimsMoreThanThere", DataBeyondEnd(), 8, true },
        WaveCase { "Compressed", WithFmt([] {
                      std::string f = PcmFmt(2);
                      f[0] = 2; // ADPCM
                      return f;
                  }()),
            8, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WaveData, VolumeStepsAndFrameAlignedStarts)
{
    const std::pair<int, int> volumes[] = { { 10, 0 }, { 9, -91 }, { 8, -193 }, { 7, -309 }, { 6, -443 },
        { 5, -602 }, { 4, -795 }, { 3, -1045 }, { 2, -1397 }, { 1, -2000 } };
    for (const auto& [step, centibels] : volumes)
        EXPECT_EQ(VolumeCentibels(step), centibels) << step;
    EXPECT_DOUBLE_EQ(VolumeFactor(10), 1.0);
    EXPECT_EQ(AlignedStartOffset(7, 100, 4), 4u);
    EXPECT_EQ(AlignedStartOffset(500, 100, 4), 96u);
    EXPECT_EQ(AlignedStartOffset(-3, 100, 4), 0u);
    EXPECT_EQ(SilenceByte(8), 128);
    EXPECT_EQ(SilenceByte(16), 0);
}

TEST(WaveData, InflationStopsAtItsLimitAndAtDamage)
{
    const std::string zeros(1000, '\0');
    const std::string packed = test::Deflate(zeros);
    std::string out;
    EXPECT_TRUE(InflateZlib(packed, 1000, out));
    EXPECT_EQ(out, zeros);
    EXPECT_FALSE(InflateZlib(packed, 999, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(InflateZlib(packed.substr(0, packed.size() / 2), 1000, out));
    EXPECT_FALSE(InflateZlib("not zlib", 1000, out));
}

// ---------------------------------------------------------------------------------------------------
// Settings

TEST_F(SoundFilesTest, SoundSettingsKeepTheirKeysAndSkipDefaults)
{
    TSoundSettings s;
    s.schemeFile = temp / "My.vsn";
    s.volume = 5;
    s.typewriter = 2;
    s.disabled = { 2000, 12000 };
    s.SetOverride(1000, temp / "warn.wav");
    TIniFile out(temp / "s.ini", true);
    s.Save(out);
    const std::string bytes = out.FileBytes();
    for (const char* line : { "[Sounds\\General Settings]", "Volume=5", "TW=2", "[Sounds\\Disabled Events]",
             "0=2000", "1=12000", "[Sounds\\Overrides]", "0=1000" })
        EXPECT_NE(bytes.find(line), std::string::npos) << line;
    auto in = TIniFile::FromBytes(bytes);
    TSoundSettings back;
    back.Load(*in);
    EXPECT_EQ(back, s);

    TSoundSettings defaults;
    TIniFile plain(temp / "d.ini", true);
    defaults.typewriter = 1;
    defaults.Save(plain);
    EXPECT_EQ(plain.FileBytes().find("Volume"), std::string::npos);
    EXPECT_EQ(plain.FileBytes().find("TW"), std::string::npos);
}

TEST_F(SoundFilesTest, SoundSettingsReadingStopsAtAGapAndDropsEmptyFiles)
{
    auto in = TIniFile::FromBytes("[Sounds\\General Settings]\r\nVolume=40\r\n[Sounds\\Disabled Events]\r\n"
                                  "0=2000\r\n1=2020\r\n3=2040\r\n[Sounds\\Overrides]\r\n0=1000\r\nWav0=\r\n"
                                  "1=1001\r\nWav1=/x/err.wav\r\n");
    TSoundSettings s;
    s.Load(*in);
    EXPECT_EQ(s.volume, 10);
    EXPECT_EQ(s.disabled, (std::vector<int> { 2000, 2020 }));
    ASSERT_EQ(s.overrides.size(), 1u);
    EXPECT_EQ(s.overrides[0].first, 1001);
}

// ---------------------------------------------------------------------------------------------------
// The manager

class SoundManagerTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        manager = std::make_unique<TSoundManager>(std::make_unique<test::TFakeAudioSink>(log));
        ProgramEvents().AddListener(manager.get());
    }
    void TearDown() override
    {
        ProgramEvents().RemoveListener(manager.get());
        manager.reset();
        EngineTest::TearDown();
    }
    // A scheme whose sample i is a tone of 100 + i frames, so a play's data size names its sample.
    void UseScheme(const std::vector<std::string>& names)
    {
        std::vector<std::pair<std::string, std::string>> sounds;
        for (size_t i = 0; i < names.size(); ++i)
            sounds.emplace_back(names[i], MakeWave(uint32_t(100 + i)));
        const fs::path file = temp / "Scheme.vsn";
        test::WriteFile(file, MakeScheme(sounds));
        manager->Settings().schemeFile = file;
        manager->Reload();
    }
    // The sample index of the last sound played, -1 for none.
    int LastSample() const { return log->plays.empty() ? -1 : int(log->plays.back().dataSize / 2) - 100; }
    int Typed(uint32_t ch, int eventId = kKeystrokeEventId)
    {
        log->Finish();
        const size_t before = log->plays.size();
        manager->SetLastCharacter(ch);
        PlayEventSound(eventId);
        return log->plays.size() > before ? LastSample() : -1;
    }

    std::shared_ptr<test::TSinkLog> log = std::make_shared<test::TSinkLog>();
    std::unique_ptr<TSoundManager> manager;
};

std::vector<std::string> TypewriterSet(int set, int keys, bool space)
{
    std::vector<std::string> names;
    for (int k = 1; k <= keys; ++k)
        names.push_back(TypewriterKeyName(set, k));
    if (space)
        names.push_back(TypewriterSampleName(set, "SPACE"));
    names.push_back(TypewriterSampleName(set, "RET"));
    names.push_back(TypewriterSampleName(set, "BELL"));
    return names;
}

TEST_F(SoundManagerTest, TypewriterKeysFollowTheTypedCharacter)
{
    std::vector<std::string> names = TypewriterSet(1, 7, true); // samples 0-6 keys, 7 space, 8 Enter, 9 bell
    const std::vector<std::string> second = TypewriterSet(2, 3, false); // 10-12 keys, 13 Enter, 14 bell
    names.insert(names.end(), second.begin(), second.end());
    UseScheme(names);
    ASSERT_EQ(manager->Scheme()->TypewriterCount(), 2);
    EXPECT_EQ(manager->Scheme()->KeyCount(1), 7);
    EXPECT_EQ(Typed('A'), 2); // 65 mod 7 = 2: the third key
    EXPECT_EQ(Typed('A', 12100), 2); // the letter's own event takes the typewriter too
    EXPECT_EQ(Typed(' ', 12300), 7);
    EXPECT_EQ(Typed('x', peTypeBreak), 8);
    EXPECT_EQ(Typed('x', kMarginBellEventId), 9);
    manager->Settings().typewriter = 3; // more than the scheme has: its last set
    EXPECT_EQ(Typed('A'), 10 + 65 % 3);
    EXPECT_EQ(Typed(' '), 10 + 32 % 3); // the second set has no space sample: a key
    manager->Settings().typewriter = 0;
    EXPECT_EQ(Typed('B'), 66 % 7);
}

TEST_F(SoundManagerTest, SchemeSamplesCustomFilesAndDisabledEvents)
{
    UseScheme({ "NEWDOC", "SAVEDOC", "NEWDOC", "TYPE_DEFAULTKEY", "NO_SUCH_EVENT" });
    EXPECT_EQ(Typed(0, 2000), 2); // the later of two samples
    EXPECT_EQ(Typed(0, 12105), 3); // a key without its own sample sounds like any key
    EXPECT_EQ(Typed(0, 2300), -1);

    test::WriteFile(temp / "key.wav", MakeWave(500));
    test::WriteFile(temp / "click.wav", MakeWave(600));
    manager->Settings().SetOverride(kKeystrokeEventId, temp / "key.wav");
    manager->Settings().SetOverride(kMouseClickEventId, temp / "click.wav");
    for (const int id : { 12000, 12100, 12450 })
        EXPECT_EQ(Typed('q', id), 400) << id;
    EXPECT_EQ(Typed(0, 13100), 500);
    manager->Settings().SetOverride(2000, temp / "gone.wav");
    EXPECT_EQ(Typed(0, 2000), -1);

    manager->Settings().SetDisabled(12000, true);
    EXPECT_FALSE(manager->IsTypingSoundEnabled());
    EXPECT_EQ(Typed('q'), -1);
    EXPECT_EQ(Typed('q', 12100), 400); // only the listed event is off
    {
        TSoundsSuspended quiet;
        EXPECT_EQ(Typed(0, 13000), -1);
    }
    EXPECT_TRUE(manager->HasSound(2040, true));
    EXPECT_FALSE(manager->HasSound(2040, false));
    EXPECT_TRUE(manager->HasSound(2060, false));
    EXPECT_FALSE(manager->HasSound(12000, false));
}

// The Sounds dialog's choice: each change is heard through the manager at once, switched-off events
// still preview, and Restore brings back the settings and the scheme of before.
TEST_F(SoundManagerTest, AChoiceIsHeardAsItChangesAndRestoreBringsBackWhatWasInUse)
{
    UseScheme({ "NEWDOC", "SAVEDOC" });
    manager->Settings().SetDisabled(2040, true);
    const TSoundSettings before = manager->Settings();
    test::WriteFile(temp / "custom.wav", MakeWave(700));

    TSoundChoice choice(*manager);
    EXPECT_EQ(choice.RowState(2000), 1);
    EXPECT_EQ(choice.RowState(2040), 0); // switched off, nothing to play
    EXPECT_EQ(choice.RowState(2300), -1);
    EXPECT_EQ(choice.TypewriterCount(), 1);
    choice.SetEnabled(2000, false);
    EXPECT_EQ(choice.RowState(2000), 2);
    EXPECT_EQ(choice.Preview(2000), TSoundPreview::Played);
    EXPECT_EQ(LastSample(), 0);
    EXPECT_TRUE(manager->Settings().IsDisabled(2000)); // previewing switched it on only for the play

    choice.SetOverride(2060, temp / "custom.wav");
    EXPECT_EQ(choice.RowState(2060), 3);
    EXPECT_EQ(choice.Preview(2060), TSoundPreview::Played);
    EXPECT_EQ(LastSample(), 600);
    choice.SetOverride(2060, temp / "gone.wav");
    EXPECT_EQ(choice.Preview(2060), TSoundPreview::FileMissing);
    EXPECT_EQ(choice.Preview(2300), TSoundPreview::Failed);

    // The volume is heard once the bar has been still for over 200 ms: the selected event when it
    // can sound, else the first of the list the scheme has.
    choice.SetVolume(3, 1000);
    const size_t plays = log->plays.size();
    EXPECT_FALSE(choice.PreviewVolumeIfDue(1200, 2300, { 2300, 2040, 2000 }));
    EXPECT_TRUE(choice.PreviewVolumeIfDue(1201, 2300, { 2300, 2040, 2000 }));
    ASSERT_EQ(log->plays.size(), plays + 1);
    EXPECT_EQ(log->plays.back().volume, 3);
    EXPECT_EQ(LastSample(), 0);
    EXPECT_FALSE(choice.PreviewVolumeIfDue(5000, 2300, { 2000 })); // once per move

    choice.SetScheme({});
    EXPECT_EQ(choice.RowState(2000), 0); // switched off, and no scheme sound any more
    EXPECT_FALSE(choice.CanPlay(2000));
    choice.Restore();
    EXPECT_EQ(manager->Settings(), before);
    ASSERT_NE(manager->Scheme(), nullptr);
    EXPECT_TRUE(manager->Scheme()->HasEvent(2000));
    EXPECT_EQ(Typed(0, 2000), 0);
}

TEST_F(SoundManagerTest, SixOrdinarySoundsAtOnceButPriorityEventsAlwaysAndHeldKeysOnce)
{
    UseScheme({ "NEWDOC", "NOTIF", "DELETE" });
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(manager->PlayEvent(2000));
    EXPECT_FALSE(manager->PlayEvent(2000));
    EXPECT_TRUE(manager->PlayEvent(900));
    EXPECT_EQ(manager->ActiveStreams(), 7u);
    log->Finish();
    EXPECT_EQ(manager->ActiveStreams(), 0u);

    // Holding Delete: the repeats do not start the sound again while it plays.
    ProgramEvents().SetKeyDownCount(1);
    PlayEventSound(peDelete);
    ProgramEvents().SetKeyDownCount(5);
    PlayEventSound(peDelete);
    PlayEventSound(peDelete);
    EXPECT_EQ(log->plays.size(), 8u);
    log->Finish();
    PlayEventSound(peDelete);
    EXPECT_EQ(log->plays.size(), 9u);
    ProgramEvents().SetKeyDownCount(0);
}

TEST_F(SoundManagerTest, MessageSoundsComeFromTheDesktopElseTheBeep)
{
    UseScheme({});
    for (const int id : { 1000, 1001, 1002, 1003, 900 })
        PlayEventSound(id);
    // A question without a sound of its own asks for the warning's.
    EXPECT_EQ(log->systemSounds, (std::vector<int> { 0x30, 0x10, 0x40, 0x20, 0x30, 0x40 }));
    EXPECT_EQ(log->beeps, 5);
    log->hasSystemSounds = true;
    PlayEventSound(1001);
    EXPECT_EQ(log->beeps, 5);
    PlayEventSound(2000); // other events stay silent
    EXPECT_EQ(log->beeps, 5);
}

// Without a scheme the events the desktop's sound theme has a sound for take it; the others (the
// keys) stay silent, and a chosen scheme takes over.
TEST_F(SoundManagerTest, WithoutASchemeTheDesktopsSoundThemeIsTheDefault)
{
    const std::pair<int, const char*> matched[] = { { kMarginBellEventId, "bell" }, { 200, "service-login" },
        { 220, "service-logout" }, { kNotificationEventId, "message" }, { 15000, "complete" },
        { kLockWarningEventId, "dialog-warning" }, { 2400, "trash-empty" } };
    for (const auto& [id, name] : matched)
        log->themeSounds.emplace_back(name);
    manager->Reload();
    ASSERT_TRUE(manager->Settings().schemeFile.empty());
    for (const auto& [id, name] : matched) {
        SCOPED_TRACE(id);
        log->Finish();
        log->themeSoundsAsked.clear();
        EXPECT_TRUE(manager->HasSound(id, false));
        EXPECT_TRUE(manager->PlayEvent(id));
        EXPECT_EQ(log->themeSoundsAsked, std::vector<std::string> { name });
    }
    log->themeSoundsAsked.clear();
    for (const int id : { kKeystrokeEventId, 2000, 2060 }) {
        EXPECT_FALSE(manager->HasSound(id, false)) << id;
        EXPECT_FALSE(manager->PlayEvent(id)) << id;
    }
    EXPECT_TRUE(log->themeSoundsAsked.empty());
    // A theme without the sound: silent, as before.
    log->themeSounds.clear();
    EXPECT_FALSE(manager->HasSound(kMarginBellEventId, false));
    // A scheme chosen: its sounds only.
    UseScheme({ "BELL" });
    log->themeSounds = { "bell" };
    log->themeSoundsAsked.clear();
    manager->PlayEvent(kMarginBellEventId);
    EXPECT_TRUE(log->themeSoundsAsked.empty());
}

TEST_F(SoundManagerTest, ASoundThatMustBeHeardOutIsNotCutOffByTheNext)
{
    UseScheme({ "NEWDOC" });
    log->hasSystemSounds = true;
    PlayEventSound(1000);
    PlayEventSound(1001); // desktop sounds play alone: the second stops the first
    EXPECT_EQ(log->systemSoundsCutOff, 1);
    PlayEventSoundUncut(1002); // it may stop the one playing itself
    EXPECT_EQ(log->systemSoundsCutOff, 2);
    PlayEventSound(1003);
    PlayEventSound(900);
    EXPECT_EQ(log->systemSoundsCutOff, 2);
    EXPECT_EQ(log->beeps, 0); // held back, not replaced by the beep
    EXPECT_TRUE(ProgramEvents().ProtectCurrentSound());
    // Once it has ended, the next sound plays and the protection is over.
    log->Finish();
    PlayEventSound(1000);
    EXPECT_FALSE(ProgramEvents().ProtectCurrentSound());
    EXPECT_EQ(log->systemSounds.size(), 6u);

    // Scheme sounds play side by side: the next one starts and ends the protection.
    PlayEventSoundUncut(2000);
    EXPECT_TRUE(ProgramEvents().ProtectCurrentSound());
    PlayEventSound(2000);
    EXPECT_EQ(manager->ActiveStreams(), 2u);
    EXPECT_FALSE(ProgramEvents().ProtectCurrentSound());
}

TEST_F(SoundManagerTest, WithoutADeviceNothingPlaysAndNothingComplains)
{
    UseScheme({ "NEWDOC" });
    log->deviceMissing = true;
    EXPECT_FALSE(manager->PlayEvent(2000));
    EXPECT_EQ(manager->ActiveStreams(), 0u);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SoundManagerTest, ABrokenSchemeIsReportedAndForgotten)
{
    const fs::path file = temp / "Broken.vsn";
    test::WriteFile(file, Magic() + Element("SOUND", "\x40\x00\x00\x00"));
    manager->Settings().schemeFile = file;
    manager->Reload();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "File \"" + file.string() + "\" is not a valid data plugin.");
    EXPECT_TRUE(manager->Settings().schemeFile.empty());
    EXPECT_TRUE(manager->Loaded());
    EXPECT_EQ(manager->Scheme()->Samples().size(), 0u);

    // A sample whose WAVE does not inflate plays nothing.
    test::WriteFile(
        file, Magic() + Element("SOUND", Element("EVENT", "NEWDOC") + Element("WAVE", "garbage")));
    manager->Settings().schemeFile = file;
    manager->Reload();
    EXPECT_FALSE(manager->PlayEvent(2000));
}

} // namespace
} // namespace vel
