/*
 * Runs the dialog that inserts or edits a hyperlink. The constructor fills the edits from the
 * record and wires the buttons, which put a file path, a bookmark of this document or a path with
 * a bookmark into the target edit. OK passes through DlgButtonClick to Apply, which checks the
 * target, splits it into address and bookmark and stores the answer; Deactivate stores its own
 * answer and closes with result 2. The document is not changed here: the caller receives the
 * answer, which stays empty when the dialog is cancelled.
 */
#include "ui/editing/formatting/HyperlinkForm.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/text/TextExtraction.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/texts/UiTexts.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/editing/references/ReferenceForms.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cctype>
#include <filesystem>

namespace vel {

namespace {

constexpr uint32_t kHyperlinkHelp = 8150;

// The folder of the document last chosen for a bookmark of another document, for the program's run.
QString& LastLinkDocFolder()
{
    static QString folder;
    return folder;
}

QString Qs(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// The extension of a file name: the letters after its last dot, or nothing.
std::u16string Extension(const std::u16string& name)
{
    const size_t dot = name.rfind(u'.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension, while
    // "a/b.tar.gz" gives "gz".
    const size_t slash = name.find_last_of(u"/\\");
    if (dot == std::u16string::npos || (slash != std::u16string::npos && slash > dot))
        return {};
    return name.substr(dot + 1);
}

bool IsHexDigit(char16_t c)
{
    // std::isxdigit is defined for unsigned char values and EOF, so wider characters are turned
    // away before the call.
    return c < 128 && std::isxdigit(int(c));
}

} // namespace

THyperlinkForm::THyperlinkForm(TDoc& doc, const THyperlinkRecord& record, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , record_(record)
{
    SetHelpTopic(kHyperlinkHelp);
    auto* layout = new QGridLayout(this);
    textEdit = new QLineEdit(this);
    targetEdit = new QLineEdit(this);
    tipEdit = new QLineEdit(this);
    fileButton = new QPushButton(QStringLiteral("&File..."), this);
    deactivateButton = new QPushButton(QStringLiteral("&Deactivate"), this);
    const std::array<std::pair<const char*, QLineEdit*>, 3> rows = { { { "&Text to display:", textEdit },
        { "&Address or file:", targetEdit }, { "Screen t&ip:", tipEdit } } };
    int row = 0;
    for (const auto& [caption, edit] : rows) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        layout->addWidget(label, row, 0);
        layout->addWidget(edit, row, 1);
        ++row;
    }
    bookmarkButton = new QPushButton(QStringLiteral("&Bookmark from the active document..."), this);
    otherBookmarkButton = new QPushButton(QStringLiteral("Book&mark from another document..."), this);
    auto* bookmarkRow = new QHBoxLayout;
    bookmarkRow->addWidget(bookmarkButton);
    bookmarkRow->addWidget(otherBookmarkButton);
    layout->addWidget(fileButton, 1, 2);
    layout->addLayout(bookmarkRow, 3, 1);
    relativePathsCheck = new QCheckBox(QStringLiteral("S&uggest relative file paths"), this);
    relativePathsCheck->setChecked(record.RelativePaths);
    layout->addWidget(relativePathsCheck, 4, 1);
    layout->addWidget(deactivateButton, 5, 0);
    layout->setRowMinimumHeight(6, DlgButtons().ReservedHeight());
    layout->setColumnMinimumWidth(1, 320);

    targetEdit->setText(Qs(record.Target));
    tipEdit->setText(Qs(record.Tip));
    textEdit->setText(Qs(record.Text));
    if (record.Edit) {
        setWindowTitle(QStringLiteral("Edit Hyperlink"));
    } else {
        setWindowTitle(QStringLiteral("Insert Hyperlink"));
        deactivateButton->hide();
    }
    // The placeholder replaces the record's text for display; Apply does not read the edit in this
    // case and answers with an empty text.
    if (!record.TextEditable) {
        textEdit->setText(QStringLiteral("(Current document selection)"));
        textEdit->setEnabled(false);
    }
    // The choosers are replaceable functions, so a file can be supplied without the system dialog.
    // The button handlers look them up at the time of the click and treat an empty function as no
    // choice.
    askLinkFile = [this] {
        return QFileDialog::getOpenFileName(
            this, QStringLiteral("Link to File"), QString(), QStringLiteral("All Files (*.*)"));
    };
    connect(fileButton, &QPushButton::clicked, this, [this] {
        const QString file = askLinkFile ? askLinkFile() : QString();
        if (!file.isEmpty())
            targetEdit->setText(Qs(TargetPathOf(file)));
    });
    // Set once, from the bookmarks the document has when the dialog opens.
    bookmarkButton->setEnabled(!GetBookmarkNames(doc_, false).empty());
    connect(bookmarkButton, &QPushButton::clicked, this, [this] {
        std::u16string name;
        if (ShowBookmarkDialog(doc_, name))
            targetEdit->setText(Qs(u"#" + name));
    });
    askOtherDocument = [this] {
        const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open"), LastLinkDocFolder(),
            QStringLiteral("Documents (*.rtf *.docx *.doc *.odt *.wri *.txt *.htm *.html);;All Files (*)"));
        // The folder is remembered as soon as a file is picked, even if that file then fails to
        // load or has no bookmarks.
        if (!file.isEmpty())
            LastLinkDocFolder() = QFileInfo(file).absolutePath();
        return file;
    };
    connect(otherBookmarkButton, &QPushButton::clicked, this, [this] { BookmarkOfOtherDocument(); });
    // Deactivate bypasses Apply, so an empty target or an unknown bookmark does not stop it. The
    // answer starts afresh, with the instruction and text left at their defaults.
    connect(deactivateButton, &QPushButton::clicked, this, [this] {
        answer_ = THyperlinkAnswer();
        answer_->Deactivate = true;
        answer_->RelativePaths = relativePathsCheck->isChecked();
        SetModalResult(2);
        CloseIfResultSet();
    });
}

std::u16string THyperlinkForm::TargetPathOf(const QString& file) const
{
    // The check box is read at the time of the choice; changing it later does not rewrite a path
    // already in the target edit.
    return LinkPathForFile(
        std::filesystem::path(file.toStdU16String()), record_.DocFolder, relativePathsCheck->isChecked());
}

void THyperlinkForm::BookmarkOfOtherDocument()
{
    const QString file = askOtherDocument ? askOtherDocument() : QString();
    if (file.isEmpty())
        return;
    const std::filesystem::path path = file.toStdU16String();
    // An open document is read as it stands in its window; any other is loaded for the moment.
    TWorkDoc other;
    if (TDocDispatcher* dispatcher = GetDocDispatcher(); dispatcher && dispatcher->FindOpenDoc(path, true))
        other = TWorkDoc::Borrow(dispatcher->FindOpenDoc(path, true));
    else {
        other = TWorkDoc(NewDocWithoutForm());
        TDocOpeningOptions opening;
        opening.Format = dfDetect;
        opening.FileName = path;
        if (!LoadDocument(*other.Get(), opening)) {
            ShowMessageBoxFmtW(UiText(kTextCannotOpenFile), path.u16string(), TMessageKind::Error, mbOK);
            return;
        }
    }
    if (GetBookmarkNames(*other.Get(), false).empty()) {
        ShowInfoBox("This document contains no bookmarks.");
        return;
    }
    std::u16string name;
    // The file is named as the File button would name it, then the bookmark follows: "notes.rtf"
    // and Intro give "notes.rtf#Intro".
    if (ShowBookmarkDialog(*other.Get(), name))
        targetEdit->setText(Qs(TargetPathOf(file) + u"#" + name));
}

// The checks go from the target as a whole to its parts, and a failed one returns false with the
// focus in the target edit. answer_ is written at the very end, so a refused attempt leaves it as
// it was.
bool THyperlinkForm::Apply()
{
    std::u16string target = targetEdit->text().trimmed().toStdU16String();
    auto refuse = [this] {
        targetEdit->setFocus();
        return false;
    };
    if (target.empty()) {
        ReportBlankValue([this] { targetEdit->setFocus(); });
        return refuse();
    }
    // Only a target that starts with "#" is looked up here, since a name after a file belongs to
    // another document.
    if (target[0] == u'#' && !BookmarkExists(doc_, target.substr(1))) {
        const std::string question = "The \"" + Utf16ToUtf8(target.substr(1))
            + "\" bookmark could not be found in this document.\r\rClick \"Yes\" if you still want to create "
              "a "
              "hyperlink to this non-existent bookmark.\r\rClick \"No\" to choose a target from the existing "
              "bookmarks.";
        if (ShowMessageBox(question, TMessageKind::Confirm, mbYesNo) != mrYes)
            return refuse();
    }
    std::u16string text = record_.TextEditable ? textEdit->text().toStdU16String() : std::u16string();
    // An emptied text edit falls back to the target: "#Intro" is displayed as "Intro", a file or
    // an address as it was typed.
    if (record_.TextEditable && text.empty())
        text = target[0] == u'#' ? target.substr(1) : target;
    std::u16string address = target;
    std::u16string location;
    const size_t hash = target.find(u'#');
    // A web address keeps its "#" part inside the address. Otherwise the first "#" splits the
    // target: "notes.doc#Intro" becomes the address "notes.doc" and the location "Intro".
    if (hash != std::u16string::npos && hash > 0 && !LooksLikeWebAddress(target)) {
        const std::u16string before = target.substr(0, hash);
        const std::u16string ext = Extension(before);
        // A short extension, one to three characters, is the sign of a file name that might really
        // contain the "#", so the user is asked before the split.
        if (!ext.empty() && ext.size() <= 3) {
            const std::string question
                = "This hyperlink targets what looks like a filename. The target name "
                  "contains the character \"#\" which is reserved by hyperlinks to flag "
                  "bookmarks. Accordingly, any string of text following this \"#\" will be "
                  "treated by Velmoria as a bookmark within a document.\r\rIs it your "
                  "intention to create a hyperlink to a bookmark named \""
                + Utf16ToUtf8(target.substr(hash + 1)) + "\" within a document called \""
                + Utf16ToUtf8(before) + "\"?";
            if (ShowMessageBox(question, TMessageKind::Confirm, mbYesNo) != mrYes)
                return refuse();
        }
        address = before;
        location = target.substr(hash + 1);
    } else if (hash == 0) {
        // A leading "#" means this document: the address is empty and the location carries the
        // name.
        address.clear();
        location = target.substr(1);
    }
    if (!LooksLikeWebAddress(address)) {
        // The scan runs backwards and stops after one question, so the last escape is the one
        // quoted: "a%20b%41.doc" asks about "%41". i is one past the end of the candidate, and
        // ending at 3 keeps the unsigned i - 3 from wrapping.
        for (size_t i = address.size(); i >= 3; --i) {
            if (address[i - 3] == u'%' && IsHexDigit(address[i - 2]) && IsHexDigit(address[i - 1])) {
                const std::string question = "This hyperlink targets what looks like a filename containing "
                                             "characters encoded in a hexadecimal format (\""
                    + Utf16ToUtf8(address.substr(i - 3, 3))
                    + "\"). Hyperlinks to such files might not work correctly.\r\rAre you sure that you want "
                      "to "
                      "create this hyperlink?";
                if (ShowMessageBox(question, TMessageKind::Confirm, mbYesNo) != mrYes)
                    return refuse();
                break;
            }
        }
    }
    answer_ = THyperlinkAnswer {
        .Instruction = BuildHyperlinkInstruction(address, location, tipEdit->text().toStdU16String()),
        .Text = std::move(text),
        .RelativePaths = relativePathsCheck->isChecked(),
    };
    return true;
}

void THyperlinkForm::DlgButtonClick(QObject* sender)
{
    // The base class sets the modal result first, so it can be tested here; 1 is OK. Putting it
    // back to 0 after a failed Apply keeps the dialog open, while other results pass without
    // checks.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && !Apply())
        SetModalResult(0);
}

std::optional<THyperlinkAnswer> TQtHyperlinkDialog::Hyperlink(TDoc& doc, const THyperlinkRecord& record)
{
    THyperlinkForm form(doc, record, nullptr);
    // The result of exec() is not needed: the answer is filled by a successful OK or by Deactivate
    // and is empty otherwise. It is copied out before the form is destroyed.
    form.exec();
    return form.Answer();
}

void InstallHyperlinkCommandUi()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // Static, since the handlers are given a reference to it and run after this function has
    // returned.
    static TQtHyperlinkDialog dialog;
    RegisterHyperlinkHandlers(*commands, dialog);
}

} // namespace vel
