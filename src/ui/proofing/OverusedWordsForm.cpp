/*
 * Runs a floating window that looks for repeated words, counts word frequencies and finds overlong
 * sentences in the document the command manager currently targets. A button's handler asks the
 * proofing code for text ranges, and Select puts them into the document as its selection. The
 * frequency list is costly, so RefreshFrequencies builds it on its own page and keeps it until the
 * document's operation ids or the relevant flags change. Row i of the list widget stands for
 * entries_[i], which is how the occurrence and unwanted-word buttons find their data. Settings are
 * written straight into the program configuration, and RefreshControls brings the buttons back in
 * line with them.
 */
#include "ui/proofing/OverusedWordsForm.h"

#include "commands/handlers/NavigationHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/text/TextExtraction.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "editing/undo/UndoStack.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "proofing/writingaids/WordForms.h"
#include "proofing/writingaids/WordUsage.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/languages/LanguageNames.h"
#include "services/settings/ConfigMan.h"
#include "ui/widgets/StringListForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace vel {

namespace {

// The QPointer turns null by itself when the window is destroyed, for instance together with its
// parent. Callers therefore test it before use and may create the window anew.
QPointer<TOverusedWordsForm>& Instance()
{
    static QPointer<TOverusedWordsForm> form;
    return form;
}

// Item data that RefreshFrequencies stores in each row and TFrequencyDelegate reads back: the
// number of occurrences as text, and whether the entry is unwanted.
constexpr int kCountRole = Qt::UserRole + 1;
constexpr int kUnwantedRole = Qt::UserRole + 2;

QFont BoldOf(const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// The widths here must match those in paint: 3 pixels of margin on either side and a gap of 6
// before the count. With a row of 200 and a bold count of 20, the text has 200 - 6 - 26 = 168
// pixels before it counts as cut off.
bool RowIsCutOff(const QStyleOptionViewItem& option, const QString& text, const QString& count)
{
    const int countWidth = QFontMetrics(BoldOf(option.font)).horizontalAdvance(count) + 6;
    return QFontMetrics(option.font).horizontalAdvance(text) > option.rect.width() - 6 - countWidth;
}

// The entry at the left (cut with an ellipsis), its count in bold at the right; unwanted in red.
class TFrequencyDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole row itself, background included, because the base class knows nothing of the
    // count. The bold width of the count is measured first, and the text gets what is left.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // A selected row keeps the highlight's text colour, so that red never lands on the
        // highlight background.
        if (index.data(kUnwantedRole).toBool() && !selected)
            color = Qt::red;
        painter->setPen(color);
        QFont bold = option.font;
        bold.setBold(true);
        const QString count = index.data(kCountRole).toString();
        const int countWidth = QFontMetrics(bold).horizontalAdvance(count) + 6;
        const QRect r = option.rect.adjusted(3, 0, -3, 0);
        painter->setFont(option.font);
        painter->drawText(r.adjusted(0, 0, -countWidth, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetrics(option.font)
                .elidedText(index.data().toString(), Qt::ElideRight, r.width() - countWidth));
        painter->setFont(bold);
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignRight, count);
    }
    // A row is as wide as the list, never as its text: a long phrase is cut with an ellipsis and its
    // count stays in sight.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width of 1 keeps long phrases from widening the rows; the height still comes from
        // the base class and so follows the font.
        return { 1, QStyledItemDelegate::sizeHint(option, index).height() };
    }
    // A row cut off at the right shows whole, with its count, in a hint laid over it.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        // Other help events, such as What's This, go on to the base class.
        if (!event || event->type() != QEvent::ToolTip || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = index.data().toString();
        // The row is measured as far as it can be seen, so a part beyond the viewport's right edge
        // counts as cut off too.
        QStyleOptionViewItem visible = option;
        visible.rect.setRight(std::min(option.rect.right(), view->viewport()->width() - 1));
        if (!RowIsCutOff(visible, text, index.data(kCountRole).toString())) {
            QToolTip::hideText();
            return true;
        }
        // Passing the row's rectangle makes Qt take the hint away once the mouse leaves that row.
        QToolTip::showText(view->viewport()->mapToGlobal(visible.rect.topLeft()),
            text + QStringLiteral("  ") + index.data(kCountRole).toString(), view->viewport(), visible.rect);
        return true;
    }
};

// Watches the Escape key in every window of the program while it lives.
class TEscapeWatch final : public QObject {
public:
    // A filter on the application object sees events before their receivers do, whichever window
    // has the focus. The object must live only as long as the build, since it swallows every
    // Escape meanwhile.
    TEscapeWatch() { qApp->installEventFilter(this); }
    ~TEscapeWatch() override { qApp->removeEventFilter(this); }
    bool Pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Qt sends ShortcutOverride ahead of KeyPress, and both carry a QKeyEvent, which makes the
        // cast valid. Returning true stops the event here, so the Escape that cancels a build does
        // not also reach keyPressEvent and close the window.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            Pressed = true;
            event->accept();
            return true;
        }
        return false;
    }
};

// A reference into the configuration, not a copy: assigning through it changes the settings at
// once.
TOverusedWordsOptions& Options()
{
    return GetConfigMan().overusedWords;
}

// Replaces the document's selection by the given ranges and scrolls to it. Header or footer
// editing is left first, before the new selection is set. An empty list changes nothing.
void Select(TDoc& doc, const std::vector<TTextRange>& ranges)
{
    if (ranges.empty())
        return;
    if (doc.EditedHeaderFooter)
        LeaveHeaderFooter(doc);
    SelectRanges(doc, ranges);
    ScrollToSelection(doc);
    if (doc.Form)
        doc.Form->Invalidate();
}

// An entry lies within one paragraph, so both ends of the range share its Par.
TTextRange RangeOf(const TWordEntry& e)
{
    return { { e.Par, e.Start, 0, 0 }, { e.Par, e.End, 0, 0 } };
}

QString OverusedWordsFormQ(const std::u16string& s)
{
    return QString::fromStdU16String(s);
}

} // namespace

// Builds the three pages, whose order matters: RefreshFrequencies tests for page 1 and
// BrowseOverusedWords opens page 0 or 2. Values are filled in before the signals are connected,
// and RefreshControls comes last because it touches widgets of several pages.
TOverusedWordsForm::TOverusedWordsForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("OverusedWordsForm"));
    setWindowTitle(QStringLiteral("Overused Words"));
    auto* outer = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    outer->addWidget(Pages);

    // Repetitions
    auto* rep = new QWidget(Pages);
    auto* rg = new QGridLayout(rep);
    auto* distLbl = new QLabel(QStringLiteral("&Within this many words:"), rep);
    MinDistUpDnEdt = new QSpinBox(rep);
    MinDistUpDnEdt->setRange(1, 500);
    distLbl->setBuddy(MinDistUpDnEdt);
    rg->addWidget(distLbl, 0, 0);
    rg->addWidget(MinDistUpDnEdt, 0, 1);
    InflectChkBx = new QCheckBox(QStringLiteral("Report i&nflected forms"), rep);
    InflectCustomBtn = new QPushButton(QStringLiteral("&Custom..."), rep);
    HomophoneChkBx = new QCheckBox(QStringLiteral("Report &homophones"), rep);
    HomophoneCustomBtn = new QPushButton(QStringLiteral("C&ustom..."), rep);
    rg->addWidget(InflectChkBx, 1, 0);
    rg->addWidget(InflectCustomBtn, 1, 1);
    rg->addWidget(HomophoneChkBx, 2, 0);
    rg->addWidget(HomophoneCustomBtn, 2, 1);
    NextWordBtn = new QPushButton(QStringLiteral("&Next"), rep);
    PrevWordBtn = new QPushButton(QStringLiteral("&Previous"), rep);
    IgnoreBtn = new QPushButton(QStringLiteral("Always &Ignore"), rep);
    IgnoreListBtn = new QPushButton(QStringLiteral("Words to I&gnore..."), rep);
    rg->addWidget(NextWordBtn, 3, 0);
    rg->addWidget(PrevWordBtn, 3, 1);
    rg->addWidget(IgnoreBtn, 4, 0);
    rg->addWidget(IgnoreListBtn, 4, 1);
    rg->setRowStretch(5, 1);
    Pages->addTab(rep, QStringLiteral(" Repetitions "));

    // Frequencies
    auto* freq = new QWidget(Pages);
    auto* fv = new QVBoxLayout(freq);
    auto* bar = new QHBoxLayout;
    const char* hints[6] = { "Sort in alphabetical order", "Sort by frequency", "Bring unwanted words to top",
        "Group inflected forms", "Report numerals", "Report phrases" };
    const char* texts[6] = { "A-Z", "9-1", "!", "≈", "#", "\"…\"" };
    for (int i = 0; i < 6; ++i) {
        // The index of a button ties together its text, its hint, its flag in the click handler
        // and its checked state in RefreshControls. A new button has to be added in all of these
        // places.
        SortButtons[i] = new QToolButton(freq);
        SortButtons[i]->setText(QString::fromUtf8(texts[i]));
        SortButtons[i]->setToolTip(QString::fromUtf8(hints[i]));
        SortButtons[i]->setCheckable(true);
        bar->addWidget(SortButtons[i]);
    }
    bar->addStretch(1);
    fv->addLayout(bar);
    LstBx = new QListWidget(freq);
    // A view does not own its delegate; the list is passed as parent so that the delegate is
    // deleted with it.
    LstBx->setItemDelegate(new TFrequencyDelegate(LstBx));
    LstBx->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LstBx->setContextMenuPolicy(Qt::CustomContextMenu);
    fv->addWidget(LstBx, 1);
    // Takes the place of the list after an aborted build. RefreshControls shows one or the other
    // according to aborted_.
    AbortedPnl = new QWidget(freq);
    auto* ab = new QVBoxLayout(AbortedPnl);
    auto* abortedLbl = new QLabel(QStringLiteral("Operation aborted by user."), AbortedPnl);
    abortedLbl->setAlignment(Qt::AlignCenter);
    ResumeBtn = new QPushButton(QStringLiteral("Resume"), AbortedPnl);
    ab->addStretch(1);
    ab->addWidget(abortedLbl);
    ab->addWidget(ResumeBtn, 0, Qt::AlignHCenter);
    ab->addStretch(1);
    AbortedPnl->hide();
    fv->addWidget(AbortedPnl, 1);
    auto* occ = new QGridLayout;
    PrevOccBtn = new QPushButton(QStringLiteral("&Previous Occurence"), freq);
    NextOccBtn = new QPushButton(QStringLiteral("&Next Occurence"), freq);
    SelectAllBtn = new QPushButton(QStringLiteral("Select &All Occurences"), freq);
    UnwantedBtn = new QPushButton(QStringLiteral("&Unwanted Words && Phrases..."), freq);
    AddUnwantedBtn = new QPushButton(QStringLiteral("+"), freq);
    RemoveUnwantedBtn = new QPushButton(QStringLiteral("\u2013"), freq);
    occ->addWidget(PrevOccBtn, 0, 0);
    occ->addWidget(NextOccBtn, 0, 1);
    occ->addWidget(SelectAllBtn, 1, 0, 1, 2);
    occ->addWidget(UnwantedBtn, 2, 0);
    auto* pm = new QHBoxLayout;
    pm->addWidget(AddUnwantedBtn);
    pm->addWidget(RemoveUnwantedBtn);
    occ->addLayout(pm, 2, 1);
    fv->addLayout(occ);
    Pages->addTab(freq, QStringLiteral(" Frequencies "));

    // Overlong sentences
    auto* sent = new QWidget(Pages);
    auto* sg = new QGridLayout(sent);
    auto* sizeLbl = new QLabel(QStringLiteral("&Minimum words in a sentence:"), sent);
    SentSizeEdt = new QSpinBox(sent);
    SentSizeEdt->setRange(2, 500);
    sizeLbl->setBuddy(SentSizeEdt);
    sg->addWidget(sizeLbl, 0, 0);
    sg->addWidget(SentSizeEdt, 0, 1);
    NextSentBtn = new QPushButton(QStringLiteral("&Next"), sent);
    PrevSentBtn = new QPushButton(QStringLiteral("&Previous"), sent);
    sg->addWidget(NextSentBtn, 1, 0);
    sg->addWidget(PrevSentBtn, 1, 1);
    sg->setRowStretch(2, 1);
    Pages->addTab(sent, QStringLiteral("Overlong Sentences"));

    filling_ = true;
    // Stored settings may lie outside what the boxes accept, so they are clamped to the same
    // limits as the setRange calls above: a stored distance of 0 shows as 1, one of 900 as 500.
    MinDistUpDnEdt->setValue(std::clamp(Options().minDistance, 1, 500));
    SentSizeEdt->setValue(std::clamp(Options().sentSize, 2, 500));
    filling_ = false;

    connect(MinDistUpDnEdt, qOverload<int>(&QSpinBox::valueChanged), this,
        [](int v) { Options().minDistance = v; });
    connect(
        SentSizeEdt, qOverload<int>(&QSpinBox::valueChanged), this, [](int v) { Options().sentSize = v; });
    // RefreshControls sets this box itself under filling_. Without the test its setChecked would
    // come back here and call RefreshControls again.
    connect(InflectChkBx, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        Options().flags = on ? (Options().flags | owInflected) : (Options().flags & ~owInflected);
        RefreshControls();
    });
    connect(HomophoneChkBx, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_)
            return;
        Options().flags = on ? (Options().flags | owHomophones) : (Options().flags & ~owHomophones);
        RefreshControls();
    });
    connect(NextSentBtn, &QPushButton::clicked, this, [this] { FindSentence(true); });
    connect(PrevSentBtn, &QPushButton::clicked, this, [this] { FindSentence(false); });
    connect(NextWordBtn, &QPushButton::clicked, this, [this] { FindWord(true); });
    connect(PrevWordBtn, &QPushButton::clicked, this, [this] { FindWord(false); });
    // Works on the two ranges that FindWord selected, and does nothing if the selection has since
    // shrunk below two.
    connect(IgnoreBtn, &QPushButton::clicked, this, [this] {
        TDoc* doc = Doc();
        if (!doc || !repetitionSelected_ || !doc->Selection || doc->Selection->Count() < 2)
            return;
        TOverusedWordsLangData& data = GetOverusedWordsLangData(MostUsedLanguage(*doc));
        const std::u16string a = GetRangeTextInPar(*doc, doc->Selection->GetRange(0), 0);
        const std::u16string b = GetRangeTextInPar(*doc, doc->Selection->GetRange(1), 0);
        // The pair is stored as two words with a comma between, such as "there,their", the same
        // form that EditList(2) demands of typed entries. The indexes are rebuilt before the next
        // search can use the data.
        data.IgnoredPairs.push_back(a + u"," + b);
        data.RebuildIndexes();
        StoreOverusedWordsLangData();
        Deselect(*doc, 0);
        // The pair is no longer selected, so the button goes grey until FindWord finds another.
        repetitionSelected_ = false;
        RefreshControls();
    });
    connect(InflectCustomBtn, &QPushButton::clicked, this, [this] { EditList(0); });
    connect(HomophoneCustomBtn, &QPushButton::clicked, this, [this] { EditList(1); });
    connect(IgnoreListBtn, &QPushButton::clicked, this, [this] { EditList(2); });
    connect(UnwantedBtn, &QPushButton::clicked, this, [this] { EditList(3); });
    connect(AddUnwantedBtn, &QPushButton::clicked, this, [this] { ToggleUnwanted(true); });
    connect(RemoveUnwantedBtn, &QPushButton::clicked, this, [this] { ToggleUnwanted(false); });
    connect(PrevOccBtn, &QPushButton::clicked, this, [this] { SelectOccurrence(-1); });
    connect(NextOccBtn, &QPushButton::clicked, this, [this] { SelectOccurrence(1); });
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectOccurrence(0); });
    connect(LstBx, &QListWidget::itemDoubleClicked, this, [this] { SelectOccurrence(0); });
    connect(LstBx, &QListWidget::currentRowChanged, this, [this] { RefreshControls(); });
    connect(LstBx, &QListWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Send to &Clipboard"), this,
            [this] { QApplication::clipboard()->setText(ClipboardText()); });
        menu.exec(LstBx->viewport()->mapToGlobal(p));
    });
    // The first two buttons act as a pair on one flag: "A-Z" sets owAlphabetical and "9-1" clears
    // it, so clicking the active one again changes nothing. The other four flip their own bit.
    for (int i = 0; i < 6; ++i)
        connect(SortButtons[i], &QToolButton::clicked, this, [this, i] {
            int32_t& f = Options().flags;
            const int32_t bits[6]
                = { owAlphabetical, owAlphabetical, owUnwantedFirst, owGroupForms, owNumerals, owPhrases };
            if (i == 0)
                f |= owAlphabetical;
            else if (i == 1)
                f &= ~owAlphabetical;
            else
                f ^= bits[i];
            // The click has already toggled the button on screen; the refresh ends in
            // RefreshControls, which sets it from the flags again.
            RefreshFrequencies();
        });
    connect(Pages, &QTabWidget::currentChanged, this, [this] { RefreshFrequencies(); });
    // An aborted state is kept through ordinary refreshes, so the build starts again only by a
    // forced call like this one.
    connect(ResumeBtn, &QPushButton::clicked, this, [this] {
        aborted_ = false;
        RefreshFrequencies(true);
    });
    resize(360, 420);
    RefreshControls();
}

// The target is asked for on each call and not kept, because the user may switch documents while
// this window stays open. Null is possible, and callers test for it.
TDoc* TOverusedWordsForm::Doc() const
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

bool TOverusedWordsForm::event(QEvent* e)
{
    // The document may have been edited while the window was in the background. The refresh is
    // cheap if nothing relevant has changed.
    if (e->type() == QEvent::WindowActivate)
        RefreshFrequencies();
    // What the window said in the status bar ("Words in sentence: ...") goes with it.
    if (e->type() == QEvent::WindowDeactivate && !building_)
        if (TDoc* doc = Doc(); doc && doc->Form)
            doc->Form->ShowStatusMessage("");
    return QWidget::event(e);
}

void TOverusedWordsForm::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window, as it closes a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TOverusedWordsForm::closeEvent(QCloseEvent* event)
{
    // Read before the base class handles the event, since a window that has been closed is no
    // longer active. If the close was refused, or another window had the keyboard, the focus is
    // left alone.
    const bool active = isActiveWindow();
    QWidget::closeEvent(event);
    if (!event->isAccepted() || !active)
        return;
    // The keys go back to the document the window worked on, not to whatever the main window
    // had the focus on before.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr)
        owner->activateWindow();
    if (TDoc* doc = Doc(); doc && doc->Form)
        doc->Form->Activate();
}

// Derives the state of the controls from the flags, aborted_, repetitionSelected_ and the current
// row. It builds nothing and searches nothing, so it can be called after any change.
void TOverusedWordsForm::RefreshControls()
{
    const int32_t f = Options().flags;
    filling_ = true;
    InflectChkBx->setChecked(f & owInflected);
    HomophoneChkBx->setChecked(f & owHomophones);
    filling_ = false;
    InflectCustomBtn->setEnabled(f & owInflected);
    HomophoneCustomBtn->setEnabled(f & owHomophones);
    IgnoreBtn->setEnabled(repetitionSelected_);
    SortButtons[0]->setChecked(f & owAlphabetical);
    SortButtons[1]->setChecked(!(f & owAlphabetical));
    SortButtons[2]->setChecked(f & owUnwantedFirst);
    SortButtons[3]->setChecked(f & owGroupForms);
    SortButtons[4]->setChecked(f & owNumerals);
    SortButtons[5]->setChecked(f & owPhrases);
    LstBx->setVisible(!aborted_);
    AbortedPnl->setVisible(aborted_);
    const bool any = LstBx->count() > 0 && !aborted_;
    PrevOccBtn->setEnabled(any);
    NextOccBtn->setEnabled(any);
    SelectAllBtn->setEnabled(any);
    const int row = LstBx->currentRow();
    bool unwanted = false;
    // The row is checked against entries_ as well, because the list widget and entries_ are filled
    // in separate steps and row changes are signalled in between.
    if (row >= 0 && size_t(row) < entries_.size() && Doc()) {
        const TOverusedWordsLangData& data = GetOverusedWordsLangData(DocWordFrequencies(*Doc()).Language);
        // A grouped entry holds its forms joined by " / ". One unwanted form is enough to mark the
        // group: for "go / went" with "went" unwanted, the remove button is enabled and the add
        // button is not.
        for (const QString& form :
            OverusedWordsFormQ(entries_[size_t(row)].Text).split(QStringLiteral(" / ")))
            unwanted = unwanted || data.IsUnwanted(form.toStdU16String());
    }
    AddUnwantedBtn->setEnabled(any && row >= 0 && !unwanted);
    RemoveUnwantedBtn->setEnabled(any && row >= 0 && unwanted);
    UnwantedBtn->setEnabled(!aborted_);
    for (QToolButton* b : SortButtons)
        b->setEnabled(!aborted_);
}

// Rebuilds the list when it is out of date, or in any case with force. On another page, without a
// document, during a build or after an abort without force, it merely updates the controls.
void TOverusedWordsForm::RefreshFrequencies(bool force)
{
    TDoc* doc = Doc();
    if (!doc || Pages->currentIndex() != 1 || building_ || (aborted_ && !force)) {
        RefreshControls();
        return;
    }
    aborted_ = false;
    // The part of the flags that makes the list stale. Changes in the remaining bits, taken alone,
    // do not cause a rebuild.
    const int32_t flags = Options().flags & 0x78;
    // The list is kept only if the document, its last and next operation ids and the masked flags
    // are as they were, and its frequency data is still marked as built. EditList and
    // ToggleUnwanted clear that mark after changing the word lists.
    if (!force && doc == builtFor_ && LastOperationId(*doc) == builtLast_
        && NextOperationId(*doc) == builtNext_ && flags == builtFlags_ && DocWordFrequencies(*doc).Built) {
        RefreshControls();
        return;
    }
    // The first form of the current entry is remembered so that the selection survives regrouping:
    // from "go / went" it keeps "go", which is found again whether the new row reads "go" or "go /
    // went".
    const QString remembered = LstBx->currentItem()
        ? LstBx->currentItem()->text().section(QStringLiteral(" / "), 0, 0)
        : QString();
    // A long build lets the window breathe now and then and stops on Esc, pressed in any window.
    TEscapeWatch escape;
    // Must be set before the build starts: the callback processes events, and a click or window
    // activation among them would otherwise start a second build inside the first.
    building_ = true;
    if (doc->Form)
        doc->Form->ShowStatusMessage("Retrieving word frequencies... Press Esc to cancel.");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback handles waiting events for up to 20 milliseconds and returns true to stop the
    // build once Escape has been seen.
    const bool built = BuildWordFrequencies(*doc, [&escape] {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return escape.Pressed;
    });
    QApplication::restoreOverrideCursor();
    building_ = false;
    if (doc->Form)
        doc->Form->ShowStatusMessage("");
    if (!built) {
        // The rows are dropped along with entries_, so no button can act on a stale entry, and
        // builtFor_ is cleared so that the old state no longer passes for current.
        aborted_ = true;
        entries_.clear();
        LstBx->clear();
        builtFor_ = nullptr;
        RefreshControls();
        return;
    }
    entries_ = FrequencyEntries(*doc, Options().flags);
    LstBx->clear();
    int select = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new QListWidgetItem(OverusedWordsFormQ(entries_[i].Text), LstBx);
        item->setData(kCountRole, QString::number(entries_[i].Occurrences.size()));
        item->setData(kUnwantedRole, entries_[i].Unwanted);
        // The comparison goes by whole forms and ignores case, so a remembered "go" does not match
        // "gone". If several rows match, the last one is selected.
        if (!remembered.isEmpty()
            && item->text().split(QStringLiteral(" / ")).contains(remembered, Qt::CaseInsensitive))
            select = int(i);
    }
    // Without a match the last row is selected. An empty list gives 0 - 1 = -1, which means no
    // current row.
    if (select < 0)
        select = LstBx->count() - 1;
    LstBx->setCurrentRow(select);
    builtFor_ = doc;
    builtLast_ = LastOperationId(*doc);
    builtNext_ = NextOperationId(*doc);
    builtFlags_ = flags;
    RefreshControls();
}

// Selects the next or previous pair of repeated words as two ranges and sets repetitionSelected_,
// which enables the ignore button.
void TOverusedWordsForm::FindWord(bool forward)
{
    TDoc* doc = Doc();
    if (!doc)
        return;
    Options().minDistance = MinDistUpDnEdt->value();
    TTextPos from = doc->Caret;
    // From a pair already found, the search goes on at the end of its first word when moving
    // forward, so the second word still lies ahead and can be part of the next pair. Moving back,
    // it starts before the first word.
    if (repetitionSelected_ && HasSelection(*doc) && doc->Selection)
        from = forward ? TTextPos { doc->Selection->GetRange(0).End } : doc->Selection->GetRange(0).Start;
    TOverusedWordsLangData& data = GetOverusedWordsLangData(SpellcheckManager().LanguageAt(*doc, from));
    const auto found = FindRepetition(*doc, from, forward, MinDistUpDnEdt->value(), Options().flags, data);
    if (!found) {
        repetitionSelected_ = false;
        RefreshControls();
        ShowInfoBox("No word repetitions.");
        return;
    }
    Select(*doc, { found->First, found->Second });
    repetitionSelected_ = true;
    RefreshControls();
}

// Selects the sentence found and shows its word count in the status bar. The search starts at the
// beginning of a selection if there is one, otherwise at the caret.
void TOverusedWordsForm::FindSentence(bool forward)
{
    TDoc* doc = Doc();
    if (!doc)
        return;
    Options().sentSize = SentSizeEdt->value();
    const TTextPos from = HasSelection(*doc) ? SelStartOrCaret(*doc) : doc->Caret;
    const auto found = FindOverlongSentence(*doc, from, forward, SentSizeEdt->value());
    if (!found) {
        ShowInfoBox("No overlong sentences.");
        return;
    }
    Select(*doc, { found->first });
    if (doc->Form)
        doc->Form->ShowStatusMessage("Words in sentence: " + std::to_string(found->second));
}

// Takes -1 for the previous occurrence, 1 for the next and 0 for all of them at once. The previous
// and next searches wrap around at the ends.
void TOverusedWordsForm::SelectOccurrence(int which)
{
    TDoc* doc = Doc();
    const int row = LstBx->currentRow();
    if (!doc || row < 0 || size_t(row) >= entries_.size())
        return;
    const auto& occ = entries_[size_t(row)].Occurrences;
    if (occ.empty())
        return;
    if (which == 0) {
        std::vector<TTextRange> ranges;
        for (const TWordEntry& e : occ)
            ranges.push_back(RangeOf(e));
        Select(*doc, ranges);
        return;
    }
    const TTextPos caret = doc->Caret;
    // Compares by paragraph first and by offset within the same paragraph: with the caret in
    // paragraph 3 at offset 15, a word at 10 there is before it, one at 15 is not.
    auto before = [&](const TWordEntry& e) {
        return e.Par < caret.Par || (e.Par == caret.Par && e.Start < caret.Offset);
    };
    const TWordEntry* pick = nullptr;
    if (which < 0) {
        // The last entry that qualifies wins, which relies on the occurrences being in document
        // order. The selected word itself is passed over: with 10 to 15 selected and the caret at
        // 15, it starts before the caret but its end reaches it.
        for (const TWordEntry& e : occ)
            if (before(e) && !(e.Par == caret.Par && e.End >= caret.Offset && HasSelection(*doc)))
                pick = &e;
        if (!pick)
            pick = &occ.back();
    } else {
        // The first entry at or after the caret wins. If the caret stands at the start of a
        // selected word, that word is skipped, or the button would stay on it.
        for (const TWordEntry& e : occ)
            if (!before(e)
                && !(e.Par == caret.Par && e.Start == SelStartOrCaret(*doc).Offset && HasSelection(*doc))) {
                pick = &e;
                break;
            }
        if (!pick)
            pick = &occ.front();
    }
    Select(*doc, { RangeOf(*pick) });
}

// One line per entry in the order shown, with a tab between text and count, so that it pastes as
// two columns into a spreadsheet.
QString TOverusedWordsForm::ClipboardText() const
{
    QString out;
    for (const TFrequencyEntry& e : entries_)
        out += OverusedWordsFormQ(e.Text) + QLatin1Char('\t') + QString::number(e.Occurrences.size())
            + QStringLiteral("\r\n");
    return out;
}

// The index picks the same place in the arrays of lists, titles and labels: 0 inflected forms, 1
// homophones, 2 ignored pairs, 3 unwanted words. The language is the one most used in the
// document; with no document open, language 1033 is taken.
void TOverusedWordsForm::EditList(int which)
{
    TDoc* doc = Doc();
    const int32_t language = doc ? MostUsedLanguage(*doc) : 1033;
    TOverusedWordsLangData& data = GetOverusedWordsLangData(language);
    const std::string name = GetLanguageName(language);
    std::vector<std::u16string>* lists[4]
        = { &data.CustomInflected, &data.CustomHomophones, &data.IgnoredPairs, &data.Unwanted };
    const char* titles[4]
        = { "Inflected forms: %s", "Homophones: %s", "Words to ignore: %s", "Unwanted words: %s" };
    const char* labels[4]
        = { "&Inflected forms:", "&Homophones:", "Word to &ignore:", "&Unwanted words && phrases:" };
    TStringListEditorOptions options;
    options.title
        = QString::fromUtf8(titles[which]).replace(QStringLiteral("%s"), QString::fromStdString(name));
    options.label = QString::fromUtf8(labels[which]);
    // The first three lists hold words separated by commas, with no part empty. Inflected forms
    // and homophones need at least two words, ignored pairs exactly two: "go,went,gone" passes for
    // list 0 and fails for list 2, and "go," fails for each. Unwanted entries get no such check.
    if (which < 3) {
        const size_t needed = which == 2 ? 2 : 0;
        options.addCheck = [needed](const QString& text) {
            const QString t = text.trimmed();
            if (t.isEmpty() || t.endsWith(QLatin1Char(',')))
                return false;
            const QStringList parts = t.split(QLatin1Char(','));
            for (const QString& p : parts)
                if (p.trimmed().isEmpty())
                    return false;
            return needed ? parts.size() == qsizetype(needed) : parts.size() >= 2;
        };
    }
    QStringList items;
    for (const std::u16string& s : *lists[which])
        items << OverusedWordsFormQ(s);
    // The dialog works on a copy, so a cancelled edit leaves the language data as it was.
    if (!EditStringList(items, options, this))
        return;
    lists[which]->clear();
    for (const QString& s : items)
        lists[which]->push_back(s.toStdU16String());
    // The indexes are rebuilt from the new lists before anything is counted again. Clearing Built
    // then marks the document's frequencies as out of date for the forced refresh.
    data.RebuildIndexes();
    StoreOverusedWordsLangData();
    if (doc)
        DocWordFrequencies(*doc).Built = false;
    RefreshFrequencies(true);
}

// Adds or removes every form of the current entry, so a grouped row such as "go / went" changes as
// a whole.
void TOverusedWordsForm::ToggleUnwanted(bool add)
{
    TDoc* doc = Doc();
    const int row = LstBx->currentRow();
    if (!doc || row < 0 || size_t(row) >= entries_.size())
        return;
    TOverusedWordsLangData& data = GetOverusedWordsLangData(DocWordFrequencies(*doc).Language);
    for (const QString& form : OverusedWordsFormQ(entries_[size_t(row)].Text).split(QStringLiteral(" / "))) {
        const std::u16string f = form.toStdU16String();
        auto& u = data.Unwanted;
        // Existing copies are removed in both cases, whatever their capitals. Adding "Very" when
        // "very" is listed therefore leaves one entry, now "Very".
        u.erase(std::remove_if(u.begin(), u.end(),
                    [&](const std::u16string& x) { return CompareIgnoringCase(x, f) == 0; }),
            u.end());
        if (add)
            u.push_back(f);
    }
    StoreOverusedWordsLangData();
    // The counts carry the unwanted mark shown in the list, so they are built anew.
    DocWordFrequencies(*doc).Built = false;
    RefreshFrequencies(true);
}

// Null as long as the window has not been created, or after it has been destroyed.
TOverusedWordsForm* OverusedWordsForm()
{
    return Instance().data();
}

// There is one window for the whole program; the parent matters only for the call that creates it.
// The refresh at the end also covers a window that was already active and so gets no new
// activation event.
TOverusedWordsForm* ShowOverusedWords(QWidget* parent)
{
    if (!Instance())
        Instance() = new TOverusedWordsForm(parent);
    Instance()->show();
    Instance()->raise();
    Instance()->activateWindow();
    Instance()->RefreshFrequencies();
    return Instance().data();
}

void BrowseOverusedWords(QWidget& parent, bool sentences, bool next)
{
    // The window comes up on that page and its own previous or next button is pressed. The keyboard
    // stays in the document, so that the browse keys go on working.
    if (!Instance())
        Instance() = new TOverusedWordsForm(&parent);
    TOverusedWordsForm& form = *Instance();
    // The attribute is set just for this show call and taken back, so that a later
    // ShowOverusedWords activates the window as usual.
    form.setAttribute(Qt::WA_ShowWithoutActivating);
    form.show();
    form.setAttribute(Qt::WA_ShowWithoutActivating, false);
    form.raise();
    form.Pages->setCurrentIndex(sentences ? 2 : 0);
    // Clicking the real button runs the same handler as a click by the user, with the distance or
    // sentence size currently set in the window.
    if (!sentences)
        (next ? form.NextWordBtn : form.PrevWordBtn)->click();
    else
        (next ? form.NextSentBtn : form.PrevSentBtn)->click();
}

} // namespace vel
