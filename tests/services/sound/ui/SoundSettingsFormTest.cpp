// The Sounds dialog from the program's Options menu command, and the typing sounds of a document
// window: a test-made scheme with a typewriter, a recording audio sink in place of the sound device.
#include "services/sound/ui/SoundSettingsForm.h"
#include "app/DocWindowFixture.h"
#include "core/SoundManagerShell.h"
#include "services/CommandIds.h"
#include "services/sound/ui/QtAudioSink.h"
#include "support/SoundFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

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
        form.VolumeBar()->setValue(3);
        EXPECT_EQ(form.VolumeLabel()->text(), "Sound volume: 30%");
        // The volume preview waits until the bar has been still for 200 ms.
        const size_t before = log->plays.size();
        form.TimerStep();
        EXPECT_EQ(log->plays.size(), before);
        QTest::qWait(260);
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

} // namespace
} // namespace vel
