// The save dialog of the file commands as the user meets it, and Save As into the password-protected
// format the program's own way: the installed save dialog and password dialogs, answered as a user
// answers them, the file written by the save method and read back by the load method.
#include "ui/formats/filecommands/QtFileCommandUi.h"
#include "app/FileDialogAnswer.h"

#include "formats/import/text/TextDecoding.h"
#include "ui/formats/filecommands/TextConvForm.h"

#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "formats/cod/CodFormat.h"
#include "formats/export/save/DocSave.h"
#include "formats/filecommands/FileCommands.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/TextConv.h"
#include "services/settings/ConfigMan.h"
#include "support/EngineFixture.h"
#include "support/TestServices.h"
#include "support/WaitUntil.h"
#include "ui/formats/cod/EncPswdForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

// Runs `answer` on the modal dialog of type T once it is up.
template <typename T> void AnswerWhenShown(std::function<void(T&)> answer)
{
    // The modal dialog blocks its caller, so the answer has to be queued before the call that
    // opens the dialog. A zero timer first fires in the dialog's own event loop. The lambda holds
    // a copy of the answer, because this function has returned by then.
    QTimer::singleShot(0, [answer] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the expected dialog is not up";
        answer(*dialog);
    });
}

// Joins the characters of every paragraph in the main story, with nothing put between paragraphs.
std::string MainText(const TDoc& doc)
{
    std::u16string text;
    for (int32_t i = doc.FirstParOfStory(stMain); i <= doc.LastParOfStory(stMain); ++i) {
        const TPar& par = *doc.ParAt(i);
        TParText chars(par);
        for (int32_t k = 0; k < par.CharCount; ++k) {
            // Codes below 32 are dropped, so a paragraph mark or other control character never
            // reaches the compared text.
            if (chars[size_t(k)] >= 32)
                text += chars[size_t(k)];
        }
    }
    return Utf16ToUtf8(text);
}

// Runs the file commands against a real loader and saver and the installed dialogs. The overrides
// are optionals so that they can start after the base SetUp and end before the base TearDown.
class QtFileCommandUiTest : public test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        realLoader.emplace(&TEngineServices::Loader, loader);
        realSaver.emplace(&TEngineServices::Saver, saver);
        InstallFileCommandUi();
        InstallPasswordPrompts();
        GetConfigMan().LoadSave().flags &= ~0x10; // no backup copies here
    }
    void TearDown() override
    {
        // The presenters are reached through a global accessor, so they are cleared here to keep a
        // later test from finding this one's dialogs.
        UiPresenters().FileUi = nullptr;
        UiPresenters().Passwords = nullptr;
        realSaver.reset();
        realLoader.reset();
        EngineTest::TearDown();
    }
    // Returns null when the load fails. The same format value serves the RTF source and the
    // password-protected file, so the caller does not say which of the two it is opening.
    std::unique_ptr<TDoc> Load(const fs::path& file)
    {
        auto doc = NewDocWithoutForm();
        TDocOpeningOptions options;
        options.Source = 0;
        options.Format = 7;
        options.FileName = file;
        return LoadDocument(*doc, options) ? std::move(doc) : nullptr;
    }

    // Declared before the overrides that refer to them, so they are destroyed after them.
    TDocLoader loader;
    TDocSaver saver;
    std::optional<test::TServiceOverride<IDocLoader>> realLoader;
    std::optional<test::TServiceOverride<IDocSaver>> realSaver;
};

TEST_F(QtFileCommandUiTest, TheDialogOffersTheWritableFormatsAndTheMoveChoice)
{
    TSaveDialogRequest request;
    request.Title = "Save Document As";
    request.FileName = temp / "letter.rtf";
    request.Format = 0;
    request.MoveOffered = true;
    TSaveDocDialog dialog(request);
    EXPECT_EQ(dialog.windowTitle(), "Save Document As");
    EXPECT_EQ(dialog.ChosenFormat(), 0);
    EXPECT_TRUE(dialog.showCheckBox);
    EXPECT_EQ(dialog.CheckBox()->text(), "Move file");
    const QStringList filters = dialog.nameFilters();
    for (const char* pattern : { "*.rtf", "*.docx", "*.cod", "*.txt" })
        EXPECT_EQ(filters.filter(pattern).size(), 1) << pattern << " in " << filters.join("; ").toStdString();
    EXPECT_TRUE(filters.filter("*.odt").isEmpty()) << "a format this program only reads";
    // The filter matches substrings, so a bare "*.doc" would also find the "*.docx" entry. With
    // the parentheses only an entry whose whole pattern is "*.doc" matches.
    const QStringList binary = filters.filter("(*.doc)");
    // Fatal on purpose, because front() below needs a non-empty list.
    ASSERT_EQ(binary.size(), 1) << filters.join("; ").toStdString();
    dialog.selectNameFilter(binary.front());
    EXPECT_EQ(dialog.ChosenFormat(), 1) << "the Word binary writer";

    request.MoveOffered = false;
    TSaveDocDialog withoutMove(request);
    EXPECT_FALSE(withoutMove.showCheckBox);
}

TEST_F(QtFileCommandUiTest, SaveAsPasswordProtectedAsksTheNameThenThePasswordAndOpensWithIt)
{
    const fs::path source = temp / "secret.rtf";
    std::ofstream(source, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Meet at noon.}";
    auto doc = Load(source);
    ASSERT_TRUE(doc);
    const fs::path target = temp / "secret.cod";

    // The answers are nested in the order the dialogs appear. The password answer is queued while
    // the save dialog is still up, since FileSaveAs goes on to the password form without returning
    // to the test.
    AnswerWhenShown<TSaveDocDialog>([&](TSaveDocDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save Document As");
        dialog.selectNameFilter(dialog.nameFilters().filter("*.cod").front());
        test::ChooseFileInDialog(dialog, target);
        AnswerWhenShown<TEncPswdForSavingForm>([](TEncPswdForSavingForm& form) {
            form.Edt->setText("noon noon");
            form.Edt2->setText("noon noon");
            form.DlgButtons().Button(dbkOK)->click();
        });
        // QFileDialog declares accept() protected while QDialog has it public. Calling through the
        // base class compiles, and virtual dispatch still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept(); // the Save button
    });
    // Returns only after both dialogs have been answered, so everything below sees the finished
    // file.
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    // A successful Save As also moves the document itself to the new name and format.
    EXPECT_EQ(doc->FileName, target);
    EXPECT_EQ(doc->FormatCode, 4);
    std::string bytes;
    std::error_code ec;
    ASSERT_TRUE(ReadFileBytes(target, bytes, ec));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(bytes.rfind(std::string(kCodFileTag), 0), 0u);
    // The word occurs in the sentence and in the password, so one search covers both.
    EXPECT_EQ(bytes.find("noon"), std::string::npos) << "neither text nor password in the clear";
    // The document is released first, so the text checked below can come only from the file.
    doc.reset();

    // Queued before Load, which does not return until the password form is answered. This time the
    // form is confirmed with the Return key instead of its button.
    AnswerWhenShown<TEncPswdForOpeningForm>([](TEncPswdForOpeningForm& form) {
        form.Edt->setText("noon noon");
        QTest::keyClick(form.Edt, Qt::Key_Return);
    });
    auto reopened = Load(target);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(MainText(*reopened), "Meet at noon.");
}

// Save As plain text asks the encoding and line ends in File Conversion; what it writes is what
// iconv reads back in that encoding. Cancel there writes nothing.
TEST_F(QtFileCommandUiTest, SaveAsTextWritesTheChosenCodePageAndLineEnds)
{
    const fs::path source = temp / "letter.rtf";
    std::ofstream(source, std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 \\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090? "
           "world\\par Second line\\par}";
    auto doc = Load(source);
    ASSERT_TRUE(doc);
    const fs::path target = temp / "letter.txt";
    // Runs the whole Save As once, ending File Conversion with OK or Cancel. The lambdas may refer
    // to locals because they run before FileSaveAs returns.
    auto saveAsText = [&](bool okInConversion) {
        AnswerWhenShown<TSaveDocDialog>([&, okInConversion](TSaveDocDialog& dialog) {
            dialog.selectNameFilter(dialog.nameFilters().filter("*.txt").front());
            test::ChooseFileInDialog(dialog, target);
            // Accepts any dialog and does the cast inside, so a different dialog in this place
            // fails with its own message.
            AnswerWhenShown<QDialog>([okInConversion](QDialog& shown) {
                auto* form = dynamic_cast<TTextConvForm*>(&shown);
                ASSERT_NE(form, nullptr) << "no File Conversion dialog";
                EXPECT_EQ(form->windowTitle(), "File Conversion");
                // Encoding constants serve as row numbers, so the list must keep their order.
                form->Encodings()->setCurrentRow(teCp1251);
                form->LineEnds()->setCurrentIndex(lbLf);
                EXPECT_TRUE(form->Preview()->toPlainText().startsWith(QString::fromUtf8("Привет world")))
                    << form->Preview()->toPlainText().toStdString();
                form->DlgButtons().Button(okInConversion ? dbkOK : dbkCancel)->click();
            });
            static_cast<QDialog&>(dialog).accept();
        });
        return FileSaveAs(*doc, doc->FileName, true);
    };
    // The cancelled run comes first, while the target does not exist yet. After a successful save
    // the check for a missing file would prove nothing.
    EXPECT_NE(saveAsText(false), scSaved);
    EXPECT_FALSE(fs::exists(target)) << "Cancel in File Conversion writes nothing";

    ASSERT_EQ(saveAsText(true), scSaved);
    std::string bytes;
    std::error_code ec;
    ASSERT_TRUE(ReadFileBytes(target, bytes, ec));
    // Code page 1251 takes one byte a letter, so the six Cyrillic letters are six bytes: U+041F
    // becomes CF. The line end is a bare LF, and the source's closing \par adds none after the
    // last line.
    EXPECT_EQ(bytes, "\xCF\xF0\xE8\xE2\xE5\xF2 world\nSecond line");
    QProcess iconv;
    iconv.start(
        QStringLiteral("iconv"), { "-f", "CP1251", "-t", "UTF-8", QString::fromStdString(target.string()) });
    // The wait is bounded, and it also returns false when the program could not be started.
    ASSERT_TRUE(iconv.waitForFinished(test::kHangLimitMs)) << "iconv is missing";
    EXPECT_EQ(iconv.readAllStandardOutput().toStdString(), "Привет world\nSecond line");
}

} // namespace
} // namespace vel
