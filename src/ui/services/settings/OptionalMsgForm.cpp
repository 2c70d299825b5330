/*
 * Lists the program's optional messages with a check box each, and lets the user choose the answer
 * assumed for those switched off. Each message has one byte in answers_: 0 when it is shown,
 * otherwise the hidden bit together with the index of the assumed button. Unchecking a row fills
 * that byte through HiddenOptionalAnswer, and ShowAnswer then offers the message's buttons in the
 * combo box, whose choice overwrites the byte. The form works on a copy; CurrentOptionalAnswers
 * and SetOptionalAnswers move such arrays from and to the message boxes.
 */
#include "ui/services/settings/OptionalMsgForm.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

namespace vel {

namespace {

constexpr const char* kListLabel = "The following &messages are optional. Uncheck boxes for the options "
                                   "that you do not want to be asked about:";
constexpr const char* kAnswerLabel
    = "The highlighted message will not be shown. Velmoria will assume that your default answer is:";
// The low seven bits beside this one hold a button index: 0x81 is a hidden message answered with
// button 1. Index 0 is a real button, so a hidden message with that answer is 0x80, and only this
// bit tells it from a shown one.
constexpr uint8_t kHiddenBit = 0x80;

// The messages in the words the program asks them, by number.
constexpr std::string_view kTexts[kOptionalMessageCount] = {
    "The file \"%s\" is in use by another program. Would you like Velmoria to open a copy of it?",
    "You are trying to open \"%s\". This document is already being edited in Velmoria.\rDo you want to "
    "ignore all possible changes made to the currently open document and revert to the version of \"%s\" "
    "that was last saved on your hard drive?",
    "Some formatting of this document may be lost when it is saved in the %s format. Do you want to keep "
    "the current format?",
    "The document \"%s\" was changed by another application since it was opened. Do you want to save it "
    "anyway?",
    "Velmoria has found Safe Copies (%d). Restore documents?",
    "The page size of this document is neither Letter nor A4. Printing it on the paper in the printer may "
    "cut off parts of the pages or leave them small.",
    "The style \"%s\" does not exist in this document. Would you like to add it as a new style?",
    "The font \"%s\" is not available on this computer. Do you want to use it anyway?",
    "The Backup Files tool of Velmoria is switched off, so no backup copies of your documents are made.",
    "You have just created an envelope with the following delivery address: %s This address is absent "
    "from your Velmoria Address Book(s). Would you like to add it to one of your Address Books?",
    "Velmoria has finished checking the current selection. Would you like to spellcheck the remainder of "
    "this document?",
    "Opening %s\r\rSome files can contain viruses or otherwise be harmful to your computer. Would you like "
    "to open this file?",
    "Do you want to remove the bookmarks of this table of contents too?",
    "The active document has envelope(s) attached. Would you like to print the attached envelope(s) too?",
    "Velmoria has reached one end of the document. Do you want to continue searching from the other end?",
    "Do you want to remove this header/footer and use the one of the previous section instead?",
    "Are you sure that you want to delete the selected address(es)?",
    "Are you sure that you want to delete this clip?",
    "One or more margins are set outside the printable area of the default printer. Would you like "
    "Velmoria to set minimal values for these margins?",
    "One or more margins of section %d are set outside the printable area of the printer. Would you like "
    "Velmoria to set minimal values for these margins?",
    "With the chosen paper size or number of pages per sheet, some pages extend beyond the printable area "
    "of the printer. Would you like Velmoria to shrink the pages slightly so that nothing is cut off?",
    "Velmoria has no hyphenation rules for %s.",
    "Do you want to switch off automatic hyphenation for this document, and proceed with manual "
    "hyphenation?",
    "Velmoria has finished checking the current selection. Would you like to spellcheck the remainder of "
    "this header/footer?",
    "Velmoria has finished checking the body of this document. Would you like to spellcheck its headers "
    "and footers now?",
    "Velmoria has finished checking the active header/footer. Would you like to spellcheck the other "
    "headers/footers of this document now?",
    "The bookmark \"%s\" that this hyperlink refers to does not exist. Do you want to create it?",
    "Velmoria is about to paste clipboard data into the Doziza Vode. Press \"Yes\" if you want the "
    "clipboard data to be appended to the current Doziza Vode contents.",
    "No calculable expression is currently selected in this document.\rWould you like Velmoria to try to "
    "detect, then select such an expression in the document?",
    "The style \"%s\" is now associated with a list format.",
    "Velmoria has finished searching the selection. Do you want to search the rest of the document?",
    "One or several hyperlinks in this document are referring to bookmarks that no longer exist. Would you "
    "like to select these hyperlinks?",
    "The Velmoria Razed Arid feature needs Spellcheck-As-You-Type (Tools | Options > Spellcheck) to be "
    "active.\r\rDo you want to enable Spellcheck-As-You-Type?",
    "Spellcheck-As-You-Type is required by the Velmoria Razed Arid feature (Tools | Razed Arid). Disabling "
    "Spellcheck-As-You-Type will also disable Razed Arid.\r\rDo you still want to disable "
    "Spellcheck-As-You-Type?",
    "Spellcheck-As-You-Type is now enabled. Would you like to also enable the Velmoria Razed Arid feature "
    "(Tools | Razed Arid)?",
    "Are you sure that you want close this dialog without adding \"%s\" to the list?",
    "The current selection includes several paragraphs with identical text. Would you like Velmoria to "
    "select all the duplicate items?",
    "No page of this document uses this kind of header/footer. Do you want to create it anyway?",
    "The bookmark that you just renamed was the target of one or several hypertext links present in this "
    "document. Would you like Velmoria to update these hypertext links?",
    "The spellcheck is complete. Changes made: %d.",
    "The proofing module for language %s is unavailable or not completely installed.\r\rWould you like to "
    "download and install it now?",
    "Some text of this document may be marked with a wrong language. Would you like Velmoria to check it?",
    "Opening multiple hyperlinks at once may take a long time and cause your computer to respond slowly.\r\r"
    "Do you want to proceed?",
    "This command is not available at the moment.",
    "eBooks are created in the EPUB format only; the MOBI format needs an external converter. Do you want "
    "to proceed?",
    "Access to one or more files was denied.",
    "The Standard sound scheme of Velmoria is available for download.",
    "An updated Standard sound scheme of Velmoria is available for download.",
    "Some fonts used in your documents are not available on this computer.",
};

// The order in which a hidden message's answer is assumed: Yes, No, OK, then the rarer buttons.
constexpr int kAnswerOrder[] = { 0, 1, 2, 4, 5, 6, 7, 8, 9, 10 };

// Tests the range before the shift, so a remembered index of up to 127 can be passed in unchecked.
// Button 3 is refused even when its bit is set, hence it is neither offered in the combo box nor
// assumed as an answer: with buttons 0, 1 and 3 present, only 0 and 1 pass.
bool HasButton(uint16_t buttons, int index)
{
    return index >= 0 && index < kButtonCount && ((buttons >> index) & 1u) && index != 3;
}

// The ampersand marks a keyboard shortcut on a button; a combo box entry would show it as a plain
// character. The length is passed along because a string view need not end in a null character.
QString CaptionWithoutMnemonic(int buttonIndex)
{
    QString caption
        = QString::fromUtf8(ButtonCaption(buttonIndex).data(), int(ButtonCaption(buttonIndex).size()));
    return caption.remove(QLatin1Char('&'));
}

} // namespace

// A number outside the table gives an empty view instead of reading past the array.
std::string_view OptionalMessageText(int n)
{
    return n >= 0 && n < kOptionalMessageCount ? kTexts[n] : std::string_view();
}

// Turns a message template into one line for the list: placeholders become "***", line breaks
// become blanks, and runs of blanks shrink to one. "Opening %s\r\rSome files" comes out as
// "Opening *** Some files".
std::string OptionalMessageListText(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // "%s", "%d", and argument numbers with or without a colon: "%0:s", "%12d".
            size_t j = i + 1;
            while (j < text.size() && std::isdigit(uint8_t(text[j])))
                ++j;
            // A colon belongs to the placeholder only after at least one digit, so "%0:s" is
            // replaced while "%:s" stays as it is.
            if (j < text.size() && text[j] == ':' && j > i + 1)
                ++j;
            // If no 's' or 'd' follows, the percent sign is ordinary text and is copied below, and
            // scanning goes on with the character right after it.
            if (j < text.size() && (text[j] == 's' || text[j] == 'd')) {
                out += "***";
                // Leaves the index on the placeholder's last letter; the loop's own increment then
                // steps past it.
                i = j;
                continue;
            }
        }
        out += (c == '\r' || c == '\n') ? ' ' : c;
    }
    // The cast matters for UTF-8 text: where char is signed, bytes from 0x80 up are negative and
    // would count as control characters, so a trailing accented letter would be cut off.
    while (!out.empty() && (uint8_t(out.back()) < 32 || out.back() == ' '))
        out.pop_back();
    // Two line breaks in a row leave a single blank.
    for (size_t at; (at = out.find("  ")) != std::string::npos;)
        out.erase(at, 1);
    return out;
}

// Picks the byte for a message being hidden. A remembered button is kept if the message has it;
// otherwise the first one present in kAnswerOrder is taken. With only button 2 present, a stored 0
// fails the first test and the result is 0x82.
uint8_t HiddenOptionalAnswer(uint8_t stored, uint16_t buttons)
{
    const int remembered = stored & 0x7F;
    if (HasButton(buttons, remembered))
        return uint8_t(kHiddenBit | remembered);
    for (const int index : kAnswerOrder)
        if (HasButton(buttons, index))
            return uint8_t(kHiddenBit | index);
    // Reached when no button qualifies: the message is still hidden, with index 0 in the low bits.
    return kHiddenBit;
}

TOptionalMsgForm::TOptionalMsgForm(const TOptionalAnswers& answers, QWidget* parent)
    : TStdDlgForm(parent)
    , answers_(answers)
{
    setObjectName(QStringLiteral("OptionalMsgForm"));
    setWindowTitle(QStringLiteral("Optional Messages"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    auto* label = new QLabel(QString::fromUtf8(kListLabel), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("MsgLstBx"));
    list_->setTextElideMode(Qt::ElideRight);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    label->setBuddy(list_);
    layout->addWidget(list_, 1);
    answerLabel_ = new QLabel(QString::fromUtf8(kAnswerLabel), this);
    answerLabel_->setWordWrap(true);
    answer_ = new QComboBox(this);
    answer_->setObjectName(QStringLiteral("AnswerCmbBx"));
    layout->addWidget(answerLabel_);
    layout->addWidget(answer_);

    filling_ = true;
    // The row of an item is its message number, and the handlers below index answers_ by row.
    // Sorting the list or leaving out a message would attach answers to the wrong messages.
    for (int n = 0; n < kOptionalMessageCount; ++n) {
        const QString text = QString::fromStdString(OptionalMessageListText(OptionalMessageText(n)));
        auto* item = new QListWidgetItem(text, list_);
        // The list cuts long texts; the whole one shows while the mouse rests on it.
        item->setToolTip(text);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A checked box means that the message is shown, the reverse of the stored bit.
        item->setCheckState((answers_[size_t(n)] & kHiddenBit) ? Qt::Unchecked : Qt::Checked);
    }
    filling_ = false;
    // Connected after the rows are filled, so that setting the initial check states does not count
    // as a change by the user.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_)
            return;
        const int n = list_->row(item);
        uint8_t& stored = answers_[size_t(n)];
        // Checking a row stores 0 and so forgets the chosen answer. A message with buttons 0 and 1
        // that was hidden as 0x81 becomes 0 when checked, and 0x80 when unchecked again.
        stored
            = item->checkState() == Qt::Checked ? 0 : HiddenOptionalAnswer(stored, OptionalMessageButtons(n));
        // A check box can be clicked in a row that is not current. The row is made current so that
        // the answer shown below belongs to the message just changed.
        if (list_->currentRow() != n)
            list_->setCurrentRow(n);
        // Needed when the row was current already, as no currentRowChanged is emitted then.
        ShowAnswer();
    });
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowAnswer(); });
    // activated is emitted for choices of the user only, so refilling the combo box in ShowAnswer
    // never writes an answer. Setting the hidden bit here cannot hide a shown message, because the
    // combo box is visible only for hidden ones.
    connect(answer_, &QComboBox::activated, this, [this](int index) {
        const int n = list_->currentRow();
        if (n < 0 || index < 0)
            return;
        // The entry's data is the button index, which can differ from its position: with buttons 0
        // and 2, the second entry is at position 1 but stores 0x82.
        answers_[size_t(n)] = uint8_t(kHiddenBit | answer_->itemData(index).toInt());
    });
    ShowAnswer();
    resize(560, 460);
}

// Brings the answer label and combo box in line with the current row. It reads answers_ and never
// changes it, so handlers must store their value before calling it.
void TOptionalMsgForm::ShowAnswer()
{
    const int n = list_->currentRow();
    const uint16_t buttons = OptionalMessageButtons(n);
    // currentRow is -1 when no row is current; testing that first keeps it from being used as an
    // index.
    const bool hidden = n >= 0 && (answers_[size_t(n)] & kHiddenBit);
    // A notice with only OK has no answer to choose.
    const bool applies = hidden && (buttons & ~uint16_t(mbOK)) != 0;
    answerLabel_->setVisible(applies);
    answer_->setVisible(applies);
    if (!applies)
        return;
    const QSignalBlocker quiet(answer_);
    answer_->clear();
    // Entries follow the button index, not kAnswerOrder, which matters only for picking a default.
    for (int index = 0; index < kButtonCount; ++index)
        if (HasButton(buttons, index))
            answer_->addItem(CaptionWithoutMnemonic(index), index);
    // If the stored button is not among the entries, findData returns -1 and the combo box shows
    // no choice. The stored byte stays as it is until the user picks an entry.
    answer_->setCurrentIndex(answer_->findData(int(answers_[size_t(n)] & 0x7F)));
}

// Copies as many bytes as TOptionalAnswers holds, so the message boxes' table must be at least
// that long; entries beyond that are not part of the copy.
TOptionalAnswers CurrentOptionalAnswers()
{
    TOptionalAnswers answers {};
    const auto& all = MessageBoxes().Answers();
    std::copy_n(all.begin(), answers.size(), answers.begin());
    return answers;
}

// Overwrites the leading entries of the live table and leaves later ones alone. Position is the
// only link between the two arrays, so both must number the messages alike.
void SetOptionalAnswers(const TOptionalAnswers& answers)
{
    std::copy(answers.begin(), answers.end(), MessageBoxes().Answers().begin());
}

// Changes the caller's array only when the dialog ends with 1. The message boxes are not touched
// here; the new answers reach them through SetOptionalAnswers.
bool ShowOptionalMessagesDialog(TOptionalAnswers& answers, QWidget* parent)
{
    TOptionalMsgForm form(answers, parent);
    if (form.exec() != 1)
        return false;
    answers = form.Answers();
    return true;
}

} // namespace vel
