/*
 * Shows completion proposals in a small list at the caret and steers it from the keyboard while
 * the document keeps the focus. WordCompletionAfterTyping fetches proposals and shows or hides the
 * list; ShowRazedAridList creates the windows on first need, then fills, sizes and places them. An
 * application-wide event filter hands the list's keys to RazedAridListKey, and Enter or a double
 * click ends in AcceptRazedAridSelection. The windows, the filter and the remembered text are
 * function statics shared by all of these, so the window pointers must be tested before use.
 */
#include "ui/proofing/WordCompletionPopup.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fonts/FontManager.h"
#include "document/fonts/RegFont.h"
#include "document/model/CharFormat.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/spelling/WordCompletion.h"
#include "services/CommandIds.h"
#include "services/events/ProgramEvents.h"
#include "ui/shell/docwindow/DocForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

constexpr int kEventShown = 2190;
constexpr int kLeftMargin = 4;

// The QPointer turns null when the form is destroyed, and ShowRazedAridList then makes a new one.
QPointer<TRazedAridForm>& Instance()
{
    static QPointer<TRazedAridForm> form;
    return form;
}
// The keys the list answers itself, taken from the application before anyone else sees them.
QPointer<QObject>& KeyFilter()
{
    static QPointer<QObject> filter;
    return filter;
}
QPointer<TCustomizeRazedAridForm>& Companion()
{
    static QPointer<TCustomizeRazedAridForm> form;
    return form;
}
// The proposal highlighted last, kept while the list stays shown.
QString& RememberedText()
{
    static QString text;
    return text;
}

TDoc* TargetDoc()
{
    TCommandManager* commands = GetCommandManager();
    return commands ? commands->GetTargetDoc() : nullptr;
}

QString Q(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// Items drawn as plain text with a small left margin.
class TProposalDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(option.font);
        // The inset on both sides matches the 2 * kLeftMargin in sizeHint: an item 100 wide leaves
        // 92 for its text.
        painter->drawText(option.rect.adjusted(kLeftMargin, 0, -kLeftMargin, 0),
            Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
    }
    // The height is exactly one font line. ShowRazedAridList relies on this when it sizes the list
    // as rows times fm.height().
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics fm(option.font);
        return { fm.horizontalAdvance(index.data().toString()) + 2 * kLeftMargin, fm.height() };
    }
};

// Keys typed in the document reach the list before the hot keys take them.
class TListKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees the events of all its objects; returning true keeps
    // an event from its receiver.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::FocusOut && IsRazedAridListShown()) {
            // Losing the focus to another window than the list's hides the list.
            QTimer::singleShot(0, [] {
                QWidget* focus = QApplication::focusWidget();
                TDoc* doc = TargetDoc();
                TDocForm* form = doc ? DocFormOf(*doc) : nullptr;
                if (!form || focus != &form->View())
                    HideRazedAridList();
            });
            return false;
        }
        if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || !IsRazedAridListShown())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Shift+Down or Ctrl+Home stay with the document. The keypad modifier is let through so
        // that the keypad's Enter and arrows work too.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            break;
        // Escape lands here as well, so the filter does not take it, although RazedAridListKey can
        // handle it.
        default:
            return false;
        }
        TDoc* doc = TargetDoc();
        TDocForm* form = doc ? DocFormOf(*doc) : nullptr;
        // The filter can see the same key press for other receivers, such as the window around the
        // view; only the one sent to the target document's view counts.
        if (!form || watched != &form->View())
            return false;
        // Qt sends ShortcutOverride before it tries the shortcuts. Accepting it makes the key
        // arrive as an ordinary KeyPress, which comes back through this filter and reaches the
        // call below.
        if (type == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        return RazedAridListKey(*doc, key->key());
    }
};

} // namespace

// The document's font at the caret: its face, its size as the zoom shows it (at least 8 points), bold
// and italic as there.
QFont ProposalFont(const TDoc& doc, const QFont& base)
{
    QFont font = base;
    // Looks at the character before the caret, the one just typed; at offset 0 it stays at 0.
    const TTextPos at { doc.Caret.Par, std::max(0, doc.Caret.Offset - 1), 0, 0 };
    if (TFontManager* fonts = FontManager()) {
        const int32_t handle = GetCharAttrAt(doc, at, csFont);
        if (TRegFont* regFont = handle > 0 ? fonts->Font(TFontHandle(handle)) : nullptr)
            font.setFamily(QString::fromStdU16String(regFont->Name));
    }
    // The size is in half points: 24 is 12 points, shown as 18 at 150% zoom, while at 50% the
    // resulting 6 is raised to 8. A size of 0 or less counts as 12 points.
    const int32_t halfPoints = GetCharAttrAt(doc, at, csSize);
    const double zoom = std::max(doc.AppliedZoom, 1) / 100.0;
    const double points = halfPoints > 0 ? halfPoints / 2.0 * zoom : 12.0 * zoom;
    font.setPointSizeF(std::max(8.0, points));
    font.setBold(GetCharAttrAt(doc, at, csBold) == 1);
    font.setItalic(GetCharAttrAt(doc, at, csItalic) == 1);
    return font;
}

namespace {

// Needs an existing companion, which ShowRazedAridList creates together with the list.
// QRect::right() is the last pixel inside, hence the + 1: a list at x 100 and 200 wide puts the
// button at 300. If it would pass the screen's right edge it goes to the left side; the bottom
// edges line up either way.
void PlaceCompanion(const QRect& list)
{
    TCustomizeRazedAridForm& c = *Companion();
    c.adjustSize();
    const QScreen* screen = QApplication::screenAt(list.center());
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    int x = list.right() + 1;
    if (x + c.width() > work.right())
        x = list.left() - c.width();
    c.move(x, list.bottom() - c.height() + 1);
    c.show();
}

} // namespace

// The window flag, the show attribute and the focus policies all refuse the focus. If the list
// took it, the view's FocusOut would make the key filter hide the list.
TRazedAridForm::TRazedAridForm()
    : QFrame(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("RazedAridForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    LstBx = new QListWidget(this);
    LstBx->setFocusPolicy(Qt::NoFocus);
    LstBx->setFrameShape(QFrame::NoFrame);
    LstBx->setUniformItemSizes(true);
    LstBx->setItemDelegate(new TProposalDelegate(LstBx));
    LstBx->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(LstBx);
    // An empty text means there is no current row and must not overwrite the remembered proposal.
    connect(LstBx, &QListWidget::currentTextChanged, this, [](const QString& text) {
        if (!text.isEmpty())
            RememberedText() = text;
    });
    // The first click of the pair has already made the row current, so accepting the current row
    // is enough.
    connect(LstBx, &QListWidget::itemDoubleClicked, this, [] {
        if (TDoc* doc = TargetDoc())
            AcceptRazedAridSelection(*doc);
    });
}

TCustomizeRazedAridForm::TCustomizeRazedAridForm()
    : QFrame(
        nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("CustomizeRazedAridForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    OptionsBtn = new QToolButton(this);
    OptionsBtn->setFocusPolicy(Qt::NoFocus);
    OptionsBtn->setAutoRaise(true);
    OptionsBtn->setText(QStringLiteral("\u2026"));
    OptionsBtn->setToolTip(QStringLiteral("Razed Arid options"));
    layout->addWidget(OptionsBtn);
    connect(OptionsBtn, &QToolButton::clicked, this, [] {
        // Hidden first, since these windows stay on top and would cover what the command opens.
        HideRazedAridList();
        RunCommand(cmRazedArid);
    });
}

TRazedAridForm* RazedAridList()
{
    return Instance().data();
}

TCustomizeRazedAridForm* RazedAridCompanion()
{
    return Companion().data();
}

bool IsRazedAridListShown()
{
    return Instance() && Instance()->isVisible();
}

// Forgetting the text makes the next showing start at the best proposal. The key filter stays
// installed but lets events pass while the list is hidden.
void HideRazedAridList()
{
    if (Companion())
        Companion()->hide();
    if (Instance())
        Instance()->hide();
    RememberedText().clear();
}

// Also called while the list is visible: it then refreshes in place and keeps the highlighted
// proposal if that is still offered.
void ShowRazedAridList(TDoc& doc)
{
    const TCompletionState& state = CompletionState();
    TDocForm* docForm = DocFormOf(doc);
    if (state.Proposals.empty() || !docForm) {
        HideRazedAridList();
        return;
    }
    if (!Instance()) {
        // The filter is a child of the form and is destroyed with it, which leaves KeyFilter()
        // null.
        Instance() = new TRazedAridForm;
        Companion() = new TCustomizeRazedAridForm;
        KeyFilter() = new TListKeyFilter(Instance().data());
    }
    TRazedAridForm& form = *Instance();
    // Read before show() changes it. Installing the same filter again on a later showing moves it
    // to the front instead of adding it twice.
    const bool wasShown = form.isVisible();
    // The list answers its keys before the hot keys: the application asks the filter installed last
    // first, and a window made after the list's first showing (the hot keys of a new main window, a
    // ruler, a floating bar) would otherwise take Enter from it.
    if (!wasShown)
        if (KeyFilter())
            qApp->installEventFilter(KeyFilter());
    TDocView& view = docForm->View();
    const QRect caret = view.CaretRect();
    const QFont font = ProposalFont(doc, view.font());
    form.LstBx->setFont(font);
    const QFontMetrics fm(font);
    int width = 0;
    for (const TCompletionProposal& p : state.Proposals)
        width = std::max(width, fm.horizontalAdvance(Q(p.Text)));
    const QScreen* screen = QApplication::screenAt(view.mapToGlobal(caret.center()));
    if (!screen)
        screen = QApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 4096, 4096);
    const int rows = int(state.Proposals.size());
    // At most two fifths of the screen's work area: a height of 1080 with 20-pixel lines gives 432
    // / 20 = 21 rows, and never less than one.
    const int maxRows = std::max(1, work.height() * 2 / 5 / std::max(fm.height(), 1));
    const int shownRows = std::min(rows, maxRows);
    // Adds the delegate's margins, 2 spare pixels and, when rows are cut off, the scroll bar: a
    // widest text of 100 gives 110 without a bar.
    width
        += 2 * kLeftMargin + 2 + (rows > shownRows ? form.LstBx->verticalScrollBar()->sizeHint().width() : 0);
    const int height = shownRows * fm.height() + 2;
    form.LstBx->setVerticalScrollBarPolicy(rows > shownRows ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    form.LstBx->setFixedSize(width, height);
    form.setFixedSize(width + 2, height + 2);
    // Below the caret line; near the bottom of the screen above it, the best proposal nearest.
    const QPoint lineBottom = view.mapToGlobal(caret.bottomLeft());
    const QPoint lineTop = view.mapToGlobal(caret.topLeft());
    const int typedWidth = fm.horizontalAdvance(Q(CompletionTypedText(doc)));
    // Moves left by the typed text so that proposals line up with the start of the word: caret at
    // 300, 40 typed and a margin of 4 give 256. The inner max keeps the upper bound from falling
    // below the lower one, which std::clamp does not allow, when the form is wider than the
    // screen.
    int left = std::clamp(lineBottom.x() - typedWidth - kLeftMargin, work.left(),
        std::max(work.left(), work.right() - form.width()));
    int top = lineBottom.y() + 1;
    const bool above = top + form.height() > work.bottom();
    if (above)
        top = lineTop.y() - form.height() - 1;
    // AcceptRazedAridSelection needs this to turn a row back into a proposal index, so it must
    // match the order filled in below.
    form.Above = above;
    // Copied before the refill, because selecting a row overwrites the remembered text.
    const QString keep = wasShown ? RememberedText() : QString();
    form.LstBx->clear();
    for (int i = 0; i < rows; ++i) {
        // Above the line, with 5 rows, row 0 shows proposal 4 and row 4 shows proposal 0, the
        // best.
        const int k = above ? rows - 1 - i : i;
        form.LstBx->addItem(Q(state.Proposals[size_t(k)].Text));
    }
    int selected = above ? rows - 1 : 0;
    for (int i = 0; i < rows && !keep.isEmpty(); ++i)
        if (form.LstBx->item(i)->text() == keep)
            selected = i;
    // This also remembers the text through the currentTextChanged handler, so the next refresh
    // keeps this proposal.
    form.LstBx->setCurrentRow(selected);
    // It does not jitter while typing: it moves when its top changes or it must go further left.
    if (!wasShown || form.y() != top || left < form.x())
        form.move(left, top);
    else
        left = form.x();
    if (!wasShown)
        PlayEventSound(kEventShown);
    form.show();
    form.raise();
    // Comes last because the companion is placed from the list's final position and size.
    PlaceCompanion(form.frameGeometry());
}

// ProposeCompletions has to run first: ShowRazedAridList reads the state it leaves.
void WordCompletionAfterTyping(TDoc& doc)
{
    if (ProposeCompletions(doc))
        ShowRazedAridList(doc);
    else
        HideRazedAridList();
}

bool AcceptRazedAridSelection(TDoc& doc)
{
    if (!IsRazedAridListShown())
        return false;
    TRazedAridForm& form = *Instance();
    const int row = form.LstBx->currentRow();
    const int rows = form.LstBx->count();
    // Row and count are already taken, and the list is gone before the document changes.
    HideRazedAridList();
    if (row < 0 || row >= rows)
        return false;
    // Undoes the reversed order: with 5 rows above the line, row 4 is proposal 0.
    const size_t index = size_t(form.Above ? rows - 1 - row : row);
    const bool accepted = AcceptCompletion(doc, index);
    if (TDocForm* docForm = DocFormOf(doc))
        docForm->UpdateCaret();
    return accepted;
}

bool RazedAridListKey(TDoc& doc, int qtKey)
{
    if (!IsRazedAridListShown())
        return false;
    QListWidget& list = *Instance()->LstBx;
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter counts as taken whatever this answers, so it does not reach the document too.
        AcceptRazedAridSelection(doc);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End: {
        // The list moves its own selection, as if the key were pressed in it.
        QKeyEvent press(QEvent::KeyPress, qtKey, Qt::NoModifier);
        // This passes through the application's filter again, but the receiver is now the list and
        // not the view, so the filter lets it by and there is no loop.
        QApplication::sendEvent(&list, &press);
        QKeyEvent release(QEvent::KeyRelease, qtKey, Qt::NoModifier);
        QApplication::sendEvent(&list, &release);
        if (list.currentItem())
            RememberedText() = list.currentItem()->text();
        return true;
    }
    case Qt::Key_Escape:
        HideRazedAridList();
        return true;
    default:
        return false;
    }
}

} // namespace vel
