#include "ui/editing/sections/SectionPanel.h"

#include "commands/handlers/NoteHandlers.h"
#include "commands/handlers/SectionHandlers.h"
#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "commands/panels/SectionPanelHandlers.h"
#include "commands/panels/SectionReport.h"
#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/NumberFormats.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/Par.h"
#include "document/pages/PaperSizes.h"
#include "document/pages/Section.h"
#include "document/paint/caret/Caret.h"
#include "editing/EditServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/TypedCommands.h"
#include "editing/formatting/PageParamsStep.h"
#include "editing/insert/InsertCommands.h"
#include "editing/properties/PropertySteps.h"
#include "editing/sections/ApplySectionFormat.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/sections/SectionHighlight.h"
#include "editing/sections/SectionState.h"
#include "editing/sections/SectionSteps.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/editing/notes/NoteForms.h"
#include "ui/shell/mainwin/ControlBoard.h"
#include "ui/widgets/HyperBox.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <limits>

namespace vel {

using namespace hb;

namespace {

// The View option "Mouse Hover Previews".
constexpr int32_t kHoverPreviewFlag = 0x200;

uint8_t& ExpandedCategories()
{
    return GetConfigMan().General().cbCats[0];
}

std::u16string U(std::string_view text)
{
    return Utf8ToUtf16(text);
}

std::u16string Num(int64_t n)
{
    return U(std::to_string(n));
}

std::u16string Kind(int slot)
{
    return U(IsFooterSlot(slot) ? "footer" : "header");
}

// Runs a dialog command on the highlighted section alone.
void RunForSection(TDoc& doc, TSection& section, int command)
{
    CaretIntoSection(doc, section);
    SetThisSectionOnly(true);
    RunCommand(command);
    SetThisSectionOnly(false);
}

} // namespace

TSectionPanel::TSectionPanel(QWidget* parent)
    : TBoardPanelBase(bpSections, QStringLiteral("SectionPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    caption = new QLabel(QStringLiteral("Sections:"), this);
    propsLabel = new QLabel(QStringLiteral("Section properties:"), this);
    for (QLabel* label : { caption, propsLabel }) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    list = new TListBoxEx(this);
    list->setObjectName(QStringLiteral("SectionList"));
    box = new THyperBox(this);
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(caption);
    layout->addWidget(list);
    layout->addWidget(propsLabel);
    layout->addWidget(box, 1);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        TDoc* doc = ActiveDoc();
        if (filling_ || !doc || row < 0 || size_t(row) >= doc->SectionsByIndex.size())
            return;
        SetHighlightedSection(*doc, doc->SectionsByIndex[size_t(row)]);
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        RequestBarRefresh();
        Refresh();
    });
    connect(list, &QListWidget::itemDoubleClicked, this, [] { RunCommand(cmGoToHighlightedSectionStart); });
    list->viewport()->setMouseTracking(true);
    list->viewport()->installEventFilter(this);
    connect(box, &THyperBox::LinkClicked, this,
        [this](const THyperBoxHLink& link, QPoint, int) { ActivateLink(link.id); });
    connect(box, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        auto* menu = new TQtMenu("HYPERBOX", this);
        menu->Popup(box->mapToGlobal(at));
    });
    box->OnGetHint = [](int id, int) -> QString {
        if (id == srlBreakBefore || id == srlBreakAfter)
            return QStringLiteral("Click to change break type");
        if (id == srlColumns)
            return QStringLiteral("Click to change column settings of highlighted section");
        if (id == srlPaper)
            return QStringLiteral("Click to change paper format of highlighted section");
        if (id == srlMargins)
            return QStringLiteral("Click to change page margins of highlighted section");
        if (id == srlPageNumbering)
            return QStringLiteral("Click to change page numbering options of highlighted section");
        if (id == srlLineNumbers)
            return QStringLiteral("Click to change line numbering options of highlighted section");
        if (id == srlFootnotes || id == srlEndnotes)
            return QStringLiteral("Click to change the footnote/endnote options");
        if (id >= srlSlot && id < srlFirstPage) {
            const int slot = (id - srlSlot) / 4;
            const QString kind = IsFooterSlot(slot) ? QStringLiteral("footer") : QStringLiteral("header");
            switch ((id - srlSlot) % 4) {
            case 0:
                return QStringLiteral("Click to create %1 for highlighted section").arg(kind);
            case 1:
                return QStringLiteral("Click to view %1").arg(kind);
            case 2:
                return QStringLiteral("Click to create own %1 for highlighted section").arg(kind);
            default:
                return QStringLiteral("Click to delete %1").arg(kind);
            }
        }
        if (id >= srlSection)
            return QStringLiteral("Click to highlight Section %1").arg(id - srlSection + 1);
        return {};
    };
}

void TSectionPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list never takes more than 100 pixels, nor more than 40 % of the panel.
    list->setFixedHeight(std::max(20, std::min(100, height() * 40 / 100)));
}

TSection* TSectionPanel::Highlighted() const
{
    TDoc* doc = ActiveDoc();
    if (!doc)
        return nullptr;
    return HighlightedSection(*doc);
}

void TSectionPanel::Highlight(TSection* section)
{
    if (TDoc* doc = ActiveDoc(); doc && section)
        SetHighlightedSection(*doc, section);
    Refresh();
}

const std::u16string& TSectionPanel::Text() const
{
    return box->Text;
}

void TSectionPanel::Refresh()
{
    TDoc* doc = ActiveDoc();
    if (!doc) {
        doc_ = nullptr;
        return;
    }
    if (SelectionPreviewRuns(*doc))
        return;
    TSection* highlighted = SectionPanelSection(*doc);
    filling_ = true;
    const int count = int(doc->SectionsByIndex.size());
    if (list->count() != count || doc != doc_) {
        list->clear();
        for (int i = 0; i < count; ++i)
            list->addItem(QStringLiteral("Section %1").arg(i + 1));
    }
    const int row = highlighted ? highlighted->Index : -1;
    if (list->currentRow() != row)
        list->setCurrentRow(row);
    filling_ = false;
    const std::u16string text = highlighted ? SectionReportText(*doc, *highlighted, ExpandedCategories())
                                            : kGrayText + U("<No section selected>") + kGrayText;
    // The text is laid out again when it changes and when the board's width changed.
    if (text != box->Text || doc != doc_ || box->width() != formattedWidth_) {
        box->Text = text;
        box->FormatText();
        box->update();
        formattedWidth_ = box->width();
    }
    doc_ = doc;
}

void TSectionPanel::PreviewRow(int row)
{
    TDoc* doc = ActiveDoc();
    if (!doc)
        return;
    UpdateSectionRanges(*doc);
    if (row < 0 || size_t(row) >= doc->SectionsByIndex.size() || doc->EditedHeaderFooter) {
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        return;
    }
    // The whole section, from its first paragraph to the end of its last.
    const TSection& section = *doc->SectionsByIndex[size_t(row)];
    const TPar* last = doc->ParAt(section.LastPar);
    BeginSelectionPreview(
        *doc, TTextRange { { section.FirstPar, 0 }, { section.LastPar, last ? last->CharCount : 0 } });
}

bool TSectionPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            const bool previews = (GetConfigMan().View().flags & kHoverPreviewFlag) != 0;
            if (previews && QApplication::mouseButtons() == Qt::NoButton && QApplication::activeWindow()) {
                const auto* move = static_cast<QMouseEvent*>(event);
                QListWidgetItem* item = list->itemAt(move->position().toPoint());
                const int row = item ? list->row(item) : -1;
                if (row != hoverRow_) {
                    hoverRow_ = row;
                    PreviewRow(row);
                }
            }
        } else if (event->type() == QEvent::Leave) {
            hoverRow_ = -1;
            PreviewRow(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TSectionPanel::FindLink(const std::u16string& text) const
{
    for (const THyperBoxHLink& link : box->Links()) {
        std::u16string shown;
        for (int32_t i = link.start; i < link.end && size_t(i) < box->Text.size(); ++i)
            if (box->Text[size_t(i)] >= 32)
                shown += box->Text[size_t(i)];
        if (shown.find(text) != std::u16string::npos)
            return link.id;
    }
    return -1;
}

void TSectionPanel::ShowHeaderFooterPreview(TDoc& doc, const TField& mark, const std::u16string& title)
{
    // The header's paragraphs as text, read-only.
    QString text;
    const int32_t last = std::min(mark.Range.End.Par, doc.LastParOfStory(stHeadersFooters));
    for (int32_t p = mark.Range.Start.Par; p <= last; ++p) {
        const TPar* par = doc.ParAt(p);
        if (!par)
            continue;
        if (p > mark.Range.Start.Par)
            text += QLatin1Char('\n');
        for (int32_t i = 0; i + 1 < par->CharCount; ++i) {
            const char16_t c = par->GetChar(i);
            text += c == u'\t' ? QChar(u' ') : c < 32 ? QChar() : QChar(c);
        }
    }
    text.remove(QChar());
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("HeaderFooterPreview"));
    dialog.setWindowTitle(QString::fromStdU16String(title));
    auto* layout = new QVBoxLayout(&dialog);
    auto* view = new QPlainTextEdit(&dialog);
    view->setReadOnly(true);
    view->setPlainText(text);
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 200);
    dialog.exec();
}

void TSectionPanel::HeaderFooterLink(TDoc& doc, TSection& section, int slot, int action)
{
    const std::u16string kind = Kind(slot);
    const int number = section.Index + 1;
    TField* own = SectionSlotMark(section, slot);
    if (action == hfaCreate && own)
        action = 1; // the first section's blank one: it is there already, to be edited
    if (action == hfaCreate || action == hfaCreateOwn) {
        // The page kind must exist before its header or footer can.
        TSection* first = doc.SectionsByIndex.front();
        if ((slot == 4 || slot == 5) && !section.PageSetup.PageFlag2) {
            if (!AskYesNo(Utf16ToUtf8(
                    U("You need to activate \"Different header and footer on the first page of Section ")
                    + Num(number) + U("\" before a First Page ") + kind
                    + U(" can be created.\r\rWould you like Velmoria to activate this option for you?"))))
                return;
            ToggleSectionPageFlag(doc, section, srlFirstPage);
        } else if ((slot == 0 || slot == 2) && !first->PageSetup.FacingPages) {
            if (!AskYesNo(
                    "You need to activate \"All the document sections have different headers/footers on odd "
                    "and even pages\" before specific headers or footers can be created for odd or even "
                    "pages.\r\rWould you like Velmoria to activate this option for you?"))
                return;
            ToggleSectionPageFlag(doc, section, srlOddEven);
        }
        if (doc.EditedHeaderFooter)
            LeaveHeaderFooter(doc);
        TSection* provider = SectionSlotProvider(doc, section, slot);
        const TField* source = provider ? SectionSlotMark(*provider, slot) : nullptr;
        if (!ChangeSectionHeaderFooter(doc, section, slot, action, source))
            return;
        own = SectionSlotMark(section, slot);
        const int32_t page = FirstPageShowing(doc, own);
        if (page < 0) {
            // No page of that kind belongs to the section: nothing is left of the attempt.
            Undo(doc);
            Highlight(&section);
            ShowInfoBox(Utf16ToUtf8(U("This ") + kind
                + U(" cannot be created because currently no page of the required type belongs to Section ")
                + Num(number) + U(".\rPlease create the required page type for Section ") + Num(number)
                + U(", and try again.")));
            return;
        }
        EditHeaderFooter(doc, own, page);
        return;
    }
    if (action == hfaDelete) {
        if (doc.EditedHeaderFooter)
            LeaveHeaderFooter(doc);
        ChangeSectionHeaderFooter(doc, section, slot, hfaDelete, nullptr);
        return;
    }
    // View.
    if (doc.EditedHeaderFooter == own) {
        LeaveHeaderFooter(doc);
        return;
    }
    if (doc.EditedHeaderFooter)
        LeaveHeaderFooter(doc);
    const int32_t page = FirstPageShowing(doc, own);
    if (page < 0) {
        const std::u16string why = U("Currently, none of the document pages use this ") + kind
            + U(". Accordingly, it cannot be viewed or edited in the document window.\r\rTo view or edit "
                "this ")
            + kind + U(" in the document window, please create the appropriate pages for Section ")
            + Num(number)
            + U(", and try again. You might also need to adjust the settings at the bottom of the \"Section "
                "properties\" box.");
        if (own && !IsBlankHeaderFooter(doc, *own)) {
            // What it holds can still be read in a window of its own.
            if (AskYesNo(Utf16ToUtf8(why + U("\r\rWould you like to preview the contents of this ") + kind
                    + U(" in a separate window?"))))
                ShowHeaderFooterPreview(
                    doc, *own, U("Section ") + Num(number) + U(": ") + U(kHeaderFooterSlotNames[slot]));
            return;
        }
        ShowInfoBox(Utf16ToUtf8(why));
        return;
    }
    EditHeaderFooter(doc, own, page);
}

void TSectionPanel::ActivateLink(int id)
{
    TDoc* doc = ActiveDoc();
    TSection* section = Highlighted();
    if (!doc || !section)
        return;
    if (id >= 0 && id <= 6) {
        ExpandedCategories() ^= uint8_t(1u << id);
        Refresh();
        return;
    }
    if (id >= srlSection) {
        if (size_t(id - srlSection) < doc->SectionsByIndex.size())
            Highlight(doc->SectionsByIndex[size_t(id - srlSection)]);
        RequestBarRefresh();
        return;
    }
    if (doc->IsReadOnly())
        return;
    if (id == srlBreakBefore || id == srlBreakAfter) {
        TSection* carrier = id == srlBreakBefore ? SectionBefore(*doc, *section) : section;
        if (!carrier)
            return;
        if (doc->EditedHeaderFooter)
            LeaveHeaderFooter(*doc);
        // The break kind belongs to the section after the break; its mark ends the carrier's text.
        const TPar* last = doc->ParAt(carrier->LastPar);
        MoveCaret(*doc, { carrier->LastPar, last ? std::max(0, last->CharCount - 1) : 0 }, mcDropSelection);
        auto* menu = new TQtMenu("SECTBREAK", this);
        menu->Popup(QCursor::pos());
    } else if (id == srlColumns) {
        RunForSection(*doc, *section, cmColumns);
    } else if (id == srlPaper || id == srlMargins || id == srlLineNumbers) {
        SetPageSettingsPart(id == srlPaper ? pspPaper : id == srlMargins ? pspMargins : pspLineNumbers);
        RunForSection(*doc, *section, cmPageSettings);
        SetPageSettingsPart(pspLast);
    } else if (id == srlPageNumbering) {
        RunForSection(*doc, *section, cmPageNumberingFormat);
    } else if (id == srlMirror || id == srlOddEven || id == srlFirstPage || id == srlSuppressEndnotes) {
        ToggleSectionPageFlag(*doc, *section, id);
    } else if (id == srlFootnoteSeparator || id == srlEndnoteSeparator) {
        ToggleNoteSeparator(*doc, id == srlFootnoteSeparator);
    } else if (id == srlFootnotes || id == srlEndnotes) {
        CaretIntoSection(*doc, *section);
        TQtNoteDialogs dialogs;
        RunSectionNoteDialog(*doc, dialogs, *section, id == srlEndnotes);
    } else if (id >= srlSlot && id < srlFirstPage) {
        HeaderFooterLink(*doc, *section, (id - srlSlot) / 4, (id - srlSlot) % 4);
    }
    RequestBarRefresh();
    Refresh();
    if (doc->Form)
        doc->Form->Activate();
}

TSectionPanel* SectionPanel()
{
    return qobject_cast<TSectionPanel*>(BoardPanel(bpSections));
}

namespace {

// The panel as its commands see it: the board makes the panel when it first shows it, so the
// commands reach it through the board.
class TQtSectionPanelUi final : public ISectionPanel {
public:
    TSection* Highlighted() const override
    {
        const TSectionPanel* panel = SectionPanel();
        return panel ? panel->Highlighted() : nullptr;
    }
    void Refresh() override
    {
        if (TSectionPanel* panel = SectionPanel())
            panel->Refresh();
    }
    void PopInsertBreakMenu() override
    {
        QWidget* parent = SectionPanel();
        if (!parent)
            parent = QApplication::activeWindow();
        auto* menu = new TQtMenu("INSSECTBREAK", parent);
        menu->Popup(QCursor::pos(), true);
    }
};

} // namespace

void InstallSectionPanelCommands()
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    // The panel keeps no state of its own here, so one serves every main window of the run.
    static TQtSectionPanelUi ui;
    RegisterSectionPanelHandlers(*commands, ui, ControlBoardPanels());
}

int SectionPanelChosen()
{
    TSectionPanel* panel = SectionPanel();
    TSection* section = panel && IsControlBoardPanelShown(bpSections) ? panel->Highlighted() : nullptr;
    return section ? section->Index + 1 : 0;
}

} // namespace vel
