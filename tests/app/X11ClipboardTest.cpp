// The program's clipboard on a real X display (run under xvfb-run, label gui): a selection copied by
// the Copy command of the program's main window is read by another program (xclip) in the formats the
// copy offers, and RTF another program puts on the clipboard reaches the program's clipboard offer and
// reads through the load method.
#include "app/QtShell.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "document/model/Par.h"
#include "formats/import/load/DocLoad.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/clipboard/ClipContent.h"
#include "services/folders/AppFolders.h"
#include "shell/ShellCommandHost.h"
#include "shell/Velcore.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "support/EngineFixture.h"
#include "support/TestFolders.h"
#include "support/WaitUntil.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>

namespace vel {
namespace {

// Runs a program while the event loop goes on, so that this program can answer the clipboard
// requests the other one makes; its standard output, or nothing when it failed.
std::optional<QByteArray> RunServingClipboard(
    const QString& program, const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<QByteArray> ReadClipboardAs(const char* target)
{
    return RunServingClipboard("xclip", { "-o", "-selection", "clipboard", "-t", target });
}

// "xclip -i" forks and its parent exits before the child owns the selection, and this program learns
// that it lost the selection only from an event; so wait until another program offers the target.
bool WaitUntilAnotherProgramOffers(const char* target)
{
    return test::WaitUntil([target] {
        if (QGuiApplication::clipboard()->ownsClipboard())
            return false;
        const auto targets = ReadClipboardAs("TARGETS");
        return targets && targets->contains(target);
    });
}

class X11ClipboardTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "this test needs an X display (xvfb-run)";
        test::EngineTest::SetUp();
        folder = test::NewDocumentFolder("clipboard-");
        std::filesystem::create_directories(folder);
        TFolderSetup setup;
        setup.configHome = temp / "config";
        setup.dataHome = temp / "data";
        SetFolderSetup(setup);
        shell = std::make_unique<TQtShell>();
        clipboard = shell->CreateClipboardManager();
        window = shell->CreateMainWindow();
        form = dynamic_cast<TMainForm2*>(window.get());
        ASSERT_NE(form, nullptr);
        form->show();
        ownedDispatcher = shell->CreateDocDispatcher(*window);
        dispatcher = dynamic_cast<TDocDispatcher*>(ownedDispatcher.get());
        ASSERT_NE(dispatcher, nullptr);
    }
    void TearDown() override
    {
        ownedDispatcher.reset();
        window.reset();
        clipboard.reset();
        shell.reset();
        SetFolderSetup(DefaultFolderSetup());
        test::EngineTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Another program (xclip) takes the clipboard offering `bytes` as `type`; answers the program's
    // own look at the clipboard then (none when xclip could not take it).
    std::unique_ptr<IClipOffer> OfferFromAnotherProgram(const char* type, const QByteArray& bytes)
    {
        if (!RunServingClipboard("xclip", { "-i", "-selection", "clipboard", "-t", type }, bytes)
            || !WaitUntilAnotherProgramOffers(type) || !UiPresenters().Clipboard)
            return nullptr;
        return UiPresenters().Clipboard->Open(kClipboardOpenWait);
    }

    std::filesystem::path folder;
    std::unique_ptr<TQtShell> shell;
    std::unique_ptr<IClipboardManager> clipboard;
    std::unique_ptr<IMainWindow> window;
    TMainForm2* form = nullptr;
    std::unique_ptr<IDocDispatcher> ownedDispatcher;
    TDocDispatcher* dispatcher = nullptr;
};

TEST_F(X11ClipboardTest, ACopyIsReadByAnotherProgramInEachFormatItOffers)
{
    const std::filesystem::path file = folder / "Copy me.rtf";
    std::ofstream(file)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Plain {\\b bold} words\\par Second line\\par}";
    ASSERT_TRUE(dispatcher->OpenFile(file));
    TDoc* doc = dispatcher->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    doc->Selection->SetCount(0);
    TTextRange range;
    MakeRange(0, 0, 0, 16, range); // "Plain bold words"
    doc->Selection->AppendRange(range);

    TCommandManager* commands = GetCommandManager();
    ASSERT_NE(commands, nullptr);
    commands->PushTargetDoc(doc);
    ASSERT_TRUE(commands->IsCommandEnabled(cmCopy));
    commands->Execute(cmCopy);
    commands->PopTargetDoc();
    QApplication::processEvents();

    const auto targets = ReadClipboardAs("TARGETS");
    ASSERT_TRUE(targets) << "xclip could not read the clipboard's targets";
    for (const char* expected : { "text/rtf", "text/plain", "UTF8_STRING", "application/x-velmoria" })
        EXPECT_TRUE(targets->contains(expected)) << expected << " missing from " << targets->toStdString();

    const auto text = ReadClipboardAs("UTF8_STRING");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->toStdString(), "Plain bold words");

    const auto rtf = ReadClipboardAs("text/rtf");
    ASSERT_TRUE(rtf);
    TMemory block(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(rtf->data()), size_t(rtf->size())));
    auto read = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 0;
    options.Block = &block;
    ASSERT_TRUE(LoadDocument(*read, options));
    TParText words(*read->Pars[0]);
    EXPECT_EQ(std::u16string(words.Data(), 16), u"Plain bold words");

    if (targets->contains("text/html")) {
        const auto html = ReadClipboardAs("text/html");
        ASSERT_TRUE(html);
        EXPECT_TRUE(html->contains("<!--StartFragment-->"));
        EXPECT_TRUE(html->contains("bold"));
    }
}

TEST_F(X11ClipboardTest, RtfFromAnotherProgramIsPastedByThePasteCommand)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 From {\\i outside}\\par}";
    std::unique_ptr<IClipOffer> offer = OfferFromAnotherProgram("text/rtf", rtf);
    ASSERT_TRUE(offer) << "xclip did not take the clipboard, or it could not be read";
    EXPECT_EQ(ClassifyClipFormats(offer->Formats()), TClipContentKind::RichText);
    const auto bytes = offer->Read(clipmime::Rtf, kClipboardReadWait);
    ASSERT_TRUE(bytes);
    TMemory block(std::span<const uint8_t>(bytes->data(), bytes->size()));
    auto read = NewDocWithoutForm();
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = 0;
    options.Block = &block;
    ASSERT_TRUE(LoadDocument(*read, options));
    TParText words(*read->Pars[0]);
    EXPECT_EQ(std::u16string(words.Data(), 12), u"From outside");

    // The program's Paste command puts it into a document.
    const std::filesystem::path file = folder / "Paste here.rtf";
    std::ofstream(file) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 [] end\\par}";
    ASSERT_TRUE(dispatcher->OpenFile(file));
    TDoc* doc = dispatcher->GetActiveDoc();
    ASSERT_NE(doc, nullptr);
    doc->Selection->SetCount(0);
    MakePos(0, 1, doc->Caret);
    TCommandManager* commands = GetCommandManager();
    TShellCommandHost host; // the program's answers to the command manager
    commands->SetHost(&host);
    commands->PushTargetDoc(doc);
    ASSERT_TRUE(commands->IsCommandEnabled(cmPaste));
    commands->Execute(cmPaste);
    commands->PopTargetDoc();
    commands->SetHost(nullptr);
    TParText pasted(*doc->Pars[0]);
    std::u16string first;
    for (int32_t k = 0; k < doc->Pars[0]->CharCount; ++k)
        if (pasted[size_t(k)] >= 32)
            first += pasted[size_t(k)];
    // The copied paragraph's end splits the paragraph it went into.
    EXPECT_EQ(first, u"[From outside");
    ASSERT_GT(doc->ParCount(), 1);
    EXPECT_EQ(doc->Pars[1]->GetChar(0), u']');
}

TEST_F(X11ClipboardTest, APictureFromAnotherProgramIsOfferedAsPngAndTheNextLookSeesANewOwner)
{
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 10));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "BMP"));
    // Offered only as BMP: Qt reads it, and the program offers it to the engine as PNG.
    std::unique_ptr<IClipOffer> offer = OfferFromAnotherProgram("image/bmp", bmp);
    ASSERT_TRUE(offer) << "xclip did not take the clipboard, or it could not be read";
    const std::vector<std::string> formats = offer->Formats();
    EXPECT_NE(std::find(formats.begin(), formats.end(), clipmime::Png), formats.end());
    const auto png = offer->Read(clipmime::Png, kClipboardReadWait);
    ASSERT_TRUE(png);
    const QImage read = QImage::fromData(
        QByteArray(reinterpret_cast<const char*>(png->data()), qsizetype(png->size())), "PNG");
    EXPECT_EQ(read.size(), picture.size());
    EXPECT_EQ(read.pixel(2, 1), picture.pixel(2, 1));

    // Another program takes the clipboard with text: once the event loop has run, the next look is
    // the new owner's, not the remembered picture.
    offer = OfferFromAnotherProgram("text/rtf", "{\\rtf1 x}");
    ASSERT_TRUE(offer) << "xclip did not take the clipboard, or it could not be read";
    EXPECT_EQ(ClassifyClipFormats(offer->Formats()), TClipContentKind::RichText);
    const std::vector<std::string> now = offer->Formats();
    EXPECT_EQ(std::find(now.begin(), now.end(), clipmime::Png), now.end());
}

} // namespace
} // namespace vel
