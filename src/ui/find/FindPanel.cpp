/*
 * Searches the open documents while the user types and lists the hits as links that preview,
 * select or replace them. An edit stores its text in the shared find session and restarts the
 * search; a zero-interval timer then collects hits slice by slice, and the list is rebuilt once
 * every document in scope is done. The model decides on scope, caption, button states and when a
 * rebuild is due, while the hits themselves are kept per document. The find/replace window uses
 * the same session, so the panel stops searching and disables its inputs while that window is
 * visible.
 */
#include "ui/find/FindPanel.h"

#include "commands/panels/BoardPanels.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "find/QuickFind.h"
#include "find/QuickFindPanel.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/find/FindReplaceForm.h"
#include "ui/widgets/DialogSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vel {

namespace {

// The bit of the view flags that HoverLink tests; without it, hovering over a hit starts no
// preview.
constexpr int32_t kHoverPreviewFlag = 0x200;

// Document text and file names go through here before they enter the markup, so a hit such as
// "a<b" shows as text and does not open a tag.
QString Html(const std::u16string& text)
{
    return Q16(text).toHtmlEscaped();
}

// Links are resolved against this list, and ResultRows receives it too, so both must see the
// documents in the same order. The pointers are borrowed from the dispatcher, which is why the
// list is made anew for each use.
std::vector<TDoc*> OpenDocList()
{
    std::vector<TDoc*> open;
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        for (const auto& doc : dispatcher->OpenDocs())
            open.push_back(doc.get());
    return open;
}

QString ResultLink(const TQuickFindLink& link)
{
    return QString::fromStdString(QuickFindLinkAddress(link));
}

// A line of the results as rich text: emphasis in bold, hit lines in a table whose shaded rows take
// the panel's shade.
QString RowHtml(const TQuickFindResultRow& row, const QString& shade)
{
    switch (row.What) {
    case TQuickFindResultRow::Message:
        return QStringLiteral("<p>%1</p>").arg(Html(row.Text));
    case TQuickFindResultRow::Group:
        // One pass of arguments: a file name's own "%4" stays as it is.
        return QStringLiteral("<p><a href=\"%1\">%2</a> <b>%3</b> (%4)</p>")
            .arg(ResultLink(row.Link), Html(row.Text), Html(row.Title), QString::number(row.Number));
    case TQuickFindResultRow::Note:
        return QStringLiteral("<p><b>%1</b>%2</p>").arg(Html(row.Title), Html(row.Text));
    case TQuickFindResultRow::Hit:
        break;
    }
    // A hit yields only a table row; RebuildResults supplies the table tags around it.
    QString html
        = row.Shaded ? QStringLiteral("<tr bgcolor=\"%1\"><td>").arg(shade) : QStringLiteral("<tr><td>");
    html += QStringLiteral("%1.&nbsp;<a href=\"%2\">%3<b>%4</b>%5</a>")
                .arg(QString::number(row.Number), ResultLink(row.Link), Html(row.Before), Html(row.Found),
                    Html(row.After));
    if (row.ReplaceLink.What != TQuickFindLink::None)
        html += QStringLiteral(" <a href=\"%1\">%2</a>")
                    .arg(ResultLink(row.ReplaceLink), QString::fromUtf8(quickfindtext::kReplaceLink));
    return html + QStringLiteral("</td></tr>");
}

// Answers no to every question and drops messages, so a search or replacement started from the
// panel opens no message boxes through it. It is used only where the session has no handler of its
// own. It lives on the stack, so the saved pointer must be put back before the function ends.
class TPanelFindUi final : public IFindUi {
public:
    bool Confirm(const std::string&, int) override { return false; }
    void Inform(const std::string&) override { }
};

} // namespace

// Builds the controls from top to bottom, then the timer, then the connections. The scope box is
// connected after its first items are added, so filling it does not start a search.
TFindPanel::TFindPanel(QWidget* parent)
    : TBoardPanelBase(bpFind, QStringLiteral("FindPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* scopeRow = new QHBoxLayout;
    scopeBox = new QComboBox(this);
    // The scope travels as item data because positions shift when SyncScopeChoices inserts an
    // entry in the middle.
    scopeBox->addItem(QStringLiteral("Search current document"), int(qfsCurrent));
    scopeBox->addItem(QStringLiteral("Search all documents"), int(qfsAll));
    optionsButton = new QToolButton(this);
    optionsButton->setText(QStringLiteral("..."));
    optionsButton->setToolTip(QStringLiteral("Search options"));
    scopeRow->addWidget(scopeBox, 1);
    scopeRow->addWidget(optionsButton);
    layout->addLayout(scopeRow);
    layout->addWidget(new QLabel(QStringLiteral("Find what:"), this));
    auto* findRow = new QHBoxLayout;
    findBox = new QComboBox(this);
    findBox->setEditable(true);
    // Without this the box would add the typed text to its own list when Enter is pressed.
    findBox->setInsertPolicy(QComboBox::NoInsert);
    moreButton = new QToolButton(this);
    moreButton->setText(QStringLiteral(">>"));
    moreButton->setToolTip(QStringLiteral("More"));
    findRow->addWidget(findBox, 1);
    findRow->addWidget(moreButton);
    layout->addLayout(findRow);
    replaceLabel = new QLabel(QStringLiteral("Replace with:"), this);
    replaceBox = new QComboBox(this);
    replaceBox->setEditable(true);
    replaceBox->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(replaceLabel);
    layout->addWidget(replaceBox);
    auto* captionRow = new QHBoxLayout;
    caption = new QLabel(QStringLiteral("Results:"), this);
    cancelButton = new QToolButton(this);
    cancelButton->setText(QStringLiteral("x"));
    cancelButton->setToolTip(QStringLiteral("Cancel search"));
    captionRow->addWidget(caption, 1);
    captionRow->addWidget(cancelButton);
    layout->addLayout(captionRow);
    results = new QTextBrowser(this);
    // The links are commands and not pages, so the browser must not follow them; anchorClicked
    // still arrives and OpenLink handles it.
    results->setOpenLinks(false);
    results->setObjectName(QStringLiteral("FindPanelResults"));
    layout->addWidget(results, 1);
    auto* buttons = new QHBoxLayout;
    selectAllButton = new QPushButton(QStringLiteral("Select All"), this);
    replaceAllButton = new QPushButton(QStringLiteral("Replace All"), this);
    buttons->addWidget(selectAllButton);
    buttons->addWidget(replaceAllButton);
    layout->addLayout(buttons);
    // Safe to call before the timer exists, because the panel is not visible yet and SetMore then
    // skips RebuildResults.
    SetMore(false);

    sliceTimer_ = new QTimer(this);
    // With an interval of 0 the timer fires whenever the event loop has handled its pending
    // events, so keystrokes get in between two slices.
    sliceTimer_->setInterval(0);
    connect(sliceTimer_, &QTimer::timeout, this, [this] {
        if (!SearchSlice())
            sliceTimer_->stop();
    });
    // textEdited reports typing only. Text set from code stays silent, so such callers have to
    // start the search themselves.
    connect(findBox->lineEdit(), &QLineEdit::textEdited, this, [this] { TextEdited(); });
    connect(findBox, &QComboBox::activated, this, [this] { TextEdited(); });
    // The hits do not depend on the replacement text, so it is stored without a new search.
    connect(replaceBox->lineEdit(), &QLineEdit::textEdited, this,
        [this] { FindSession().ReplaceText = U16(replaceBox->currentText()); });
    // Enter finds the next hit in the target document with the options the panel derives from the
    // session's. The session is shared, so its own options and handler are put back afterwards.
    connect(findBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        TCommandManager* commands = GetCommandManager();
        TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
        if (!doc || WindowShown())
            return;
        TFindSession& session = FindSession();
        const uint8_t options = session.Options;
        session.Options = TQuickFindPanelModel::SearchOptions(options);
        TPanelFindUi ui;
        IFindUi* saved = session.Ui();
        if (!saved)
            session.SetUi(&ui);
        session.FindNext(*doc);
        session.SetUi(saved);
        session.Options = options;
    });
    connect(replaceBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        AddToHistory(GetConfigMan().findReplace.replaceHistory, U16(replaceBox->currentText()), true, 25);
    });
    findBox->lineEdit()->installEventFilter(this);
    replaceBox->lineEdit()->installEventFilter(this);
    // This signal also comes when code changes the index, and SyncScopeChoices relies on that to
    // restart the search when the scope falls back.
    connect(scopeBox, &QComboBox::currentIndexChanged, this, [this] {
        model_.Scope = scopeBox->currentData().toInt();
        RestartSearch();
    });
    connect(moreButton, &QToolButton::clicked, this, [this] { SetMore(!model_.More); });
    // Cancelling means searching for an empty text, which clears the hits and lets the timer stop
    // at its next tick.
    connect(cancelButton, &QToolButton::clicked, this, [this] { SetFindText(QString()); });
    connect(selectAllButton, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(results, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OpenLink(url); });
    connect(results, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
        [this](const QUrl& url) { HoverLink(url); });
    connect(optionsButton, &QToolButton::clicked, this, [this] {
        // The menu is made on the first click and found again among the panel's direct children on
        // later ones.
        auto* menu = findChild<TQtMenu*>(QString(), Qt::FindDirectChildrenOnly);
        if (!menu)
            menu = new TQtMenu("FINDPANEL", this);
        menu->Popup(optionsButton->mapToGlobal(QPoint(0, optionsButton->height())), true);
        RestartSearch();
    });
}

bool TFindPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Escape in either box gives the keyboard back to the document.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        TCommandManager* commands = GetCommandManager();
        if (TDoc* doc = commands ? commands->GetTargetDoc() : nullptr; doc && doc->Form) {
            doc->Form->Activate();
            // The key is consumed only when a document could take the focus; otherwise it goes on
            // to the edit box as usual.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Looks through the top-level widgets for a visible find/replace window. One that exists but is
// hidden does not count.
bool TFindPanel::WindowShown() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFindReplaceForm*>(w) && w->isVisible())
            return true;
    return false;
}

// The documents to search now, worked out again on each call because the active document, the open
// ones and the scope can change in between. Without a dispatcher the list is empty.
std::vector<TDoc*> TFindPanel::ScopeDocs() const
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return {};
    return model_.ScopeDocs(OpenDocList(), dispatcher->GetActiveDoc(), ProjectScopeOffered());
}

bool TFindPanel::ProjectScopeOffered()
{
    const TDocDispatcher* dispatcher = GetDocDispatcher();
    return dispatcher
        && TQuickFindPanelModel::ProjectScopeOffered(
            dispatcher->Project() != nullptr, dispatcher->OpenDocs().size());
}

// Adds or removes the project entry so that it matches what is offered now. The entry is found by
// its data, so calling this repeatedly does not add it twice.
void TFindPanel::SyncScopeChoices()
{
    const bool offered = ProjectScopeOffered();
    const int at = scopeBox->findData(int(qfsProject));
    if (offered && at < 0)
        scopeBox->insertItem(1, QStringLiteral("Search selected documents"), int(qfsProject));
    else if (!offered && at >= 0) {
        // The chosen project scope falls back to the current document (the search restarts).
        if (model_.SyncScope(offered))
            scopeBox->setCurrentIndex(scopeBox->findData(int(qfsCurrent)));
        // The index has moved off this entry by now if it was the chosen one. Removing it while
        // current would make the box pick another entry by itself.
        scopeBox->removeItem(at);
    }
}

// setEditText does not emit textEdited, so the edit is reported by hand.
void TFindPanel::SetFindText(const QString& text)
{
    findBox->setEditText(text);
    TextEdited();
}

void TFindPanel::SetReplaceText(const QString& text)
{
    replaceBox->setEditText(text);
    FindSession().ReplaceText = U16(text);
}

void TFindPanel::SetMore(bool more)
{
    model_.More = more;
    replaceLabel->setVisible(more);
    replaceBox->setVisible(more);
    replaceAllButton->setVisible(more);
    moreButton->setText(more ? QStringLiteral("<<") : QStringLiteral(">>"));
    moreButton->setToolTip(more ? QStringLiteral("Less") : QStringLiteral("More"));
    model_.RebuildSoon();
    // Forgets what the browser holds, so the comparison in RebuildResults does not take the next
    // list for the one already shown.
    shownHtml_.clear();
    if (isVisible())
        RebuildResults();
}

// Opens the replace row when asked to replace but does not close it for a plain find. UpdateState
// comes before selectAll because it may put the shared text into the box, which would undo the
// selection.
void TFindPanel::StandIn(bool replace)
{
    if (replace && !model_.More)
        SetMore(true);
    UpdateState();
    findBox->setFocus(Qt::ShortcutFocusReason);
    findBox->lineEdit()->selectAll();
}

// Passes the typed text on in its SearchText form and gives the model the time of the edit before
// the search restarts.
void TFindPanel::TextEdited()
{
    FindSession().FindText = TQuickFindPanelModel::SearchText(U16(findBox->currentText()));
    model_.Edited(GetTickMs());
    RestartSearch();
}

void TFindPanel::RestartSearch()
{
    // Hits are cleared in all open documents and not just those in scope, so a document that has
    // just left the scope keeps none.
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (dispatcher)
        for (const auto& doc : dispatcher->OpenDocs())
            ClearQuickFind(*doc);
    model_.Restarted();
    // A timer still running for an earlier text needs no stop here: with no text and no format to
    // look for, SearchSlice returns false and ends it.
    if (!FindSession().FindText.empty() && !WindowShown())
        sliceTimer_->start();
    UpdateCaption();
    UpdateButtons();
}

// Does one time-limited piece of work and returns true while the timer should go on. Each call
// walks the scope from the start and works on the first document that is not up to date: with
// three documents and the first one done, this call serves the second. When none is left it
// refreshes the display and returns false.
bool TFindPanel::SearchSlice()
{
    TFindSession& session = FindSession();
    if (WindowShown() || (session.FindText.empty() && !session.FindFormatChecked))
        return false;
    for (TDoc* doc : ScopeDocs()) {
        // A document is skipped only if its search has finished, was made for the present key and
        // still matches its content. If one of these fails, it is searched again.
        if (QuickFindComplete(*doc) && QuickFindState(*doc).Key == QuickFindKey(session)
            && DocCollapseState(*doc).FindHitsCurrent)
            continue;
        CollectPanelHits(*doc, session, kQuickFindSliceMs);
        UpdateCaption();
        return true;
    }
    UpdateCaption();
    UpdateButtons();
    RebuildResults();
    return false;
}

// True when each document in scope has finished a search for the present key, and also when the
// scope is empty.
bool TFindPanel::SearchComplete() const
{
    TFindSession& session = FindSession();
    for (TDoc* doc : ScopeDocs())
        if (!QuickFindComplete(*doc) || QuickFindState(*doc).Key != QuickFindKey(session))
            return false;
    return true;
}

// While a search is running this is the number found so far.
int64_t TFindPanel::HitCount() const
{
    int64_t count = 0;
    for (TDoc* doc : ScopeDocs())
        count += int64_t(QuickFindState(*doc).Hits.size());
    return count;
}

void TFindPanel::UpdateCaption()
{
    const bool searching = !FindSession().FindText.empty();
    cancelButton->setVisible(searching);
    // With no text the hits are not counted and the search is passed as complete.
    caption->setText(QString::fromStdString(TQuickFindPanelModel::Caption(
        searching, searching ? HitCount() : 0, !searching || SearchComplete(), GetTickMs())));
}

// Select All is judged by the hits of each document, Replace All by the total and by whether the
// search is complete.
void TFindPanel::UpdateButtons()
{
    std::vector<int64_t> hits;
    for (TDoc* doc : ScopeDocs())
        hits.push_back(int64_t(QuickFindState(*doc).Hits.size()));
    selectAllButton->setEnabled(model_.SelectAllEnabled(hits));
    replaceAllButton->setEnabled(model_.ReplaceAllEnabled(SearchComplete(), HitCount()));
}

// Brings the panel in line with whatever changed outside it: the find/replace window, the offered
// scopes, the shared text and the documents. The notice and the disabled inputs are switched only
// when the window appears or goes, and while it is shown nothing but the buttons is refreshed.
void TFindPanel::UpdateState()
{
    const bool window = WindowShown();
    if (window != model_.Notice) {
        model_.Notice = window;
        for (QWidget* w : { static_cast<QWidget*>(scopeBox), static_cast<QWidget*>(findBox),
                 static_cast<QWidget*>(replaceBox), static_cast<QWidget*>(optionsButton),
                 static_cast<QWidget*>(moreButton) })
            w->setEnabled(!window);
        shownHtml_.clear();
        if (window) {
            results->setPlainText(QString::fromUtf8(quickfindtext::kWindowShown));
            shownHtml_ = results->toHtml();
        } else {
            RestartSearch();
        }
    }
    if (window) {
        UpdateButtons();
        return;
    }
    SyncScopeChoices();
    // The window's text is the shared one: what was typed there is searched here too.
    const QString shared = Q16(FindSession().FindText);
    // Both sides are compared in their SearchText form. Otherwise typed text that SearchText
    // alters would look like a change and be replaced under the user's cursor.
    if (shared != Q16(TQuickFindPanelModel::SearchText(U16(findBox->currentText())))) {
        findBox->setEditText(shared);
        RestartSearch();
    }
    // An edit of a document or a change of options starts its search again.
    bool stale = false;
    for (TDoc* doc : ScopeDocs())
        stale = stale || !DocCollapseState(*doc).FindHitsCurrent
            || QuickFindState(*doc).Key != QuickFindKey(FindSession());
    // Starting the timer is enough, because SearchSlice passes over the documents that are still
    // up to date.
    if (stale && !FindSession().FindText.empty())
        sliceTimer_->start();
    UpdateCaption();
    UpdateButtons();
    RebuildResults();
}

void TFindPanel::RebuildResults()
{
    const uint64_t now = GetTickMs();
    const bool complete = SearchComplete();
    if (!model_.RebuildDue(now, complete))
        return;
    const bool searching = !FindSession().FindText.empty();
    // The model is told of this pass before the early return below, so a pass that leaves the old
    // list standing is recorded too.
    model_.Built(now, complete, searching);
    if (searching && !complete)
        return; // the list takes a new text only once the search is complete
    const QString shade = palette().alternateBase().color().name();
    QString html;
    bool inTable = false;
    int tableDoc = -1;
    for (const TQuickFindResultRow& row : model_.ResultRows(ScopeDocs(), OpenDocList(), searching)) {
        // A document's hit lines share one table.
        const bool hit = row.What == TQuickFindResultRow::Hit;
        // A heading or a hit from another document ends the table. The rows group, hit, hit,
        // group, hit thus give two tables, with the second group line between them.
        if (inTable && (!hit || row.Link.Doc != tableDoc)) {
            html += QStringLiteral("</table>");
            inTable = false;
        }
        if (hit && !inTable) {
            html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
            inTable = true;
            tableDoc = row.Link.Doc;
        }
        html += RowHtml(row, shade);
    }
    if (inTable)
        html += QStringLiteral("</table>");
    // Setting the same text again would lay the list out anew and lose the reader's place in it.
    if (html == shownHtml_)
        return;
    shownHtml_ = html;
    results->setHtml(html);
}

// Previews the hit under the mouse, activating its document first if it is not the target one.
// Anything else ends a running preview in the target document; Qt reports an empty address when
// the mouse leaves a link, so that case ends up there as well.
void TFindPanel::HoverLink(const QUrl& url)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* active = commands ? commands->GetTargetDoc() : nullptr;
    const TQuickFindLink link = ParseQuickFindLink(url.toString().toStdString());
    const bool previews = (GetConfigMan().View().flags & kHoverPreviewFlag) != 0;
    if ((link.What == TQuickFindLink::Select || link.What == TQuickFindLink::Replace) && previews
        && model_.LinksReact(SearchComplete())) {
        const TQuickFindLinkTarget target = QuickFindLinkTarget(link, OpenDocList());
        // A link whose hit no longer exists changes nothing, and a preview already running stays.
        if (!target.Hit)
            return;
        if (TDocDispatcher* dispatcher = GetDocDispatcher(); dispatcher && target.Doc != active)
            dispatcher->ActivateDoc(*target.Doc);
        BeginSelectionPreview(*target.Doc, *target.Hit);
        return;
    }
    if (active && SelectionPreviewRuns(*active))
        EndSelectionPreview(*active);
}

void TFindPanel::OpenLink(const QUrl& url)
{
    const TQuickFindLink link = ParseQuickFindLink(url.toString().toStdString());
    // Folding only changes the list, so it is handled before the test for a complete search and
    // works while one is running.
    if (link.What == TQuickFindLink::Fold) {
        if (TDoc* doc = QuickFindLinkTarget(link, OpenDocList()).Doc) {
            QuickFindState(*doc).Folded = !QuickFindState(*doc).Folded;
            model_.Invalidate();
            RebuildResults();
        }
        return;
    }
    if (link.What == TQuickFindLink::None || !SearchComplete())
        return;
    // A link to a hit found no more leads nowhere.
    TDoc* doc = QuickFindLinkTarget(link, OpenDocList()).Doc;
    if (!doc)
        return;
    // The scope may have changed since the list was built, so a link into a document outside it is
    // ignored.
    const std::vector<TDoc*> scoped = ScopeDocs();
    if (std::find(scoped.begin(), scoped.end(), doc) == scoped.end())
        return;
    if (SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
    // RunCommand is given no document, so the right one has to be active before the command below.
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        dispatcher->ActivateDoc(*doc);
    if (doc->EditedHeaderFooter)
        RunCommand(cmHeaderFooter);
    // If the hit cannot be selected, neither the history entry nor the replacement follows.
    if (!SelectQuickFindHit(*doc, link.Hit))
        return;
    AddToHistory(GetConfigMan().findReplace.findHistory, FindSession().FindText,
        (FindSession().Options & foExactMatch) != 0, 25);
    if (link.What == TQuickFindLink::Replace) {
        TFindSession& session = FindSession();
        // Read from the box again, because picking an entry from its list does not emit textEdited
        // and the session would still hold the earlier text.
        session.ReplaceText = U16(replaceBox->currentText());
        TPanelFindUi ui;
        IFindUi* saved = session.Ui();
        if (!saved)
            session.SetUi(&ui);
        session.Replace(*doc, true);
        session.SetUi(saved);
    }
    if (doc->Form)
        doc->Form->Activate();
}

void TFindPanel::SelectAll()
{
    if (!selectAllButton->isEnabled())
        return;
    const std::vector<TDoc*> docs = ScopeDocs();
    // Runs backwards, so the first document in scope is handled last; it is also the one that gets
    // the focus at the end.
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        TDoc& doc = **it;
        if (SelectionPreviewRuns(doc))
            EndSelectionPreview(doc);
        if (doc.EditedHeaderFooter && &doc == docs.front())
            RunCommand(cmHeaderFooter);
        SelectQuickFindHits(doc);
    }
    AddToHistory(GetConfigMan().findReplace.findHistory, FindSession().FindText,
        (FindSession().Options & foExactMatch) != 0, 25);
    if (!docs.empty() && docs.front()->Form)
        docs.front()->Form->Activate();
}

// Replaces in each document of the scope that has hits, using the panel's options and the text now
// in the box. The button's state is tested here too, so a direct call obeys the same conditions as
// a click.
void TFindPanel::ReplaceAll()
{
    if (!replaceAllButton->isEnabled())
        return;
    TFindSession& session = FindSession();
    session.ReplaceText = U16(replaceBox->currentText());
    TPanelFindUi ui;
    IFindUi* saved = session.Ui();
    if (!saved)
        session.SetUi(&ui);
    const uint8_t options = session.Options;
    session.Options = TQuickFindPanelModel::SearchOptions(options);
    // The scope is taken once, before the loop, so activating documents on the way does not change
    // which ones are visited.
    for (TDoc* doc : ScopeDocs()) {
        if (QuickFindState(*doc).Hits.empty())
            continue;
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->ActivateDoc(*doc);
        // The selection is dropped and the caret goes to the start, so the pass does not depend on
        // where the user was.
        Deselect(*doc, 0);
        doc->Caret = { 0, 0, 0, 0 };
        int32_t count = 0;
        // A failure ends the loop and leaves the remaining documents alone, but the options and
        // the handler below are still restored.
        if (!session.FindOrReplaceAll(*doc, true, true, count))
            break;
    }
    session.Options = options;
    session.SetUi(saved);
    // The replacements have made the collected hits out of date, so they are cleared and searched
    // for again, now that the session has its own options back.
    RestartSearch();
}

} // namespace vel
