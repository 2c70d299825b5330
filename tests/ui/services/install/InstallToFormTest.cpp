// Install as Portable from its command: the dialog's two pages, then the copy, which runs beside the
// user interface (the dialog keeps answering while the files are copied) and ends with the settings
// file that makes the copy portable.
#include "ui/services/install/InstallToForm.h"
#include "app/DocWindowFixture.h"
#include "services/CommandIds.h"
#include "services/settings/SettingsLocation.h"

#include <QLineEdit>
#include <QTimer>

namespace vel {
namespace {

class InstallToFormTest : public test::DocWindowTest { };

TEST_F(InstallToFormTest, PortableCopyIsMadeByAWorkerWhileTheDialogAnswers)
{
    fs::create_directories(temp / "data" / "velmoria");
    std::ofstream(temp / "data" / "velmoria" / "Clip.rtf") << "{\\rtf1 clip}";
    const fs::path dest = temp / "Portable";
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TInstallToForm2*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->DlgButtons().Button(dbkOK)->click(); // Next >
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("DestDirEdt"));
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isVisible());
        edit->setText(QString::fromStdString(dest.string()));
        ticker.start();
        form->DlgButtons().Button(dbkOK)->click();
        ticker.stop();
        if (form->isVisible()) {
            ADD_FAILURE() << "the dialog was left open";
            form->DlgButtons().Button(dbkCancel)->click();
        }
    });
    RunCommand(cmInstallCopy);
    Settle();
    EXPECT_TRUE(fs::exists(dest / kSettingsFileName));
    EXPECT_TRUE(
        fs::exists(dest / fs::path(QCoreApplication::applicationFilePath().toStdString()).filename()));
    ASSERT_GE(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown.back().text.find("successfully installed"), std::string::npos)
        << messages.shown.back().text;
    // The event loop ran while the copy went on.
    EXPECT_GT(ticks, 0);
}

} // namespace
} // namespace vel
