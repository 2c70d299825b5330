/*
 * Lets the user try zooms on the live document and sets a zoom on a document's window. A click or
 * an edit in the dialog goes to ApplyChoice, which runs the Zoom command and then has ShowState
 * read the result back from the document. The controls therefore mirror the document and hold no
 * zoom of their own. Filling them raises the same signals as typing does, so showing_ must be set
 * meanwhile. The default zoom travels separately and is only handed back to the caller.
 */
#include "ui/shell/dispatcher/ZoomForm.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/view/Zoom.h"
#include "services/CommandIds.h"
#include "services/units/ScreenUnits.h"
#include "ui/services/settings/SmallSettingsForms.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/MainForm.h"
#include "ui/widgets/UpDownEdit.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

// Does nothing for a document without a window. A percentage is clamped first, so 700 becomes 500
// and 3 becomes 10; with a fitting mode the percentage is ignored.
void ApplyDocZoom(TDoc& doc, int32_t percent, uint8_t mode)
{
    TDocForm* form = DocFormOf(doc);
    if (!form)
        return;
    if (mode == zmPercent) {
        form->ApplyZoom(std::clamp(percent, kMinZoom, kMaxZoom));
        return;
    }
    form->ApplyZoomMode(mode);
}

TZoomForm::TZoomForm(TDoc& doc, const TZoomOpening& opening, QWidget* parent)
    : TStdDlgForm(parent)
    , doc_(doc)
    , shownDefaultZoom_(opening.defaultZoom)
{
    setWindowTitle(QStringLiteral("Zoom"));
    auto* layout = new QGridLayout(this);
    zoom200 = new QRadioButton(QStringLiteral("&200%"), this);
    zoom100 = new QRadioButton(QStringLiteral("&100%"), this);
    zoom75 = new QRadioButton(QStringLiteral("&75%"), this);
    pageWidth = new QRadioButton(QStringLiteral("&Page width"), this);
    textWidth = new QRadioButton(QStringLiteral("&Text width"), this);
    wholePages = new QRadioButton(QStringLiteral("&Whole pages"), this);
    twoPages = new QRadioButton(QStringLiteral("Tw&o pages"), this);
    // The buttons show the state; none is checked when the zoom is another percentage.
    auto* group = new QButtonGroup(this);
    // Qt refuses to uncheck the checked button of an exclusive group, so going from 100 to 110
    // percent would leave "100%" marked.
    group->setExclusive(false);
    int row = 0;
    for (QRadioButton* button : { zoom200, zoom100, zoom75 })
        layout->addWidget(button, row++, 0);
    auto* percentRow = new QHBoxLayout;
    auto* percentLabel = new QLabel(QStringLiteral("P&ercent:"), this);
    percentEdit = new TUpDownEdit(this);
    percentEdit->SetRange(kMinZoom, kMaxZoom);
    percentEdit->Increment = 10;
    percentLabel->setBuddy(percentEdit);
    percentRow->addWidget(percentLabel);
    percentRow->addWidget(percentEdit);
    percentRow->addWidget(new QLabel(QStringLiteral("%"), this));
    layout->addLayout(percentRow, row, 0);
    // The second column starts again at the top: four fitting modes in rows 0 to 3, then the
    // default button in row 4.
    row = 0;
    for (QRadioButton* button : { pageWidth, textWidth, wholePages, twoPages })
        layout->addWidget(button, row++, 1);
    defaultButton = new QPushButton(QStringLiteral("&Default..."), this);
    layout->addWidget(defaultButton, row, 1, Qt::AlignLeft);
    connect(defaultButton, &QPushButton::clicked, this, [this] {
        // A second visit starts from the value confirmed in the first, not from the one the dialog
        // opened with; cancelling leaves defaultZoom_ as it was.
        int32_t zoom = defaultZoom_.value_or(shownDefaultZoom_);
        if (ShowDefZoomDialog(zoom, this))
            defaultZoom_ = zoom;
    });
    for (QRadioButton* button : { zoom200, zoom100, zoom75, pageWidth, textWidth, wholePages, twoPages }) {
        group->addButton(button);
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, button] { ApplyChoice(button); });
    }
    connect(percentEdit, &QLineEdit::textChanged, this, [this] { ApplyChoice(percentEdit); });
    // The fitting modes need the page layout; Text width also fits the draft view that does not wrap.
    const bool draft = doc.ViewMode != TViewMode::PrintLayout;
    for (QRadioButton* button : { pageWidth, wholePages, twoPages })
        button->setEnabled(!draft);
    textWidth->setEnabled(doc.ViewMode != TViewMode::DraftWrap);
    ShowState();
    const int margin = ScaleByUiFont(8);
    layout->setContentsMargins(margin, margin, margin, DlgButtons().ReservedHeight() + margin);
    resize(
        std::max(sizeHint().width(), ScaleByUiFont(305)), std::max(sizeHint().height(), ScaleByUiFont(215)));
    DlgButtons().PlaceButtons();
    percentEdit->setFocus();
    percentEdit->selectAll();
}

void TZoomForm::ShowState()
{
    // SetValue changes the edit's text, which would reach ApplyChoice as if typed and replace a
    // fitting mode with a plain percentage.
    showing_ = true;
    const int32_t zoom = doc_.Zoom;
    const uint8_t mode = doc_.ZoomMode;
    // An edit that already reads as this zoom is left alone, so the user's typing is not
    // rewritten.
    if (percentEdit->Value() != zoom)
        percentEdit->SetValue(zoom);
    // The percentage buttons also require percent mode: a page-width zoom that happens to come to
    // 100 marks only "Page width".
    zoom200->setChecked(mode == zmPercent && zoom == 200);
    zoom100->setChecked(mode == zmPercent && zoom == 100);
    zoom75->setChecked(mode == zmPercent && zoom == 75);
    pageWidth->setChecked(mode == zmPageWidth);
    textWidth->setChecked(mode == zmTextWidth);
    wholePages->setChecked(mode == zmWholePage);
    twoPages->setChecked(mode == zmTwoPages);
    showing_ = false;
}

void TZoomForm::ApplyChoice(QObject* sender)
{
    if (showing_)
        return;
    // The fitting modes pass the current percentage along unchanged; only the edit and the three
    // fixed buttons replace it.
    int32_t percent = doc_.Zoom;
    uint8_t mode = zmPercent;
    if (sender == percentEdit) {
        const std::optional<int> value = percentEdit->Value();
        // While the edit holds no readable number, for instance when it has just been emptied, the
        // document keeps its last zoom.
        if (!value)
            return;
        percent = *value;
    } else if (sender == zoom200 || sender == zoom100 || sender == zoom75) {
        percent = sender == zoom200 ? 200 : (sender == zoom100 ? 100 : 75);
    } else if (sender == pageWidth) {
        mode = zmPageWidth;
    } else if (sender == textWidth) {
        mode = zmTextWidth;
    } else if (sender == wholePages) {
        mode = zmWholePage;
    } else if (sender == twoPages) {
        mode = zmTwoPages;
    }
    RunCommandWithArg<cmZoom>(TZoomArg { uint16_t(percent), mode });
    // Without exclusivity a click on a checked button unchecks it, and one on another button
    // leaves both checked. Reading the document again sets the marks right.
    ShowState();
    // The bars wait for the Zoom command to end; the status bar's zoom follows each choice now.
    if (TDocForm* window = DocFormOf(doc_))
        window->MainForm().UpdateStatusCells();
}

// The base class handles the click first and sets the modal result. An accepting result is then
// withdrawn if the percentage fails its check; Cancel is exempt, so a bad entry cannot block
// leaving the dialog.
void TZoomForm::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 1 && DlgButtons().LastClicked() != dbkCancel && !percentEdit->ValidateOrBlank())
        SetModalResult(0);
}

TZoomAnswer ShowZoomDialog(TDoc& doc, const TZoomOpening& opening, QWidget* parent)
{
    TZoomForm form(doc, opening, parent);
    TZoomAnswer answer;
    answer.ok = form.exec() == 1;
    // Filled in whatever the result, so a default confirmed before Cancel still reaches the
    // caller.
    answer.defaultZoom = form.ChosenDefaultZoom();
    // The choices were shown while the dialog ran: the status bar shows what the document has now.
    if (TDocForm* window = DocFormOf(doc))
        window->MainForm().RequestUpdateBars();
    return answer;
}

} // namespace vel
