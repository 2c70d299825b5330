/*
 * Asks how a word with capital letters should be capitalized in the user dictionary. The dialog
 * offers three options, each a radio button with a label showing the spellings it allows, and an
 * event filter makes the labels work like the buttons. InstallWordCaseAsker registers a callback
 * that runs the dialog and returns the option's index, 0 to 2, or -1 if it was not confirmed.
 */
#include "ui/proofing/WordCaseForm.h"

#include "services/units/ScreenUnits.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>

namespace vel {

namespace {

QString WordCaseFormQ(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

} // namespace

TAdjustWordCaseForm::TAdjustWordCaseForm(const TWordCaseForms& forms, QWidget* parent)
    : TStdDlgForm(parent)
{
    setObjectName(QStringLiteral("AdjustWordCaseForm"));
    setWindowTitle(QStringLiteral("Add Word To Dictionary"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    auto* explanation = new QLabel(
        QStringLiteral(
            "You are about to add a word containing capital letters to the current user dictionary. "
            "It is important to add this word with proper capitalization. Otherwise, Velmoria might "
            "not be able to detect wrongly capitalized forms of this word nor suggest proper "
            "replacements in the future. Please select one of the following options, then click OK:"),
        this);
    explanation->setWordWrap(true);
    grid->addWidget(explanation, 0, 0, 1, 3);
    const QString captions[3] = {
        QStringLiteral(
            "This word can be written\nentirely in &lower case, and three\ncapitalization patterns are\n"
            "possible for this word:"),
        QStringLiteral(
            "The &first letter of this word is\nalways in upper case, and only\ntwo capitalization "
            "patterns are\npossible for this word:"),
        QStringLiteral("This word is always written\nentirely in &upper case:"),
    };
    const QString lower = WordCaseFormQ(forms.lower);
    const QString title = WordCaseFormQ(forms.title);
    const QString upper = WordCaseFormQ(forms.upper);
    // Each option allows fewer spellings than the one before: for "paris" the first shows paris,
    // Paris and PARIS, the second Paris and PARIS, the third PARIS alone.
    const QString patterns[3] = { lower + '\n' + title + '\n' + upper, title + '\n' + upper, upper };
    QFont bold = font();
    bold.setBold(true);
    for (int i = 0; i < 3; ++i) {
        radios_[size_t(i)] = new QRadioButton(captions[i], this);
        radios_[size_t(i)]->setObjectName(QStringLiteral("RadBtn%1").arg(i + 1));
        patterns_[size_t(i)] = new QLabel(patterns[i], this);
        patterns_[size_t(i)]->setObjectName(QStringLiteral("L%1").arg(i + 1));
        patterns_[size_t(i)]->setFont(bold);
        patterns_[size_t(i)]->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A QLabel has no click signal, so its mouse events are caught in eventFilter.
        patterns_[size_t(i)]->installEventFilter(this);
        grid->addWidget(radios_[size_t(i)], 1, i, Qt::AlignTop);
        grid->addWidget(patterns_[size_t(i)], 2, i);
    }
    radios_[0]->installEventFilter(this);
    // A preselected value of 2 checks the all-capitals option and any other value, 0 included, the
    // middle one. The lower-case option is thus left for the user to pick.
    radios_[size_t(forms.preselected == 2 ? 2 : 1)]->setChecked(true);
    // The wrapped explanation takes the lines it needs at the dialog's width: the dialog is as tall
    // as that, never cutting the text or the patterns below it.
    const int width = std::max(ScaleByUiFont(557), grid->minimumSize().width());
    // The height for this width includes the layout's margins, and with them the room kept at the
    // bottom for the dialog buttons. It is also the minimum height, so the user cannot shrink the
    // dialog below it.
    resize(width, std::max(ScaleByUiFont(208), grid->totalHeightForWidth(width)));
    setMinimumHeight(grid->totalHeightForWidth(width));
}

// The index follows the order of the captions and is what the callback returns. The radio buttons
// share one parent and so exclude each other; the 1 at the end matches the usual preselection.
int TAdjustWordCaseForm::Chosen() const
{
    for (int i = 0; i < 3; ++i)
        if (radios_[size_t(i)]->isChecked())
            return i;
    return 1;
}

// Handles presses and double clicks of any mouse button on a pattern and passes other events to
// the base class. Qt sends a press before a double click, so the option is already picked when the
// second click confirms it. Returning true ends the event here.
bool TAdjustWordCaseForm::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
        return TStdDlgForm::eventFilter(watched, event);
    for (int i = 0; i < 3; ++i) {
        if (watched != patterns_[size_t(i)])
            continue;
        // A pattern stands for its option: a click picks it, a double click also confirms.
        radios_[size_t(i)]->setChecked(true);
        radios_[size_t(i)]->setFocus();
        if (type == QEvent::MouseButtonDblClick)
            DlgButtonClick(watched);
        return true;
    }
    // The first radio button is filtered as well: a double click on it confirms, while a single
    // press goes on to its normal handling.
    if (watched == radios_[0] && type == QEvent::MouseButtonDblClick) {
        radios_[0]->setChecked(true);
        DlgButtonClick(watched);
        return true;
    }
    return TStdDlgForm::eventFilter(watched, event);
}

// The parent is the modal dialog on top, if there is one, so the question appears above the dialog
// that led to it. The main window is held by a QPointer, which turns null when the window goes.
void InstallWordCaseAsker(QWidget& mainWindow)
{
    SetWordCaseAsker([owner = QPointer<QWidget>(&mainWindow)](const TWordCaseForms& forms) {
        QWidget* parent
            = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : owner.data();
        TAdjustWordCaseForm form(forms, parent);
        return form.exec() == 1 ? form.Chosen() : -1;
    });
    // Takes the callback away together with the main window, so that no question is asked after it
    // is gone.
    QObject::connect(&mainWindow, &QObject::destroyed, [] { SetWordCaseAsker(nullptr); });
}

} // namespace vel
