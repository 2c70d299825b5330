// The Sounds dialog from the program's Options menu command, and the typing sounds of a document
// window: a test-made scheme with a typewriter, a recording audio sink in place of the sound device.
#include "ui/services/sound/SoundSettingsForm.h"
#include "TestPaths.h"
#include "app/DocWindowFixture.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/spelling/DocSpellcheck.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/SoundManagerShell.h"
#include "support/FakeClock.h"
#include "support/SoundFiles.h"
#include "support/WaitUntil.h"
#include "ui/services/sound/MediaModule.h"
#include "ui/services/sound/QtAudioSink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>

namespace vel {
namespace {

class SoundSettingsFormTest : public test::DocWindowTest {
protected:
    void SetUp() override
    {
        DocWindowTest::SetUp();
        sound = std::make_unique<TShellSoundManager>(std::make_unique<test::TFakeAudioSink>(log));
        ProgramEvents().AddListener(sound.get());
        // Scheme sample i is a tone of 100 + i frames: a play's size names its sample.
        std::vector<std::pair<std::string, std::string>> sounds;
        for (const char* name : { "TW_1_KEY_01", "TW_1_KEY_02", "TW_1_SPACE", "TW_2_KEY_01", "NEWDOC",
                 "SAVEDOC", "TYPE_DEFAULTKEY" })
            sounds.emplace_back(name, test::MakeWave(uint32_t(100 + sounds.size())));
        scheme = temp / "Typewriters.vsn";
        test::WriteFile(scheme, test::MakeScheme(sounds));
        test::WriteFile(temp / "custom.wav", test::MakeWave(900));
    }
    void TearDown() override
    {
        ProgramEvents().RemoveListener(sound.get());
        sound.reset();
        DocWindowTest::TearDown();
    }
    TSoundManager& Manager() { return sound->Manager(); }
    int LastSample() const { return log->plays.empty() ? -1 : int(log->plays.back().dataSize / 2) - 100; }
    static int RowOf(TSoundSettingsForm2& form, int eventId)
    {
        for (int i = 0; i < form.EventList()->count(); ++i)
            if (form.EventList()->item(i)->data(Qt::UserRole).toInt() == eventId)
                return i;
        return -1;
    }
    template <typename TForm> static void OnModal(std::function<void(TForm&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* form = dynamic_cast<TForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr) << typeid(TForm).name();
            action(*form);
            if (form->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                form->DlgButtons().Button(dbkCancel)->click();
            }
        });
    }

    std::shared_ptr<test::TSinkLog> log = std::make_shared<test::TSinkLog>();
    std::unique_ptr<TShellSoundManager> sound;
    fs::path scheme;
};

TEST_F(SoundSettingsFormTest, ChangesAreHeardAtOnceAndOkKeepsThem)
{
    OpenText("Typing.rtf", "{\\rtf1\\ansi Text\\par}");
    OnModal<TSoundSettingsForm2>([&](TSoundSettingsForm2& form) {
        EXPECT_EQ(form.windowTitle(), "Sounds");
        EXPECT_EQ(form.EventList()->item(0)->text(), "Keystroke");
        EXPECT_EQ(form.SchemeEdit()->text(), "(None)");
        EXPECT_FALSE(form.RemoveButton()->isEnabled());
        EXPECT_FALSE(form.TypewriterBox()->isEnabled());
        EXPECT_FALSE(form.PlayButton()->isEnabled());
        form.chooseScheme = [&] { return QString::fromStdString(scheme.string()); };
        for (QPushButton* b : form.findChildren<QPushButton*>())
            if (b->text() == "&Browse...")
                b->click();
        EXPECT_EQ(form.SchemeEdit()->text(), "Typewriters.vsn");
        EXPECT_TRUE(form.RemoveButton()->isEnabled());
        ASSERT_EQ(form.TypewriterBox()->count(), 2);
        EXPECT_TRUE(form.TypewriterBox()->isEnabled());
        EXPECT_TRUE(form.PlayButton()->isEnabled());
        // The second typewriter is chosen and previewed at once.
        form.TypewriterBox()->setCurrentIndex(1);
        Q_EMIT form.TypewriterBox()->activated(1);
        EXPECT_EQ(LastSample(), 3);
        // Saving is switched off; Play still previews it.
        form.EventList()->setCurrentRow(RowOf(form, 2060));
        form.EnabledCheck()->setChecked(false);
        EXPECT_TRUE(Manager().Settings().IsDisabled(2060));
        form.PlayButton()->click();
        EXPECT_EQ(LastSample(), 5);
        EXPECT_TRUE(Manager().Settings().IsDisabled(2060));
        form.DlgButtons().Button(dbkOK)->click();
    });
    RunCommand(cmSoundSettings);
    Settle();
    EXPECT_EQ(Manager().Settings().typewriter, 2);
    EXPECT_TRUE(messages.shown.empty());

    // Typing in the document sounds the chosen typewriter; a space too (it has no space sample).
    const size_t before = log->plays.size();
    Type("a ");
    Settle();
    ASSERT_EQ(log->plays.size(), before + 2);
    EXPECT_EQ(LastSample(), 3);
    EXPECT_EQ(Text(0), "A Text"); // AutoCorrect capitalises the sentence start
}

TEST_F(SoundSettingsFormTest, CancelRestoresSchemeVolumeCustomSoundsAndWhatIsHeard)
{
    Manager().Settings().schemeFile = scheme;
    Manager().Settings().typewriter = 1;
    Manager().Reload();
    OpenText("Cancel.rtf", "{\\rtf1\\ansi Text\\par}");
    OnModal<TSoundSettingsForm2>([&](TSoundSettingsForm2& form) {
        EXPECT_EQ(form.EventList()->item(0)->data(Qt::UserRole).toInt(), kKeystrokeEventId);
        form.chooseWave = [&] { return QString::fromStdString((temp / "custom.wav").string()); };
        form.CustomBrowseButton()->click();
        EXPECT_EQ(form.CustomEdit()->text().toStdString(), (temp / "custom.wav").string());
        EXPECT_TRUE(form.CustomClearButton()->isEnabled());
        test::TFakeClock clock;
        form.VolumeBar()->setValue(3);
        EXPECT_EQ(form.VolumeLabel()->text(), "Sound volume: 30%");
        // The volume preview waits until the bar has been still for over 200 ms of the program's
        // clock.
        const size_t before = log->plays.size();
        clock.Advance(200);
        form.TimerStep();
        EXPECT_EQ(log->plays.size(), before);
        clock.Advance(1);
        form.TimerStep();
        ASSERT_EQ(log->plays.size(), before + 1);
        EXPECT_EQ(log->plays.back().volume, 3);
        EXPECT_EQ(LastSample(), 800); // the custom sound
        form.RemoveButton()->click();
        EXPECT_EQ(form.SchemeEdit()->text(), "(None)");
        form.DisableAllButton()->click();
        EXPECT_TRUE(Manager().Settings().IsDisabled(2000));
        form.DlgButtons().Button(dbkCancel)->click();
    });
    RunCommand(cmSoundSettings);
    Settle();
    const TSoundSettings& s = Manager().Settings();
    EXPECT_EQ(s.schemeFile, scheme);
    EXPECT_EQ(s.volume, 8);
    EXPECT_TRUE(s.overrides.empty());
    EXPECT_TRUE(s.disabled.empty());
    // The old sounds: the first typewriter's key for a typed "b" (98 mod 2 = 0).
    Type("b");
    Settle();
    EXPECT_EQ(LastSample(), 0);
    EXPECT_EQ(log->plays.back().volume, 8);
}

TEST_F(SoundSettingsFormTest, TheProgramsOwnSinkPlaysQuietlyWithOrWithoutADevice)
{
    // The sound manager the shell makes for the running program, with the real audio output.
    std::unique_ptr<ISoundManager> real = shell->CreateSoundManager();
    EXPECT_EQ(real->ClassName(), "TSoundManager");
    auto* shellManager = dynamic_cast<TShellSoundManager*>(real.get());
    ASSERT_NE(shellManager, nullptr);
    TSoundManager& m = shellManager->Manager();
    m.Settings().schemeFile = scheme;
    m.Reload();
    m.PlayEvent(2000);
    m.PlayWave(temp / "custom.wav", nullptr, 2060);
    m.PlayEvent(1000);
    EXPECT_TRUE(messages.shown.empty());
    // Without a sound theme the desktop has no sound for a message kind.
    EXPECT_TRUE(FindThemeSound({ temp.Path() }, "freedesktop", "dialog-warning").empty());
    fs::create_directories(temp / "sounds/freedesktop/stereo");
    test::WriteFile(temp / "sounds/freedesktop/stereo/dialog-warning.oga", "x");
    test::WriteFile(temp / "sounds/freedesktop/stereo/dialog-warning.wav", test::MakeWave(10));
    EXPECT_EQ(FindThemeSound({ temp / "none", temp.Path() }, "freedesktop", "dialog-warning"),
        temp / "sounds/freedesktop/stereo/dialog-warning.wav");
}

// The desktop's sound theme keeps its sounds as Ogg files: tone.oga is 0.3 s of a 660 Hz tone
// (22050 Hz mono Vorbis, made with oggenc -q -1 from a WAVE file).
TEST_F(SoundSettingsFormTest, TheThemesOggSoundsAreFoundAndDecoded)
{
    const fs::path fixture = fs::path(VEL_SOURCE_DIR) / "tests/services/sound/data/tone.oga";
    const fs::path home = temp / "home-share", system = temp / "usr-share";
    fs::create_directories(home / "sounds/freedesktop/stereo");
    fs::create_directories(system / "sounds/freedesktop/stereo");
    fs::copy_file(fixture, system / "sounds/freedesktop/stereo/dialog-information.oga");
    test::WriteFile(home / "sounds/freedesktop/stereo/dialog-error.oga", "OggS broken");
    EXPECT_EQ(FindThemeSound({ home, system }, "freedesktop", "dialog-information"),
        system / "sounds/freedesktop/stereo/dialog-information.oga");
    EXPECT_TRUE(FindThemeSound({ home, system }, "freedesktop", "dialog-question").empty());

    // Decoded by the player the sink uses (the program's sound module), whether or not a device is
    // there to hear it.
    std::string error;
    const std::unique_ptr<IMediaModule> media = LoadMediaModule(MediaModulePath(), error);
    ASSERT_NE(media, nullptr) << error;
    // The module answers 0 while its player still reads the file, then the length or -1.
    const auto decoded = [&] {
        test::WaitUntil([&] { return media->FileLength() != 0; });
        return media->FileLength();
    };
    EXPECT_NE(media->PlayFile(system / "sounds/freedesktop/stereo/dialog-information.oga", true),
        TThemeSound::None);
    const int64_t ms = decoded();
    EXPECT_GE(ms, 250);
    EXPECT_LE(ms, 350);
    media->PlayFile(home / "sounds/freedesktop/stereo/dialog-error.oga", true);
    EXPECT_EQ(decoded(), -1);
    // A missing module, or a library that is not one, is refused with its reason.
    EXPECT_EQ(LoadMediaModule(temp / "velmedia.so", error), nullptr);
    EXPECT_NE(error.find("velmedia.so"), std::string::npos) << error;
    test::WriteFile(temp / "bad.so", "not a library");
    EXPECT_EQ(LoadMediaModule(temp / "bad.so", error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(LoadMediaModule("velmedia.so", error), nullptr);
    EXPECT_TRUE(messages.shown.empty());
}

// Out of the box (no scheme chosen) the program's sounds come from the desktop's sound theme where it
// has a matching one: typing into the margin bell zone rings the theme's bell.
TEST_F(SoundSettingsFormTest, WithoutASchemeTypingIntoTheBellZoneRingsTheDesktopsBell)
{
    for (const int id :
        { kMarginBellEventId, 200, 220, kNotificationEventId, 15000, kLockWarningEventId, 2400 }) {
        const std::string_view name = DesktopThemeSoundName(id);
        ASSERT_FALSE(name.empty()) << id;
        EXPECT_FALSE(FindThemeSound(XdgDataFolders(), "freedesktop", name).empty())
            << name << ": not in the installed theme (package sound-theme-freedesktop)";
        log->themeSounds.emplace_back(name);
    }
    Manager().Settings() = TSoundSettings {};
    Manager().Reload();
    OpenText("Bell.rtf", "{\\rtf1\\ansi\\paperw12240\\margl1800\\margr1800 {\\pard\\ri7200\\ql WWWWW\\par}}");
    Click(0, 5);
    log->themeSoundsAsked.clear();
    Type("i");
    EXPECT_EQ(log->themeSoundsAsked, std::vector<std::string> { "bell" });
    EXPECT_TRUE(log->plays.empty()) << "no scheme: the keys stay silent";
}

// The warning and typewriter sounds of the document window. Each sound is a tone of its own length:
// a key 100 frames, Enter 500, AutoCorrect 600 and Caps Lock 700 (the scheme's), the lock warning
// 200, overtyping 300 and the margin bell 400 (custom files).
class TypingSoundsTest : public SoundSettingsFormTest {
protected:
    void SetUp() override
    {
        SoundSettingsFormTest::SetUp();
        const fs::path keys = temp / "Keys.vsn";
        test::WriteFile(keys,
            test::MakeScheme(
                { { "TYPE_DEFAULTKEY", test::MakeWave(100) }, { "TYPE_BREAK", test::MakeWave(500) },
                    { "AUTOCORRECT", test::MakeWave(600) }, { "TYPE_CAPSLOCK", test::MakeWave(700) } }));
        TSoundSettings& s = Manager().Settings();
        s.schemeFile = keys;
        for (const auto& [id, frames] : { std::pair { kLockWarningEventId, 200 },
                 std::pair { kOvertypeEventId, 300 }, std::pair { kMarginBellEventId, 400 } }) {
            const fs::path file = temp / (std::to_string(id) + ".wav");
            test::WriteFile(file, test::MakeWave(uint32_t(frames)));
            s.SetOverride(id, file);
        }
        Manager().Reload();
    }
    // The sounds heard since the last call, by their length.
    std::vector<int> Heard()
    {
        std::vector<int> heard;
        for (size_t i = seen_; i < log->plays.size(); ++i)
            heard.push_back(int(log->plays[i].dataSize / 2));
        seen_ = log->plays.size();
        log->Finish();
        return heard;
    }
    using V = std::vector<int>;

private:
    size_t seen_ = 0;
};

TEST_F(TypingSoundsTest, ALockKeyWarnsAtTheNextCharacterOnly)
{
    OpenText("Locks.rtf", "{\\rtf1\\ansi Text\\par}");
    Heard();
    Key(Qt::Key_CapsLock);
    EXPECT_EQ(Heard(), V { 700 }); // the lock key's own sound
    Type("a");
    EXPECT_EQ(Heard(), (V { 200, 100 }));
    Type("b");
    EXPECT_EQ(Heard(), V { 100 });
    // Num Lock warns at a digit; any other character ends the warning unheard.
    Key(Qt::Key_NumLock);
    Type("5");
    EXPECT_EQ(Heard(), (V { 200, 100 }));
    Key(Qt::Key_NumLock);
    Type("x5");
    EXPECT_EQ(Heard(), (V { 100, 100 }));

    // Without typing sounds the warning still sounds, and the next sound may not cut it off: a
    // message box's desktop sound that would play alone stays silent while another plays.
    Manager().Settings().SetDisabled(kKeystrokeEventId, true);
    Key(Qt::Key_CapsLock);
    Type("c");
    EXPECT_EQ(Heard(), V { 200 });
    EXPECT_TRUE(ProgramEvents().ProtectCurrentSound());
    log->hasSystemSounds = log->systemSoundPlaying = true;
    PlayEventSound(1000);
    EXPECT_EQ(log->systemSoundsCutOff, 0);
    EXPECT_EQ(log->beeps, 0);
    log->Finish();
    PlayEventSound(1000);
    EXPECT_FALSE(ProgramEvents().ProtectCurrentSound());
    EXPECT_EQ(Text(0), "ab5x5cText");
}

TEST_F(TypingSoundsTest, AnAutoCorrectChangeIsHeardOut)
{
    OpenText("Auto.rtf", "{\\rtf1\\ansi Text\\par}");
    Heard();
    Type("a ");
    EXPECT_EQ(Text(0), "A Text"); // the sentence start capitalised
    EXPECT_EQ(Heard(), (V { 100, 100, 600 }));
    EXPECT_TRUE(ProgramEvents().ProtectCurrentSound());
    Type("b ");
    EXPECT_EQ(Heard(), (V { 100, 100 })); // nothing to correct
    EXPECT_FALSE(ProgramEvents().ProtectCurrentSound());
}

TEST_F(TypingSoundsTest, OvertypingSoundsWhenTheCharacterReplacesOne)
{
    OpenText("Overtype.rtf", "{\\rtf1\\ansi Text\\par}");
    Click(0, 0);
    Key(Qt::Key_Insert);
    ASSERT_TRUE(DocCaretState(*doc).Overtype);
    Heard();
    Type("Ne");
    EXPECT_EQ(Heard(), (V { 300, 300 }));
    Key(Qt::Key_End);
    Type("s");
    EXPECT_EQ(Heard(), V { 100 }); // at the paragraph's end nothing is replaced
    EXPECT_EQ(Text(0), "Nexts");
    // Without a sound for overtyping, the key's own sound.
    Manager().Settings().SetOverride(kOvertypeEventId, {});
    Key(Qt::Key_Home);
    Type("m");
    EXPECT_EQ(Heard(), V { 100 });
    Key(Qt::Key_Insert);
    EXPECT_FALSE(DocCaretState(*doc).Overtype);
    Type("o");
    EXPECT_EQ(Heard(), V { 100 });
    EXPECT_EQ(Text(0), "moexts");
}

// With spelling checked as you type, a space that ends a misspelt word plays the misspelling sound
// (a custom file 800 frames long); a correct word plays none.
TEST_F(TypingSoundsTest, ADelimiterAfterAMisspeltWordIsHeard)
{
    auto spelling = std::make_unique<TSpellcheckManager>(
        std::vector<fs::path> { temp / "Spellcheck", SystemDictionaryFolder() });
    spelling->ScanSpellcheckers();
    SetSpellcheckManager(std::move(spelling));
    ApplySpellingOptions(0x1F0);
    const fs::path file = temp / "misspelt.wav";
    test::WriteFile(file, test::MakeWave(800));
    Manager().Settings().SetOverride(kMisspelledWordEventId, file);
    Manager().Reload();
    OpenText("Spelt.rtf", "{\\rtf1\\ansi\\deflang1033 {\\lang1033 Text}\\par}");
    Heard();
    auto misspeltHeard = [](const V& heard) { return std::count(heard.begin(), heard.end(), 800); };
    Type("house ");
    EXPECT_EQ(misspeltHeard(Heard()), 0);
    Type("qzxvbk ");
    EXPECT_EQ(misspeltHeard(Heard()), 1);
    Type("garden,");
    EXPECT_EQ(misspeltHeard(Heard()), 0);
    SetSpellcheckManager(nullptr);
}

// Paragraphs one inch wide (a right indent of five inches), each five wide capitals long, with the
// caret put at a place in each.
TEST_F(TypingSoundsTest, TheMarginBellRingsNearTheRightEndOfLeftAlignedAndJustifiedLines)
{
    struct TCase {
        const char* alignment;
        int32_t offset;
        bool bell;
    };
    const TCase cases[] = { { "ql", 0, false }, { "ql", 1, false }, { "ql", 5, true }, { "qj", 5, true },
        { "qc", 5, false }, { "qr", 5, false } };
    std::string rtf = "{\\rtf1\\ansi\\paperw12240\\margl1800\\margr1800 ";
    for (const TCase& c : cases)
        rtf += std::string("{\\pard\\ri7200\\") + c.alignment + " WWWWW\\par}";
    OpenText("Bell.rtf", rtf + "}");
    for (int32_t par = 0; par < int32_t(std::size(cases)); ++par) {
        const TCase& c = cases[par];
        Click(par, c.offset);
        Heard();
        Type("i");
        EXPECT_EQ(Heard(), c.bell ? (V { 400, 100 }) : V { 100 }) << c.alignment << " " << c.offset;
    }
    // A wider bell zone reaches the start of the line; a selection never rings.
    GetConfigMan().Edit().margBellArea = 1440;
    Click(1, 0);
    Heard();
    Type("j");
    EXPECT_EQ(Heard(), (V { 400, 100 }));
    DoubleClick(3, 2);
    ASSERT_TRUE(HasSelection(*doc));
    Heard();
    Type("k");
    EXPECT_EQ(Heard(), V { 100 });
    GetConfigMan().Edit().margBellArea = 720;
}

TEST_F(TypingSoundsTest, TypingOnToTheNextLineSoundsTheReturn)
{
    OpenText("Wrap.rtf", "{\\rtf1\\ansi\\paperw12240\\margl1800\\margr1800\\pard\\ri7200 WWWWW\\par}");
    Manager().Settings().SetOverride(kMarginBellEventId, {});
    Key(Qt::Key_End);
    Heard();
    std::vector<int> heard;
    for (int i = 0; i < 8 && doc->ParAt(0)->Lines.size() < 2; ++i) {
        Type("W");
        const std::vector<int> step = Heard();
        heard.insert(heard.end(), step.begin(), step.end());
    }
    ASSERT_EQ(doc->ParAt(0)->Lines.size(), 2u);
    EXPECT_EQ(heard.back(), 500);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 500), 1);
}

} // namespace
} // namespace vel
