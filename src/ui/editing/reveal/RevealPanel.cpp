/*
 * Shows the reveal-formatting report of the active document in a hyperlink box and turns hovering
 * and clicking on its links into selection previews and commands. Refresh builds the report and
 * keeps it in report_, and hints, hover previews and link activation all look up their link ids
 * there. The text in the box and report_ therefore have to come from the same build. Running a
 * link ends with another Refresh.
 */
#include "ui/editing/reveal/RevealPanel.h"

#include "commands/manager/CommandManager.h"
#include "commands/panels/BoardPanels.h"
#include "commands/panels/RevealHandlers.h"
#include "document/doc/Doc.h"
#include "document/model/CompoundFragment.h"
#include "editing/EditServices.h"
#include "editing/reveal/RevealFormatting.h"
#include "editing/selection/SelectionPreview.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/DialogSupport.h"
#include "ui/widgets/HyperBox.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace vel {

namespace {

// Bit of the view settings' flags that Hover tests; while it is clear, pointing at a link starts
// no preview.
constexpr int32_t kHoverPreviewFlag = 0x200;

} // namespace

TRevealPanel::TRevealPanel(QWidget* parent)
    : TBoardPanelBase(bpReveal, QStringLiteral("RevealPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* top = new QHBoxLayout;
    caption = new QLabel(QStringLiteral("Reveal formatting"), this);
    scopeBox = new QComboBox(this);
    compareLabel = new QLabel(QStringLiteral("Comparing formatting:"), this);
    QFont bold = compareLabel->font();
    bold.setBold(true);
    compareLabel->setFont(bold);
    compareLabel->hide();
    top->addWidget(caption);
    top->addWidget(scopeBox, 1);
    top->addWidget(compareLabel, 1);
    layout->addLayout(top);
    box = new THyperBox(this);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(box, 1);
    // Refresh refills this box, which raises the same signal. Without the filling_ test a refill
    // would overwrite the scope setting and call Refresh again from inside itself. Index 1 is the
    // whole scope, index 0 the part.
    connect(scopeBox, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || index < 0)
            return;
        SetRevealWholeScope(index == 1);
        RequestBarRefresh();
        Refresh();
    });
    connect(box, &THyperBox::LinkClicked, this, [this](const THyperBoxHLink& link, QPoint, int doubleClick) {
        // The first click of a double click has run a single-click link already: a second run would
        // open a section and close it again, or open a dialog twice.
        if (doubleClick && !link.doubleClick)
            return;
        ActivateLink(link.id, link.param, (QApplication::keyboardModifiers() & Qt::ControlModifier) != 0);
    });
    connect(box, &THyperBox::HoverChanged, this, [this] { Hover(); });
    connect(box, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new TQtMenu("HYPERBOX", this);
        menu->Popup(box->mapToGlobal(at));
    });
    box->OnGetHint
        = [this](int id, int param) { return Q16(RevealLinkHint(ActiveDoc(), report_, id, param)); };
}

const std::u16string& TRevealPanel::Text() const
{
    return box->Text;
}

// Leaves the box alone while a selection preview runs on the document, so the links under the
// pointer stay as they were. With no active document the old text stays and only doc_ is cleared.
void TRevealPanel::Refresh()
{
    TDoc* doc = ActiveDoc();
    if (!doc) {
        doc_ = nullptr;
        return;
    }
    if (SelectionPreviewRuns(*doc))
        return;
    filling_ = true;
    const TRevealScopeChoices choices = RevealScopeChoices(*doc);
    const QString part = Q16(choices.Part);
    const QString whole = Q16(choices.Whole);
    if (scopeBox->count() != 2 || scopeBox->itemText(0) != part || scopeBox->itemText(1) != whole) {
        scopeBox->clear();
        scopeBox->addItems({ part, whole });
    }
    scopeBox->setCurrentIndex(RevealWholeScope() ? 1 : 0);
    filling_ = false;
    const bool comparing = RevealState(*doc).CompareState != 0;
    caption->setVisible(!comparing);
    scopeBox->setVisible(!comparing);
    compareLabel->setVisible(comparing);
    // The new report is kept even when its text equals the one shown, because link ids and
    // parameters are looked up in it. The box is formatted again only for another text or another
    // document.
    report_ = BuildRevealReport(*doc);
    if (report_.Text != box->Text || doc != doc_) {
        if (doc_ && doc_ != doc)
            RevealState(*doc_).ScrollRow = box->ScrollPosition();
        box->Text = report_.Text;
        int& scroll = RevealState(*doc).ScrollRow;
        box->FormatText(0, &scroll);
        box->update();
    }
    doc_ = doc;
}

// Compares visible text only: characters below 32 inside a link's span are skipped, so markup
// between letters does not prevent a match. An empty search text matches the first link.
std::pair<int, int> TRevealPanel::FindLink(const std::u16string& text) const
{
    for (const THyperBoxHLink& link : box->Links()) {
        std::u16string shown;
        for (int32_t i = link.start; i < link.end && size_t(i) < box->Text.size(); ++i)
            if (box->Text[size_t(i)] >= 32)
                shown += box->Text[size_t(i)];
        if (shown.find(text) != std::u16string::npos)
            return { link.id, link.param };
    }
    return { -1, 0 };
}

void TRevealPanel::Hover()
{
    TDoc* doc = ActiveDoc();
    if (!doc || !(GetConfigMan().View().flags & kHoverPreviewFlag) || !QApplication::activeWindow())
        return;
    const THyperBoxHLink* link = box->HoveredLink();
    const std::vector<TTextRange>* ranges
        = link ? RevealPreviewRanges(report_, link->id, link->param) : nullptr;
    // A link with ranges starts the preview; moving to a link without ranges, or off the links,
    // ends one that runs.
    if (ranges)
        BeginSelectionPreview(*doc, RevealFragment(*ranges));
    else if (SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
}

// The report is rebuilt after the link has run, since the link may have changed the document or
// the selection. The document's window is activated last, which takes the focus back from the
// panel.
void TRevealPanel::ActivateLink(int id, int param, bool ctrl)
{
    TDoc* doc = ActiveDoc();
    if (!doc)
        return;
    RunRevealLink(*doc, report_, id, param, ctrl);
    Refresh();
    if (doc->Form)
        doc->Form->Activate();
}

TRevealPanel* RevealPanel()
{
    // The cast gives null when no panel is there, so callers have to test the result.
    return qobject_cast<TRevealPanel*>(BoardPanel(bpReveal));
}

void InstallRevealPanelCommands()
{
    if (TCommandManager* commands = GetCommandManager())
        RegisterRevealPanelHandlers(*commands, ControlBoardPanels());
}

} // namespace vel
