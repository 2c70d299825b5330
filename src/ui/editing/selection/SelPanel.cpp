#include "ui/editing/selection/SelPanel.h"

#include "commands/panels/BoardPanels.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/Par.h"
#include "document/paint/caret/Caret.h"
#include "document/text/TextExtraction.h"
#include "editing/marks/MarkList.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/DialogSupport.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace vel {

namespace {

constexpr int32_t kSelPanelHoverPreviewFlag = 0x200;

TDoc* SelPanelActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

// The fragments the panel lists: the locked ones when there are any, else the selection (the saved
// one while a preview shows something else).
std::vector<TTextRange> SourceRanges(TDoc& doc, bool& locked)
{
    std::vector<TTextRange> ranges;
    UpdateMarks(doc);
    // The locked fragments are the marks of kind 6; without them the normalised list is not theirs.
    for (const TField* mark : MarkState(doc).LockedRanges)
        if (mark && !IsRangeEmpty(mark->Range))
            ranges.push_back(mark->Range);
    locked = !ranges.empty();
    if (locked)
        return ranges;
    const TSelectionPreview& preview = SelectionPreviewOf(doc);
    const TCompoundFragment* selection = preview.State != 0 ? &preview.SavedSelection : doc.Selection.get();
    if (selection)
        for (int32_t i = 0; i < selection->Count(); ++i)
            if (!IsRangeEmpty((*selection)[i]))
                ranges.push_back((*selection)[i]);
    return ranges;
}

QString ItemText(TDoc& doc, const TTextRange& range)
{
    const TPar* par = doc.ParAt(range.Start.Par);
    if (!par)
        return {};
    const int32_t end = range.End.Par == range.Start.Par ? range.End.Offset : par->CharCount - 1;
    const int32_t to = std::min({ end, par->CharCount - 1, range.Start.Offset + kSelItemChars });
    std::u16string text = to > range.Start.Offset
        ? GetRangeTextInPar(doc, { range.Start, { range.Start.Par, to, 0, 0 } }, 0)
        : u"";
    for (char16_t& c : text)
        if (c < 32)
            c = u' ';
    return Q16(text);
}

} // namespace

TSelPanel::TSelPanel(QWidget* parent)
    : TBoardPanelBase(bpSelection, QStringLiteral("SelPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    caption = new QLabel(this);
    list = new QListWidget(this);
    list->setMouseTracking(true);
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    layout->addWidget(caption);
    layout->addWidget(list, 1);
    connect(list, &QListWidget::itemDoubleClicked, this,
        [this](QListWidgetItem* item) { GoToItem(list->row(item)); });
}

void TSelPanel::Refresh()
{
    TDoc* doc = SelPanelActiveDoc();
    if (doc && SelectionPreviewRuns(*doc))
        return;
    std::vector<QString> texts;
    bool locked = false;
    if (doc) {
        for (const TTextRange& range : SourceRanges(*doc, locked))
            texts.push_back(ItemText(*doc, range));
    }
    locked_ = locked;
    QFont f = caption->font();
    if (texts.empty()) {
        caption->setText(QStringLiteral("<No selected fragments>"));
        f.setBold(false);
        caption->setEnabled(false);
        list->hide();
    } else {
        caption->setText(
            (locked ? QStringLiteral("Locked fragments (%1):") : QStringLiteral("Selected fragments (%1):"))
                .arg(texts.size()));
        f.setBold(true);
        caption->setEnabled(true);
        list->show();
    }
    caption->setFont(f);
    if (texts == texts_)
        return;
    texts_ = texts;
    list->clear();
    for (size_t i = 0; i < texts_.size(); ++i)
        list->addItem(QStringLiteral("%1. %2").arg(i + 1).arg(texts_[i]));
}

void TSelPanel::PreviewItem(int index)
{
    TDoc* doc = SelPanelActiveDoc();
    if (!doc)
        return;
    bool locked = false;
    const std::vector<TTextRange> ranges = SourceRanges(*doc, locked);
    if (index < 0 || size_t(index) >= ranges.size()) {
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        return;
    }
    BeginSelectionPreview(*doc, ranges[size_t(index)]);
}

void TSelPanel::GoToItem(int index)
{
    TDoc* doc = SelPanelActiveDoc();
    if (!doc)
        return;
    bool locked = false;
    const std::vector<TTextRange> ranges = SourceRanges(*doc, locked);
    if (index < 0 || size_t(index) >= ranges.size())
        return;
    TSelectionPreview& preview = SelectionPreviewOf(*doc);
    if (preview.State != 0) {
        // The user's own selection comes back before the caret moves within it.
        const TCompoundFragment saved = preview.SavedSelection;
        const TTextPos caret = preview.SavedCaret;
        FinishSelectionPreview(*doc, false);
        if (saved.Count() > 0) {
            SelectRange(*doc, saved[0], ssReplace | ssNoSelectionChanged);
            doc->Selection->Assign(saved);
            SelectionChanged(*doc);
        }
        doc->Caret = caret;
    }
    if (locked && doc->EditedHeaderFooter)
        RunCommand(cmHeaderFooter);
    // The caret goes to the fragment's start; the selection stays as it is.
    doc->Caret = ranges[size_t(index)].Start;
    if (doc->Form) {
        ScrollToCaret(*doc, 1);
        doc->Form->Invalidate();
        doc->Form->Activate();
    }
}

bool TSelPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list->viewport()) {
        const bool previews = (GetConfigMan().View().flags & kSelPanelHoverPreviewFlag) != 0;
        if (event->type() == QEvent::MouseMove && previews && QApplication::mouseButtons() == Qt::NoButton) {
            const auto* move = static_cast<QMouseEvent*>(event);
            QListWidgetItem* item = list->itemAt(move->position().toPoint());
            const int index = item ? list->row(item) : -1;
            if (index != hoverItem_) {
                hoverItem_ = index;
                PreviewItem(index);
            }
        } else if (event->type() == QEvent::Leave) {
            hoverItem_ = -1;
            PreviewItem(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vel
