#include "ui/editing/sections/SectionPanel.h"

#include "commands/handlers/NoteHandlers.h"
#include "commands/handlers/SectionHandlers.h"
#include "commands/manager/CommandHost.h"
#include "commands/manager/CommandManager.h"
#include "commands/panels/SectionPanelHandlers.h"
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

// Link ids of the text.
enum : int {
    lkBreakBefore = 7,
    lkBreakAfter = 8,
    lkColumns = 9,
    lkPaper = 10,
    lkMargins = 11,
    lkMirror = 12,
    lkSuppressEndnotes = 13,
    lkFootnoteSeparator = 14,
    lkEndnoteSeparator = 15,
    lkPageNumbering = 16,
    lkLineNumbers = 17,
    lkSlot = 18, // + 4 × slot + action (0 create, 1 view, 2 create own, 3 delete)
    lkFirstPage = 42,
    lkOddEven = 43,
    lkFootnotes = 44,
    lkEndnotes = 45,
    lkSection = 46, // + index
};

const char* const kTitles[7] = { "Breaks", "Page Settings", "Column Settings", "Page Numbering",
    "Line Numbers", "Headers/Footers", "Footnotes/Endnotes" };
const char* const kBreakNames[4] = { "continuous section break", "next page section break",
    "even page section break", "odd page section break" };
// The slots in the order the text lists them, and their names.
constexpr int kSlotOrder[6] = { 1, 3, 0, 2, 4, 5 };
const char* const kSlotNames[6] = { "Even Page header", "Odd Page header", "Even Page footer",
    "Odd Page footer", "First Page header", "First Page footer" };

TDoc* ActiveDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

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

std::u16string Link(int id, const std::u16string& text)
{
    return MakeHyperBoxLink(id, text);
}

std::u16string Bold(const std::u16string& text)
{
    return kBold + text + kBold;
}

std::u16string CheckBox(int id, bool on, const std::u16string& text)
{
    return U("\r") + Link(id, std::u16string(1, on ? kChecked : kUnchecked)) + u" " + text;
}

std::u16string SectionLink(int index)
{
    return Link(lkSection + index, U("Section ") + Num(index + 1));
}

bool IsFooter(int slot)
{
    return slot == 2 || slot == 3 || slot == 5;
}

std::u16string Kind(int slot)
{
    return U(IsFooter(slot) ? "footer" : "header");
}

// "Even", "Odd" or "First" with the page kind of a slot.
std::u16string PageKind(int slot)
{
    return U(slot == 0 || slot == 2 ? "Even" : slot == 1 || slot == 3 ? "Odd" : "First");
}

TField* OwnSlot(TSection& section, int slot)
{
    return *HeaderFooterSlots(section)[size_t(slot)];
}

bool IsBlank(TDoc& doc, const TField& mark)
{
    if (mark.Range.Start.Par != mark.Range.End.Par)
        return false;
    const TPar* par = doc.ParAt(mark.Range.Start.Par);
    return !par || par->CharCount <= 1;
}

// The section before this one in document order, or null.
TSection* PreviousSection(TDoc& doc, const TSection& section)
{
    return section.Index > 0 && size_t(section.Index) <= doc.SectionsByIndex.size()
        ? doc.SectionsByIndex[size_t(section.Index - 1)]
        : nullptr;
}

bool ContinuousBefore(TDoc& doc, const TSection& section)
{
    return PreviousSection(doc, section) && section.SectionFormat.BreakKind == sbContinuous;
}

// The nearest earlier section that holds the slot, or null.
TSection* Provider(TDoc& doc, const TSection& section, int slot)
{
    for (int i = section.Index - 1; i >= 0; --i)
        if (TSection* s = doc.SectionsByIndex[size_t(i)]; s && OwnSlot(*s, slot))
            return s;
    return nullptr;
}

// Page numbers in a section's style: the number format codes of sections differ from those of notes.
int NumberCodeOfPageFormat(uint8_t format)
{
    switch (format) {
    case pnLowerLetters:
        return 4;
    case pnUpperLetters:
        return ncUpperLetter;
    case pnLowerRoman:
        return ncLowerRoman;
    case pnUpperRoman:
        return ncUpperRoman;
    default:
        return ncArabic;
    }
}

std::u16string NumberRow(int count, int code)
{
    std::u16string text;
    for (int n = 1; n <= count; ++n)
        text += FormatNumberInStyle(n, code) + U(", ");
    return text + U("...");
}

std::u16string Measure(int32_t twips)
{
    return U(FormatMeasure(twips));
}

// The first page (laid out) that shows the mark as its header or footer; -1 when none does.
int32_t PageShowing(TDoc& doc, const TField* mark)
{
    if (!mark)
        return -1;
    if (!doc.Flag(TModeFlag::PaginationComplete))
        Paginate(doc, PageCount(doc), std::numeric_limits<int32_t>::max());
    for (int32_t i = 0; i < PageCount(doc); ++i)
        if (const TPage* page = PageAt(doc, i);
            page && (page->HeaderMark == mark || page->FooterMark == mark))
            return i;
    return -1;
}

// A page setup change of one section (its first-page and endnote flags) or of every section (mirror
// margins and facing pages belong to the whole document).
void TogglePageFlag(TDoc& doc, TSection& section, int id)
{
    TPageParams change = UnsetPageParams();
    const TPageParams& now = section.PageSetup;
    switch (id) {
    case lkMirror:
        change.MirrorMargins = now.MirrorMargins ? 0 : 1;
        break;
    case lkOddEven:
        change.FacingPages = now.FacingPages ? 0 : 1;
        break;
    case lkFirstPage:
        change.PageFlag2 = now.PageFlag2 ? 0 : 1;
        break;
    default:
        change.PageFlag3 = now.PageFlag3 ? 0 : 1;
        break;
    }
    if (id == lkMirror || id == lkOddEven) {
        ApplySectionFormat(doc, atWholeDocument, nullptr, sfkPageSetup, &change);
        return;
    }
    CaretIntoSection(doc, section);
    const TTextRange range { { section.FirstPar, 0 }, { section.LastPar, 0 } };
    ApplySectionFormat(doc, atThisSection, &range, sfkPageSetup, &change);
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

std::u16string BuildSectionText(TDoc& doc, TSection& section)
{
    const int count = int(doc.SectionsByIndex.size());
    const int k = section.Index;
    const uint8_t expanded = ExpandedCategories();
    TSection* previous = PreviousSection(doc, section);
    TSection* next = k + 1 < count ? doc.SectionsByIndex[size_t(k + 1)] : nullptr;
    const TPageParams& page = section.PageSetup;
    std::u16string out;
    bool first = true;
    for (int cat = count >= 2 ? 0 : 1; cat < 7; ++cat) {
        const bool open = (expanded >> cat) & 1;
        out += U("\r");
        if (!first)
            out += U("\r") + kRule + U("\r");
        first = false;
        out += Link(cat, std::u16string(1, open ? kCollapse : kExpand)) + u" " + kBold + kDoubleLink
            + std::u16string(1, kIdStart) + Num(cat) + kIdEnd + U(kTitles[cat]) + (open ? U(":") : U(""))
            + kBold + kDoubleLink;
        if (!open)
            continue;
        out += U("\r");
        switch (cat) {
        case 0: {
            auto breakName = [](const TSection& s) {
                std::u16string name = U(kBreakNames[std::min<int>(s.SectionFormat.BreakKind, 3)]);
                name[0] = char16_t(std::toupper(name[0]));
                return name;
            };
            if (previous)
                out += Link(lkBreakBefore, breakName(section)) + U(" before.");
            if (next) {
                if (previous)
                    out += U("\r");
                out += Link(lkBreakAfter, breakName(*next)) + U(" after.");
            }
            break;
        }
        case 1: {
            const bool landscape = (page.PageFlag & 1) != 0 || page.PageWidth > page.PageHeight;
            const int paper = FindPaperSize(page.PageWidth, page.PageHeight);
            std::u16string name = paper == kCustomPaperSize
                ? U("custom, ") + Measure(page.PageWidth) + U(" x ") + Measure(page.PageHeight)
                : U(GetPaperSizeName(paper, landscape));
            out += U("Paper format: ") + name + U(", ")
                + U(landscape ? "landscape orientation" : "portrait orientation") + U(". ")
                + Link(lkPaper, U("Change..."));
            out += U("\rMargins: left ") + Measure(page.LeftMargin) + U(", top ") + Measure(page.TopMargin)
                + U(", right ") + Measure(page.RightMargin) + U(", bottom ") + Measure(page.BottomMargin)
                + U(", header ") + Measure(page.HeaderDistance) + U(", footer ")
                + Measure(page.FooterDistance) + U(". ") + Link(lkMargins, U("Change..."));
            if (ContinuousBefore(doc, section)) {
                const TSection* governing = section.PageSection();
                const int g = governing ? governing->Index : k - 1;
                out += U("\r") + Bold(U("Note:")) + U(" The above settings are those of Section ")
                    + Num(k + 1) + U(". Even so, the pages of Section ") + Num(k + 1)
                    + U(" currently display with the margins and page format of ") + SectionLink(g)
                    + U(". This is because Section ") + Num(k + 1) + U(" is separated from ")
                    + SectionLink(k - 1) + U(" by ") + Bold(U("continuous"))
                    + U(" section break(s). If you want the Section ") + Num(k + 1)
                    + U(" pages to display with their own individual settings, you need to change the type "
                        "of "
                        "section break separating Section ")
                    + Num(k + 1) + U(" from ") + SectionLink(k - 1) + U(".\r")
                    + Link(lkBreakBefore, U("Click here to change break type."));
            }
            out += CheckBox(
                lkMirror, page.MirrorMargins != 0, U("Mirror margins in all the document sections"));
            break;
        }
        case 2: {
            const TSectionFormat& f = section.SectionFormat;
            const int columns = UsableColumnCount(f);
            if (columns <= 1)
                out += U("1 column. ");
            else
                out += Num(columns) + U(" columns; ")
                    + U(f.EvenlySpaced ? "equal column width" : "columns can have different widths")
                    + U(f.LineBetween ? "; line between columns" : "") + U(". ");
            out += Link(lkColumns, U("Change..."));
            break;
        }
        case 3: {
            const int code = NumberCodeOfPageFormat(section.PageNumberFormat);
            const int32_t start = section.UsablePageNumberStart();
            out += U("Default number format: ") + NumberRow(5, code) + U("; ")
                + (start < 0 ? U("numbering continues from previous section")
                             : U("numbering starts at ") + FormatNumberInStyle(std::max(start, 0), code))
                + U(". ") + Link(lkPageNumbering, U("Change..."));
            break;
        }
        case 4: {
            if (page.LineNumberCountBy != 0)
                out += U("Start at: ") + Num(page.LineNumberStart) + U("; distance from text: ")
                    + (page.LineNumberDistance == 0 ? U("Auto") : Measure(page.LineNumberDistance))
                    + U("; count by: ") + Num(page.LineNumberCountBy) + U("; ")
                    + U(page.LineNumberRestart == 0       ? "restart numbering each page"
                            : page.LineNumberRestart == 1 ? "restart numbering each section"
                                                          : "continuous numbering")
                    + U(". ");
            else
                out += U("No line numbers. ");
            out += Link(lkLineNumbers, U("Change..."));
            break;
        }
        case 5: {
            auto slotLine = [&](int slot, bool viewOnly) {
                const int base = lkSlot + 4 * slot;
                const std::u16string name = U(kSlotNames[slot]);
                TField* own = OwnSlot(section, slot);
                const std::u16string view = Link(base + 1, U(viewOnly ? "View" : "View / Edit"));
                const std::u16string del = Link(base + 3, U("Delete"));
                if (own && IsBlank(doc, *own) && k == 0)
                    return U("No own ") + name + U(". ") + Link(base + 1, U("Create"));
                if (own)
                    return U(IsBlank(doc, *own) ? "Blank " : "") + name + U(". ") + view + U(" or ") + del;
                TSection* provider = Provider(doc, section, slot);
                TField* inherited = provider ? OwnSlot(*provider, slot) : nullptr;
                if (!provider || (provider->Index == 0 && inherited && IsBlank(doc, *inherited)))
                    return U("No own ") + name + U(". ") + Link(base, U("Create"));
                return U("Section ") + Num(k + 1) + U(" has no defined individual ") + name + U(". The ")
                    + PageKind(slot) + U(" pages of Section ") + Num(k + 1) + U(" are currently using the ")
                    + name + U(" of ") + SectionLink(provider->Index) + U(". ")
                    + Link(base + 2, U("Create own ") + name + U(" for Section ") + Num(k + 1)) + U(".");
            };
            if (!ContinuousBefore(doc, section)) {
                for (const int slot : kSlotOrder)
                    out += slotLine(slot, false) + U("\r");
            } else {
                out += U("The document pages of Section ") + Num(k + 1)
                    + U(" use headers and footers of previous section because Section ") + Num(k + 1)
                    + U(" is separated from previous section by a ") + Bold(U("Continuous"))
                    + U(" Section Break.");
                bool owns = false;
                for (const int slot : kSlotOrder)
                    owns = owns || OwnSlot(section, slot);
                if (owns) {
                    out += U(" But Section ") + Num(k + 1)
                        + U(" still has its own headers/footers that aren't used by any of the document "
                            "pages:\r");
                    for (const int slot : kSlotOrder)
                        if (OwnSlot(section, slot))
                            out += slotLine(slot, true) + U("\r");
                } else {
                    out += U("\r");
                }
            }
            out += CheckBox(lkFirstPage, page.PageFlag2 != 0,
                U("Different header and footer on the first page of Section ") + Num(k + 1))
                       .substr(1);
            out += CheckBox(lkOddEven, page.FacingPages != 0,
                U("Different headers/footers on odd and even pages in all the document sections"));
            break;
        }
        case 6: {
            const TNoteOptions& fn = section.FootnoteOptions;
            const TNoteOptions& en = section.EndnoteOptions;
            auto restart = [](int32_t value, bool foot) {
                const int r = value & 0xFF;
                return U(r == 1          ? "numbering restarts with each new section"
                        : r == 2 && foot ? "numbering restarts on each new page"
                                         : "numbering continues from previous section");
            };
            out += U("Footnote location: ") + U(fn.Position == 2 ? "below text" : "bottom of page")
                + U("; number format: ") + NumberRow(4, fn.NumberFormat)
                + U("; footnote numbering starts at: ")
                + FormatNumberInStyle(std::max(fn.StartNumber, 1), fn.NumberFormat) + U("; ")
                + restart(fn.Restart, true) + U(". ") + Link(lkFootnotes, U("Change..."));
            out += U("\rEndnote location: ") + U(en.Position == 3 ? "end of document" : "end of section")
                + U("; number format: ") + NumberRow(4, en.NumberFormat)
                + U("; endnote numbering starts at: ")
                + FormatNumberInStyle(std::max(en.StartNumber, 1), en.NumberFormat) + U("; ")
                + restart(en.Restart, false) + U(". ") + Link(lkEndnotes, U("Change..."));
            out += CheckBox(lkSuppressEndnotes, page.PageFlag3 != 0, U("Suppress endnotes"));
            out += CheckBox(lkFootnoteSeparator, (doc.NoteSeparators & 1) != 0,
                U("Footnote separators in all the document sections"));
            out += CheckBox(lkEndnoteSeparator, (doc.NoteSeparators & 2) != 0,
                U("Endnote separators in all the document sections"));
            break;
        }
        default:
            break;
        }
    }
    return out;
}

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
    list = new QListWidget(this);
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
        if (id == lkBreakBefore || id == lkBreakAfter)
            return QStringLiteral("Click to change break type");
        if (id == lkColumns)
            return QStringLiteral("Click to change column settings of highlighted section");
        if (id == lkPaper)
            return QStringLiteral("Click to change paper format of highlighted section");
        if (id == lkMargins)
            return QStringLiteral("Click to change page margins of highlighted section");
        if (id == lkPageNumbering)
            return QStringLiteral("Click to change page numbering options of highlighted section");
        if (id == lkLineNumbers)
            return QStringLiteral("Click to change line numbering options of highlighted section");
        if (id == lkFootnotes || id == lkEndnotes)
            return QStringLiteral("Click to change the footnote/endnote options");
        if (id >= lkSlot && id < lkFirstPage) {
            const int slot = (id - lkSlot) / 4;
            const QString kind = IsFooter(slot) ? QStringLiteral("footer") : QStringLiteral("header");
            switch ((id - lkSlot) % 4) {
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
        if (id >= lkSection)
            return QStringLiteral("Click to highlight Section %1").arg(id - lkSection + 1);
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
    const std::u16string text = highlighted ? BuildSectionText(*doc, *highlighted)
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
    TField* own = OwnSlot(section, slot);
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
            TogglePageFlag(doc, section, lkFirstPage);
        } else if ((slot == 0 || slot == 2) && !first->PageSetup.FacingPages) {
            if (!AskYesNo(
                    "You need to activate \"All the document sections have different headers/footers on odd "
                    "and even pages\" before specific headers or footers can be created for odd or even "
                    "pages.\r\rWould you like Velmoria to activate this option for you?"))
                return;
            TogglePageFlag(doc, section, lkOddEven);
        }
        if (doc.EditedHeaderFooter)
            LeaveHeaderFooter(doc);
        TSection* provider = Provider(doc, section, slot);
        const TField* source = provider ? OwnSlot(*provider, slot) : nullptr;
        if (!ChangeSectionHeaderFooter(doc, section, slot, action, source))
            return;
        own = OwnSlot(section, slot);
        const int32_t page = PageShowing(doc, own);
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
    const int32_t page = PageShowing(doc, own);
    if (page < 0) {
        const std::u16string why = U("Currently, none of the document pages use this ") + kind
            + U(". Accordingly, it cannot be viewed or edited in the document window.\r\rTo view or edit "
                "this ")
            + kind + U(" in the document window, please create the appropriate pages for Section ")
            + Num(number)
            + U(", and try again. You might also need to adjust the settings at the bottom of the \"Section "
                "properties\" box.");
        if (own && !IsBlank(doc, *own)) {
            // What it holds can still be read in a window of its own.
            if (AskYesNo(Utf16ToUtf8(why + U("\r\rWould you like to preview the contents of this ") + kind
                    + U(" in a separate window?"))))
                ShowHeaderFooterPreview(
                    doc, *own, U("Section ") + Num(number) + U(": ") + U(kSlotNames[slot]));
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
    if (id >= lkSection) {
        if (size_t(id - lkSection) < doc->SectionsByIndex.size())
            Highlight(doc->SectionsByIndex[size_t(id - lkSection)]);
        RequestBarRefresh();
        return;
    }
    if (doc->IsReadOnly())
        return;
    if (id == lkBreakBefore || id == lkBreakAfter) {
        TSection* carrier = id == lkBreakBefore ? PreviousSection(*doc, *section) : section;
        if (!carrier)
            return;
        if (doc->EditedHeaderFooter)
            LeaveHeaderFooter(*doc);
        // The break kind belongs to the section after the break; its mark ends the carrier's text.
        const TPar* last = doc->ParAt(carrier->LastPar);
        MoveCaret(*doc, { carrier->LastPar, last ? std::max(0, last->CharCount - 1) : 0 }, mcDropSelection);
        auto* menu = new TQtMenu("SECTBREAK", this);
        menu->Popup(QCursor::pos());
    } else if (id == lkColumns) {
        RunForSection(*doc, *section, cmColumns);
    } else if (id == lkPaper || id == lkMargins || id == lkLineNumbers) {
        SetPageSettingsPart(id == lkPaper ? pspPaper : id == lkMargins ? pspMargins : pspLineNumbers);
        RunForSection(*doc, *section, cmPageSettings);
        SetPageSettingsPart(pspLast);
    } else if (id == lkPageNumbering) {
        RunForSection(*doc, *section, cmPageNumberingFormat);
    } else if (id == lkMirror || id == lkOddEven || id == lkFirstPage || id == lkSuppressEndnotes) {
        TogglePageFlag(*doc, *section, id);
    } else if (id == lkFootnoteSeparator || id == lkEndnoteSeparator) {
        ToggleNoteSeparator(*doc, id == lkFootnoteSeparator);
    } else if (id == lkFootnotes || id == lkEndnotes) {
        CaretIntoSection(*doc, *section);
        TQtNoteDialogs dialogs;
        RunSectionNoteDialog(*doc, dialogs, *section, id == lkEndnotes);
    } else if (id >= lkSlot && id < lkFirstPage) {
        HeaderFooterLink(*doc, *section, (id - lkSlot) / 4, (id - lkSlot) % 4);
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
