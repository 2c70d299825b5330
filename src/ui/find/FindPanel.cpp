#include "ui/find/FindPanel.h"

#include "commands/panels/BoardPanels.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/paint/view/CollapsedHeadings.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionPreview.h"
#include "find/QuickFind.h"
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

// Results are rebuilt at most this often while the user types.
constexpr uint64_t kRebuildMs = 1000;
constexpr int32_t kHoverPreviewFlag = 0x200;

QString GroupedNumber(int64_t n)
{
    QString digits = QString::number(n);
    for (int i = int(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return digits;
}

// A snippet as rich text: the context in the normal weight, the found text in bold.
QString SnippetHtml(const std::u16string& snippet)
{
    QString html;
    bool inHit = false;
    for (const char16_t c : snippet) {
        if (c == kSnippetHitMark) {
            html += inHit ? QStringLiteral("</b>") : QStringLiteral("<b>");
            inHit = !inHit;
        } else if (c == kSnippetContextMark) {
            continue;
        } else if (c == u'\r') {
            html += QStringLiteral(" ");
        } else {
            html += QString(QChar(c)).toHtmlEscaped();
        }
    }
    return html;
}

class TPanelFindUi final : public IFindUi {
public:
    bool Confirm(const std::string&, int) override { return false; }
    void Inform(const std::string&) override { }
};

} // namespace

TFindPanel::TFindPanel(QWidget* parent)
    : TBoardPanelBase(bpFind, QStringLiteral("FindPanel"), parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* scopeRow = new QHBoxLayout;
    scopeBox = new QComboBox(this);
    scopeBox->addItem(QStringLiteral("Search current document"), 0);
    scopeBox->addItem(QStringLiteral("Search all documents"), 2);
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
    results->setOpenLinks(false);
    results->setObjectName(QStringLiteral("FindPanelResults"));
    layout->addWidget(results, 1);
    auto* buttons = new QHBoxLayout;
    selectAllButton = new QPushButton(QStringLiteral("Select All"), this);
    replaceAllButton = new QPushButton(QStringLiteral("Replace All"), this);
    buttons->addWidget(selectAllButton);
    buttons->addWidget(replaceAllButton);
    layout->addLayout(buttons);
    SetMore(false);

    sliceTimer_ = new QTimer(this);
    sliceTimer_->setInterval(0);
    connect(sliceTimer_, &QTimer::timeout, this, [this] {
        if (!SearchSlice())
            sliceTimer_->stop();
    });
    connect(findBox->lineEdit(), &QLineEdit::textEdited, this, [this] { TextEdited(); });
    connect(findBox, &QComboBox::activated, this, [this] { TextEdited(); });
    connect(replaceBox->lineEdit(), &QLineEdit::textEdited, this,
        [this] { FindSession().ReplaceText = U16(replaceBox->currentText()); });
    connect(findBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        TCommandManager* commands = GetCommandManager();
        TDoc* doc = commands ? commands->GetTargetDoc() : nullptr;
        if (!doc || WindowShown())
            return;
        TFindSession& session = FindSession();
        const uint8_t options = session.Options;
        session.Options &= uint8_t(~foBackward);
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
    connect(scopeBox, &QComboBox::currentIndexChanged, this, [this] { RestartSearch(); });
    connect(moreButton, &QToolButton::clicked, this, [this] { SetMore(!more_); });
    connect(cancelButton, &QToolButton::clicked, this, [this] { SetFindText(QString()); });
    connect(selectAllButton, &QPushButton::clicked, this, [this] { SelectAll(); });
    connect(replaceAllButton, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(results, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { OpenLink(url); });
    connect(results, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
        [this](const QUrl& url) { HoverLink(url); });
    connect(optionsButton, &QToolButton::clicked, this, [this] {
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
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TFindPanel::WindowShown() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TFindReplaceForm*>(w) && w->isVisible())
            return true;
    return false;
}

std::vector<TDoc*> TFindPanel::ScopeDocs() const
{
    std::vector<TDoc*> docs;
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return docs;
    if (scopeBox->currentData().toInt() == 2) {
        for (const auto& doc : dispatcher->OpenDocs())
            docs.push_back(doc.get());
    } else if (scopeBox->currentData().toInt() == 1 && ProjectScopeOffered()) {
        // The open project's documents are the open documents.
        for (const auto& doc : dispatcher->OpenDocs())
            docs.push_back(doc.get());
    } else if (TDoc* doc = dispatcher->GetActiveDoc()) {
        // The current document, also for the project's scope when the project no longer has two
        // documents: searching something beats searching nothing.
        docs.push_back(doc);
    }
    return docs;
}

bool TFindPanel::ProjectScopeOffered()
{
    const TDocDispatcher* dispatcher = GetDocDispatcher();
    return dispatcher && dispatcher->Project() && dispatcher->OpenDocs().size() > 1;
}

void TFindPanel::SyncScopeChoices()
{
    const int at = scopeBox->findData(1);
    if (ProjectScopeOffered() && at < 0)
        scopeBox->insertItem(1, QStringLiteral("Search selected documents"), 1);
    else if (!ProjectScopeOffered() && at >= 0) {
        // The chosen project scope falls back to the current document (the search restarts).
        if (scopeBox->currentIndex() == at)
            scopeBox->setCurrentIndex(scopeBox->findData(0));
        scopeBox->removeItem(at);
    }
}

TDoc* TFindPanel::DocOfIndex(int index) const
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher || index < 0 || size_t(index) >= dispatcher->OpenDocs().size())
        return nullptr;
    return dispatcher->OpenDocs()[size_t(index)].get();
}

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
    more_ = more;
    replaceLabel->setVisible(more);
    replaceBox->setVisible(more);
    replaceAllButton->setVisible(more);
    moreButton->setText(more ? QStringLiteral("<<") : QStringLiteral(">>"));
    moreButton->setToolTip(more ? QStringLiteral("Less") : QStringLiteral("More"));
    lastBuild_ = 0;
    shownHtml_.clear();
    if (isVisible())
        RebuildResults();
}

void TFindPanel::TextEdited()
{
    QString text = findBox->currentText();
    // A tab typed into the box searches for a tab.
    text.replace(QLatin1Char('\t'), QStringLiteral("^t"));
    FindSession().FindText = U16(text);
    lastEdit_ = GetTickMs();
    RestartSearch();
}

void TFindPanel::RestartSearch()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (dispatcher)
        for (const auto& doc : dispatcher->OpenDocs())
            ClearQuickFind(*doc);
    builtComplete_ = false;
    if (!FindSession().FindText.empty() && !WindowShown())
        sliceTimer_->start();
    UpdateCaption();
    UpdateButtons();
}

bool TFindPanel::SearchSlice()
{
    TFindSession& session = FindSession();
    if (WindowShown() || (session.FindText.empty() && !session.FindFormatChecked))
        return false;
    for (TDoc* doc : ScopeDocs()) {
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

bool TFindPanel::SearchComplete() const
{
    TFindSession& session = FindSession();
    for (TDoc* doc : ScopeDocs())
        if (!QuickFindComplete(*doc) || QuickFindState(*doc).Key != QuickFindKey(session))
            return false;
    return true;
}

int64_t TFindPanel::HitCount() const
{
    int64_t count = 0;
    for (TDoc* doc : ScopeDocs())
        count += int64_t(QuickFindState(*doc).Hits.size());
    return count;
}

void TFindPanel::UpdateCaption()
{
    const bool active = !FindSession().FindText.empty();
    cancelButton->setVisible(active);
    if (!active) {
        caption->setText(QStringLiteral("Results:"));
        return;
    }
    const int64_t hits = HitCount();
    if (!SearchComplete()) {
        static const char* kDots[] = { "...  ", " ... ", "  ...", " ... " };
        dots_ = int((GetTickMs() / 300) % 4);
        caption->setText(
            QStringLiteral("Results (%1%2):")
                .arg(hits > 0 ? GroupedNumber(hits) : QString(), QString::fromLatin1(kDots[dots_])));
        return;
    }
    caption->setText(
        hits > 0 ? QStringLiteral("Results (%1):").arg(GroupedNumber(hits)) : QStringLiteral("Results:"));
}

void TFindPanel::UpdateButtons()
{
    bool selectable = false;
    for (TDoc* doc : ScopeDocs()) {
        const size_t n = QuickFindState(*doc).Hits.size();
        selectable = selectable || (n >= 1 && n <= size_t(kQuickFindSelectCap));
    }
    const bool complete = SearchComplete();
    selectAllButton->setEnabled(!notice_ && selectable);
    replaceAllButton->setEnabled(!notice_ && complete && HitCount() > 0);
}

void TFindPanel::UpdateState()
{
    const bool window = WindowShown();
    if (window != notice_) {
        notice_ = window;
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
    QString boxText = findBox->currentText();
    boxText.replace(QLatin1Char('\t'), QStringLiteral("^t"));
    if (shared != boxText) {
        findBox->setEditText(shared);
        RestartSearch();
    }
    // An edit of a document or a change of options starts its search again.
    bool stale = false;
    for (TDoc* doc : ScopeDocs())
        stale = stale || !DocCollapseState(*doc).FindHitsCurrent
            || QuickFindState(*doc).Key != QuickFindKey(FindSession());
    if (stale && !FindSession().FindText.empty())
        sliceTimer_->start();
    UpdateCaption();
    UpdateButtons();
    RebuildResults();
}

void TFindPanel::RebuildResults()
{
    if (notice_)
        return;
    const uint64_t now = GetTickMs();
    const bool complete = SearchComplete();
    // While typing, at most once a second; a finished search shows at once.
    if (lastEdit_ != 0 && now < lastEdit_ + kRebuildMs && !(complete && !builtComplete_))
        return;
    if (!complete && now < lastBuild_ + kRebuildMs)
        return;
    lastBuild_ = now;
    QString html;
    TFindSession& session = FindSession();
    if (session.FindText.empty()) {
        html = QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(findtext::kSpecifyText).toHtmlEscaped());
    } else if (!complete) {
        return; // the list takes a new text only once the search is complete
    } else {
        builtComplete_ = true;
        lastEdit_ = 0;
        const bool grouped = scopeBox->currentData().toInt() != 0;
        TDocDispatcher* dispatcher = GetDocDispatcher();
        int64_t total = 0;
        for (TDoc* doc : ScopeDocs()) {
            int docIndex = 0;
            if (dispatcher)
                for (size_t i = 0; i < dispatcher->OpenDocs().size(); ++i)
                    if (dispatcher->OpenDocs()[i].get() == doc)
                        docIndex = int(i);
            TQuickFindDocState& state = QuickFindState(*doc);
            const int64_t count = int64_t(state.Hits.size());
            total += count;
            if (grouped) {
                html
                    += QStringLiteral("<p><a href=\"fold:%1\">%2</a> <b>%3</b> (%4)</p>")
                           .arg(docIndex)
                           .arg(state.Folded ? QStringLiteral("[+]") : QStringLiteral("[-]"))
                           .arg(
                               QString::fromStdString(doc->GetFileName().filename().string()).toHtmlEscaped())
                           .arg(count);
                if (state.Folded)
                    continue;
            }
            if (state.OmittedParts > 0)
                html += QStringLiteral("<p><b>Note:</b> The search has omitted the collapsed document parts "
                                       "(%1).</p>")
                            .arg(state.OmittedParts);
            if (count == 0)
                continue;
            if (count > kQuickFindSelectCap) {
                html += QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(quickfindtext::kTooMany));
                continue;
            }
            BuildPanelSnippets(*doc);
            const QString shade = palette().alternateBase().color().name();
            html += QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\">");
            for (int64_t i = 0; i < count; ++i) {
                html += (i % 2 == 0) ? QStringLiteral("<tr bgcolor=\"%1\"><td>").arg(shade)
                                     : QStringLiteral("<tr><td>");
                html += QStringLiteral("%1.&nbsp;<a href=\"hit:%2:%3\">%4</a>")
                            .arg(i + 1)
                            .arg(docIndex)
                            .arg(i)
                            .arg(SnippetHtml(state.Snippets[size_t(i)]));
                if (more_)
                    html += QStringLiteral(" <a href=\"rep:%1:%2\">Replace</a>").arg(docIndex).arg(i);
                html += QStringLiteral("</td></tr>");
            }
            html += QStringLiteral("</table>");
        }
        if (total == 0)
            html = QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(quickfindtext::kNoMatches));
    }
    if (html == shownHtml_)
        return;
    shownHtml_ = html;
    results->setHtml(html);
}

void TFindPanel::HoverLink(const QUrl& url)
{
    TCommandManager* commands = GetCommandManager();
    TDoc* active = commands ? commands->GetTargetDoc() : nullptr;
    const QStringList parts = url.toString().split(QLatin1Char(':'));
    const bool previews = (GetConfigMan().View().flags & kHoverPreviewFlag) != 0;
    if (parts.size() == 3 && (parts[0] == QStringLiteral("hit") || parts[0] == QStringLiteral("rep"))
        && previews && SearchComplete() && lastEdit_ == 0) {
        TDoc* doc = DocOfIndex(parts[1].toInt());
        const int index = parts[2].toInt();
        if (!doc || index < 0 || size_t(index) >= QuickFindState(*doc).Hits.size())
            return;
        if (TDocDispatcher* dispatcher = GetDocDispatcher(); dispatcher && doc != active)
            dispatcher->ActivateDoc(*doc);
        BeginSelectionPreview(*doc, QuickFindState(*doc).Hits[size_t(index)]);
        return;
    }
    if (active && SelectionPreviewRuns(*active))
        EndSelectionPreview(*active);
}

void TFindPanel::OpenLink(const QUrl& url)
{
    const QStringList parts = url.toString().split(QLatin1Char(':'));
    if (parts.size() == 2 && parts[0] == QStringLiteral("fold")) {
        if (TDoc* doc = DocOfIndex(parts[1].toInt())) {
            QuickFindState(*doc).Folded = !QuickFindState(*doc).Folded;
            builtComplete_ = false;
            lastBuild_ = 0;
            RebuildResults();
        }
        return;
    }
    if (parts.size() != 3 || !SearchComplete())
        return;
    TDoc* doc = DocOfIndex(parts[1].toInt());
    if (!doc)
        return;
    const std::vector<TDoc*> scoped = ScopeDocs();
    if (std::find(scoped.begin(), scoped.end(), doc) == scoped.end())
        return;
    if (SelectionPreviewRuns(*doc))
        EndSelectionPreview(*doc);
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        dispatcher->ActivateDoc(*doc);
    if (doc->EditedHeaderFooter)
        RunCommand(cmHeaderFooter);
    const int index = parts[2].toInt();
    if (!SelectQuickFindHit(*doc, index))
        return;
    AddToHistory(GetConfigMan().findReplace.findHistory, FindSession().FindText,
        (FindSession().Options & foExactMatch) != 0, 25);
    if (parts[0] == QStringLiteral("rep")) {
        TFindSession& session = FindSession();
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
    session.Options &= uint8_t(~foBackward);
    for (TDoc* doc : ScopeDocs()) {
        if (QuickFindState(*doc).Hits.empty())
            continue;
        if (SelectionPreviewRuns(*doc))
            EndSelectionPreview(*doc);
        if (TDocDispatcher* dispatcher = GetDocDispatcher())
            dispatcher->ActivateDoc(*doc);
        Deselect(*doc, 0);
        doc->Caret = { 0, 0, 0, 0 };
        int32_t count = 0;
        if (!session.FindOrReplaceAll(*doc, true, true, count))
            break;
    }
    session.Options = options;
    session.SetUi(saved);
    RestartSearch();
}

} // namespace vel
