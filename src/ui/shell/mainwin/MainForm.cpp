#include "ui/shell/mainwin/MainForm.h"
#include "ui/services/settings/OptionsForm.h"

#include "document/doc/ModeFlags.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/editing/lists/FullListPreview.h"
#include "ui/formats/filecommands/ExFileDialog.h"
#include "ui/shell/mainwin/ControlBoard.h"

#include "commands/handlers/SpellingHandlers.h"
#include "commands/manager/CommandManager.h"
#include "commands/menus/DynamicMenus.h"
#include "document/doc/Doc.h"
#include "document/interfaces/ProofingServices.h"
#include "document/paint/view/TypingAnimation.h"
#include "document/text/SpellState.h"
#include "editing/EditState.h"
#include "editing/spelling/DocSpellcheck.h"
#include "editing/statistics/IdleWordCount.h"
#include "formats/clips/ClipboardManager.h"
#include "formats/export/save/DocSave.h"
#include "platform/Clock.h"
#include "platform/graphics/ServiceBitmap.h"
#include "services/CommandIds.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "services/files/Restart.h"
#include "services/links/Links.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/CommandLine.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"
#include "shell/NotificationLinks.h"
#include "shell/mainwin/BarContext.h"
#include "shell/mainwin/MainTimers.h"
#include "shell/mainwin/ShellFlags.h"
#include "ui/editing/spelling/SpellingPopup.h"
#include "ui/services/NotificationForm.h"
#include "ui/shell/docwindow/DocForm.h"
#include "ui/shell/mainwin/UserInputProbe.h"
#include "ui/shell/statusbar/StatusBar.h"
#include "ui/widgets/FormBases.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace vel {

namespace {

TMainForm2* gMainForm = nullptr;

constexpr int kInitialWidth = 1024;
constexpr int kInitialHeight = 720;
// The main window is never smaller than this.
constexpr int kMinMainWidth = 370;
constexpr int kMinMainHeight = 370;
// The service bitmap grows by this much beyond a window that outgrew it.
constexpr int kServiceBitmapMargin = 32;
// The periods of the main window's frequent and slow timers.
constexpr int kFileTimerMs = 100;
constexpr int kSlowTimerMs = 10000;
// Background spelling runs a slice this often; each slice stops after 10 ms.
constexpr int kSpellingTimerMs = 30;

// View Flags bit 8: the document bar hides while a single document is open.
constexpr int32_t kViewHideDocBarForOne = 1 << 8;
// Edit Flags bit 0: files dropped from other programs are taken by the main window.
constexpr int32_t kEditAcceptDroppedFiles = 1 << 0;

constexpr const char* kGreetingText = "Thanks for installing Velmoria Word Processor.\r\rYou might want to "
                                      "set up Velmoria right away to suit "
                                      "your own tastes. This will take only a couple of minutes.\r";
constexpr const char* kGreetingYes = "Yes, let's do it right now";
constexpr const char* kGreetingNo = "No, I will do it later";
constexpr const char* kGreetingLaterText
    = "You can always personalize Velmoria to your liking through the \"View\" and \"Tools\" commands of the "
      "main menu at the top of the Velmoria window. You can also right-click various GUI elements for "
      "additional settings.";

QString MainFormToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QStringList QtFilters(const TFileFilters& filters)
{
    QStringList list;
    for (const TFileFilter& f : filters)
        list << QString::fromStdString(FilterText(f));
    return list;
}

// The long work of the engine (loading, saving, exporting) shows its progress in the status bar. Work
// that begins inside other work (deriving a key while a document is saved) takes the bar over; when it
// ends the outer work shows again with its caption and the step it had reached, and when the outermost
// work ends the bar shows its cells again.
class TStatusProgress final : public IProgress {
public:
    explicit TStatusProgress(TMainForm2& form)
        : form_(form)
    {
    }
    void Begin(std::string_view text, int64_t total) override
    {
        if (!totals_.empty())
            form_.SaveStatusProgress();
        totals_.push_back(std::max<int64_t>(1, total));
        form_.BeginStatusProgress(kSteps, std::string(text));
    }
    void Step(int64_t done) override
    {
        if (totals_.empty())
            return;
        const int64_t total = totals_.back();
        form_.SetStatusProgress(int(std::clamp<int64_t>(done, 0, total) * kSteps / total));
    }
    void End() override
    {
        if (totals_.empty())
            return;
        totals_.pop_back();
        if (!totals_.empty())
            form_.RestoreStatusProgress();
        else
            form_.EndStatusProgress(false);
    }
    bool Cancelled() const override { return (EditRunFlags() & erfCancelRequested) != 0; }

private:
    static constexpr int kSteps = 1000;
    TMainForm2& form_;
    std::vector<int64_t> totals_;
};

std::unique_ptr<TStatusProgress> gStatusProgress;

// The program's trace tells what the background check found each time it has gone over the
// document, or over the paragraphs edited since: its result (2 nothing, 3 words no checker serves, 4
// misspellings) and the first marked spans as paragraph:start+length, so that whoever follows the running
// program sees the underlines' places.
void TraceSpellingResult(const QString& title, TDoc& doc)
{
    const uint8_t state = DocSpelling(doc).State;
    if (state < 2 || state > 4)
        return;
    constexpr int kTracedMarks = 20;
    std::string line
        = "spelling of \"" + title.toStdString() + "\": state " + std::to_string(state) + " marks";
    int traced = 0;
    for (size_t p = 0; p < doc.Pars.size() && traced < kTracedMarks; ++p) {
        bool extra = false;
        for (const TMisspelling& m : GetMisspellings(*doc.Pars[p], extra)) {
            if (++traced > kTracedMarks)
                break;
            line += " " + std::to_string(p) + ":" + std::to_string(m.Start) + "+" + std::to_string(m.Length);
        }
    }
    // A pass that found what the last one found (an edit that changed no mark) says nothing new.
    static std::string lastTraced;
    if (line != lastTraced) {
        lastTraced = line;
        Trace(line);
    }
}
} // namespace

// The main window as its timers see it.
class TMainForm2::TTimerHost final : public IMainTimerHost {
public:
    explicit TTimerHost(TMainForm2& form)
        : form_(form)
    {
    }
    bool MainWindowEnabled() const override
    {
        return !QApplication::activeModalWidget() && form_.isEnabled();
    }
    void SaveSettings() override { AutoSaveSettings(); }

private:
    TMainForm2& form_;
};

TMainForm2* GetMainForm()
{
    return gMainForm;
}

TMainForm2::TMainForm2()
{
    setObjectName(QStringLiteral("MainForm2"));
    central_ = new QWidget(this);
    layout_ = new QVBoxLayout(central_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    mdi_ = new QMdiArea(central_);
    mdi_->setObjectName(QStringLiteral("DocumentArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->viewport()->installEventFilter(this);
    status_ = new TStatusBar(*this, central_);
    // The document area sits in a row of its own, so that bars can stand at its left and right.
    areaRow_ = new QWidget(central_);
    areaLayout_ = new QHBoxLayout(areaRow_);
    areaLayout_->setContentsMargins(0, 0, 0, 0);
    areaLayout_->setSpacing(0);
    mdi_->setParent(areaRow_);
    areaLayout_->addWidget(mdi_, 1);
    layout_->addWidget(areaRow_, 1);
    layout_->addWidget(status_);
    setCentralWidget(central_);
    setMinimumSize(kMinMainWidth, kMinMainHeight);
    resize(kInitialWidth, kInitialHeight);
    ApplyWindowColour();
    setAcceptDrops((GetConfigMan().Edit().flags & kEditAcceptDroppedFiles) != 0);

    connect(mdi_, &QMdiArea::subWindowActivated, this, &TMainForm2::OnSubWindowActivated);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TMainForm2::OnClipboardChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
        if (appState == Qt::ApplicationActive) {
            // Favourites added or removed outside the program show in the next Favorites menu.
            EditRunFlags() |= erfFavoritesReread;
            MarkFavoritesChanged();
            ShellRequests().appActivated = true;
            RequestUpdateBars();
        }
    });
    listFillers_[mlpWindows] = [this](QMenu& menu, QAction* before) { FillWindowList(menu, before); };

    // The service bitmap is made at the size of the screen the window shows on.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        if (TServiceBitmap* sb = ServiceBitmap())
            sb->Resize(screen->size().width() + kServiceBitmapMargin,
                screen->size().height() + kServiceBitmapMargin);
    gStatusProgress = std::make_unique<TStatusProgress>(*this);
    SetProgress(gStatusProgress.get());
    gMainForm = this;

    timerHost_ = std::make_unique<TTimerHost>(*this);
    timers_ = std::make_unique<TMainTimers>(*timerHost_);
    fileTimer_ = new QTimer(this);
    fileTimer_->setInterval(kFileTimerMs);
    connect(fileTimer_, &QTimer::timeout, this, &TMainForm2::OnFileTimer);
    fileTimer_->start();
    slowTimer_ = new QTimer(this);
    slowTimer_->setInterval(kSlowTimerMs);
    connect(slowTimer_, &QTimer::timeout, this, [this] {
        if (!exceptionBusy_)
            timers_->Slow();
    });
    slowTimer_->start();
    typingAnimationTimer_ = new QTimer(this);
    typingAnimationTimer_->setObjectName(QStringLiteral("TypingAnimationTimer"));
    typingAnimationTimer_->setInterval(TMainTimers::kTypingAnimationTimerMs);
    connect(typingAnimationTimer_, &QTimer::timeout, this, &TMainForm2::OnTypingAnimationTimer);

    ApplySpellingOptions(uint32_t(GetConfigMan().General().scFlags));
    ApplySpellingUnderline(GetConfigMan().General().scul);
    SetSpellingMenuAtCaret([](TDoc& doc) { ShowSpellingPopupAtCaret(doc); });
    spellingTimer_ = new QTimer(this);
    spellingTimer_->setInterval(kSpellingTimerMs);
    connect(spellingTimer_, &QTimer::timeout, this, &TMainForm2::OnSpellingTimer);
    spellingTimer_->start();
    // A background spelling slice gives way to the user's input only: the work the window queues
    // for itself (repaints, timers, deleted objects) waits for the slice.
    SetSpellingYieldProbe(&UserInputWaiting);
}

void TMainForm2::OnSpellingTimer()
{
    const TProcessState& state = ProcessState();
    if (state.startingUp || state.terminate || exceptionBusy_ || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return;
    // A start that only prints and quits shows no one the underlines: checking a long document
    // would only hold up the quit.
    if (CmdLine().mode == TStartMode::PrintAndQuit)
        return;
    TDocForm* form = ActiveDocForm();
    TDoc* doc = form ? form->Doc() : nullptr;
    if (!doc || doc->PrintPreview || !(SpellcheckManager().Options() & scCheckAsYouType))
        return;
    // Loading the dictionaries takes longer than painting the first page: the page comes first.
    if (form->AwaitsFirstPaint())
        return;
    // A key the window received shows first: no slice starts between it and its paint.
    if (UserInputAwaitsPaint())
        return;
    // An opened document's check starts with its first quiet moment.
    if (DocSpelling(*doc).State == 1)
        EngineService<IProofingService>().RestartSpellcheck(*doc);
    const TDocSpelling& spelling = DocSpelling(*doc);
    const uint8_t before = spelling.State;
    const bool underWay = before == 5 || spelling.Rechecking;
    SpellcheckBackgroundSlice(*doc);
    if (spelling.State != before)
        UpdateBarsNow();
    // A pass over the document (or over the paragraphs edited since) has ended.
    if (underWay && spelling.State != 5 && !spelling.Rechecking)
        TraceSpellingResult(form->windowTitle(), *doc);
}

void TMainForm2::OnFileTimer()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (exceptionBusy_ || !dispatcher)
        return;
    // Pages laid out ahead of the view wait until the window has shown the document's first page.
    if (const TDocForm* form = ActiveDocForm(); form && form->AwaitsFirstPaint())
        return;
    timers_->Frequent(*dispatcher, Clock().TickMs());
}

void TMainForm2::WakeTypingAnimation(TDoc& doc)
{
    if (TypingAnimation(doc).Step != 0 && !typingAnimationTimer_->isActive())
        typingAnimationTimer_->start();
}

void TMainForm2::OnTypingAnimationTimer()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (exceptionBusy_)
        return;
    if (!dispatcher || !timers_->TypingAnimation(*dispatcher))
        typingAnimationTimer_->stop();
}

TMainForm2::~TMainForm2()
{
    if (gMainForm == this)
        gMainForm = nullptr;
    SetSpellingYieldProbe(nullptr);
    SetProgress(nullptr);
    gStatusProgress.reset();
}

// ---------------------------------------------------------------------------------------------------
// The window as the start-up sees it

void TMainForm2::SetCaption(std::string_view caption)
{
    setWindowTitle(MainFormToQString(caption));
}

void TMainForm2::Show()
{
    if (isVisible())
        return;
    bool maximised = false;
    if (!placed_) {
        // The first showing takes the stored placement (or what the command line forces): the
        // normal-position rectangle first, then the state.
        placed_ = true;
        const TMainWndOptions& stored = GetConfigMan().mainWnd;
        const TScreenRect& r = stored.bounds;
        if (r.Width() >= kMinMainWidth && r.Height() >= kMinMainHeight)
            setGeometry(r.left, r.top, r.Width(), r.Height());
        maximised = stored.state == 2;
    }
    if (maximised)
        showMaximized();
    else
        show();
    // The window takes the keyboard as it first shows. A window manager gives it one; without one (a
    // kiosk session, a bare virtual display) no window would be active, and typing and the menus'
    // access keys (Alt+letter) would reach nothing until the window was clicked.
    if (!QApplication::activeModalWidget())
        activateWindow();
}

void TMainForm2::KeepPlacement()
{
    // Minimised (to print to a named printer) keeps the state loaded at start-up.
    if (!placed_ || isMinimized() || isFullScreen())
        return;
    TMainWndOptions& stored = GetConfigMan().mainWnd;
    stored.state = isMaximized() ? 2 : 0;
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    if (normal.isValid())
        stored.bounds
            = { normal.left(), normal.top(), normal.left() + normal.width(), normal.top() + normal.height() };
}

void TMainForm2::ShowMinimized()
{
    showMinimized();
}

bool TMainForm2::IsMinimized() const
{
    return isMinimized();
}

void TMainForm2::Activate()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TMainForm2::BringToFront()
{
    if (!isVisible() || isMinimized())
        return;
    // The program comes forward as it stands: a modal dialog open over this window (and one over
    // that) stays above the window it blocks. Raising only this window would cover the dialog the
    // coming box belongs to, and the box, tied to a window now stacked below another, would be
    // mapped but never drawn.
    std::vector<QWidget*> chain { this };
    for (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this;
         modal = modal->parentWidget() ? modal->parentWidget()->window() : nullptr) {
        if (modal->isVisible())
            chain.insert(chain.begin() + 1, modal);
    }
    for (QWidget* window : chain)
        window->raise();
    chain.back()->activateWindow();
}

void TMainForm2::Minimize()
{
    showMinimized();
}

namespace {

constexpr uint32_t kCountCells = (1u << scCharsNoSpaces) | (1u << scChars) | (1u << scWords);

// The documents whose counts the status bar shows: the active one, then the others selected on the
// document bar when there are two or more.
std::vector<TDoc*> CountedDocs(TDocDispatcher& dispatcher)
{
    std::vector<TDoc*> docs;
    TDoc* active = dispatcher.GetActiveDoc();
    if (active)
        docs.push_back(active);
    if (dispatcher.SelectedDocs().size() >= 2)
        for (TDoc* doc : dispatcher.SelectedDocs())
            if (doc && doc != active)
                docs.push_back(doc);
    return docs;
}

TIdleWordCounter& WordCounter()
{
    static TIdleWordCounter counter;
    return counter;
}

} // namespace

bool TMainForm2::Idle()
{
    // A long file opened at the start showed its opening stretch: once its first page is painted,
    // the whole file is read into the window (until then the window turns the loop to paint it).
    if (TDocDispatcher* dispatcher = GetDocDispatcher(); dispatcher && dispatcher->HasDocsBeingRead()) {
        if (const TDocForm* form = ActiveDocForm(); form && form->AwaitsFirstPaint())
            return true;
        dispatcher->ReadOpenedDocsToTheEnd();
    }
    // Work put off past the first picture, a job per pass.
    if (!afterFirstPaint_.empty() && FirstPaintDone()) {
        std::function<void()> job = std::move(afterFirstPaint_.front());
        afterFirstPaint_.pop_front();
        job();
    }
    // While a dialog is up the clipboard waits: the clip bank collects only into an enabled window.
    if (ShellRequests().clipboardChanged && !QApplication::activeModalWidget()) {
        ShellRequests().clipboardChanged = false;
        if (TClipboardManager* clipboard = GetClipboardManager()) {
            TDocDispatcher* dispatcher = GetDocDispatcher();
            if (clipboard->CheckClipboard(dispatcher ? dispatcher->GetActiveDoc() : nullptr))
                RequestUpdateBars();
        }
    }
    // Notifications wait 3 seconds after the first idle pass, so that the start-up is not
    // interrupted; a clicked link's action runs here, after its window has closed.
    const uint64_t now = Clock().TickMs();
    if (firstIdleMs_ == 0)
        firstIdleMs_ = now;
    // Dictionaries wanted by a check are offered (or, with the question answered for good, fetched)
    // only while no dialog, menu or drag holds the user.
    if (now - firstIdleMs_ > 3000 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget()
        && !QWidget::mouseGrabber())
        OfferQueuedDictionaries(Notifications());
    const TNotificationIdle notices
        = NotificationIdleWork(Notifications(), now - firstIdleMs_ > 3000, DesktopLauncher());
    if (notices.changed) {
        RequestUpdateBars();
        if (notificationForm_)
            notificationForm_->Rebuild();
    }
    if (notices.reopenWindow)
        ShowNotificationWindow();
    // The "Full preview" button follows the list item under the mouse.
    FullPreviewIdle();
    // The status bar's counts and the writing target: a slice of counting once the pause since the
    // last one is over; the loop is woken for the next one rather than spinning.
    if (TDocDispatcher* dispatcher = GetDocDispatcher(); dispatcher && dispatcher->GetActiveDoc()) {
        const TEditState::TWritingTarget& target = EditState(*dispatcher->GetActiveDoc()).WritingTarget;
        const bool countsShown
            = status_->isVisible() && (uint32_t(GetConfigMan().View().sBarPanels3) & kCountCells);
        if (countsShown || (target.Amount > 0 && !target.Reached)) {
            const TIdleWordCounter::TResult step = WordCounter().Step(CountedDocs(*dispatcher), now);
            if (step.TotalsFormed)
                RequestUpdateBars();
            if (step.More)
                QTimer::singleShot(std::chrono::milliseconds(step.WakeInMs), this, [] {});
        }
    }
    UpdateBarsIfRequested();
    return !afterFirstPaint_.empty() && FirstPaintDone();
}

void TMainForm2::AfterFirstPaint(std::function<void()> job)
{
    afterFirstPaint_.push_back(std::move(job));
}

bool TMainForm2::FirstPaintDone() const
{
    // A window shown on the screen paints while its expose event is handled; a hidden or minimised
    // one has nothing to wait for.
    if (isVisible() && !isMinimized() && !(windowHandle() && windowHandle()->isExposed()))
        return false;
    const TDocForm* form = ActiveDocForm();
    return !form || !form->AwaitsFirstPaint();
}

TNotificationForm* TMainForm2::NotificationWindow() const
{
    return notificationForm_;
}

void TMainForm2::ShowNotificationWindow()
{
    TNotificationCenter& center = Notifications();
    if (!center.HasShown())
        return;
    center.attention = 0;
    if (notificationForm_) {
        notificationForm_->Rebuild();
        return;
    }
    const QRect cell = status_->CellRect(scNotifications);
    const QRect anchor(status_->mapToGlobal(cell.topLeft()), cell.size());
    notificationForm_ = new TNotificationForm(center, anchor, this);
    connect(notificationForm_, &QObject::destroyed, this, [this] { RequestUpdateBars(); });
    notificationForm_->show();
    RequestUpdateBars();
}

void TMainForm2::StartUpFinished()
{
    UpdateBarsNow();
    QTimer::singleShot(0, this, &TMainForm2::ShowFirstRunGreeting);
}

void TMainForm2::ShowFirstRunGreeting()
{
    // A start that only prints its documents and quits greets nobody: it would wait for an answer
    // after the job.
    if (GetConfigMan().LoadedRunCount() != 0 || ProcessState().terminate
        || CmdLine().mode == TStartMode::PrintAndQuit)
        return;
    // The greeting offers the personalisation dialog: a window made without the program's commands
    // (a test's) has nothing to offer.
    const TCommandManager* commands = GetCommandManager();
    if (!commands || !commands->HasHandler(cmQuickPersonalization)) {
        Trace("first-run greeting not shown: quick personalisation has no handler here");
        return;
    }
    TMessageBoxService& boxes = MessageBoxes();
    boxes.SetNextButtonCaption(mbiYes, kGreetingYes);
    boxes.SetNextButtonCaption(mbiNo, kGreetingNo);
    boxes.SetWideButtons(true);
    const int answer = ShowMessageBox(kGreetingText, TMessageKind::Confirm, mbYesNo);
    boxes.SetWideButtons(false);
    if (answer == mrYes)
        RunCommand(cmQuickPersonalization);
    else if (answer == mrNo)
        ShowInfoBox(kGreetingLaterText);
}

// ---------------------------------------------------------------------------------------------------
// Menus and keys of the command manager

void TMainForm2::InstallMenus(QMenuBar* menuBar)
{
    setMenuBar(menuBar);
    menuBar_ = menuBar;
    for (QAction* action : menuBar->actions()) {
        QMenu* menu = action->menu();
        if (!menu)
            continue;
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            if (menuPreparer_)
                menuPreparer_(*menu);
            FillDynamicSubMenus(*menu);
        });
    }
}

void TMainForm2::InstallKeyFilter(QObject* filter)
{
    qApp->installEventFilter(filter);
}

void TMainForm2::SetMenuListFiller(int placeholder, TMenuListFiller filler)
{
    listFillers_[placeholder] = std::move(filler);
}

void TMainForm2::FillDynamicSubMenus(QMenu& menu)
{
    const QList<QAction*> actions = menu.actions();
    for (QAction* action : actions)
        if (QMenu* sub = action->menu())
            FillDynamicSubMenus(*sub);
    // Items are examined from the last to the first: the last list start of the menu is filled, and
    // the rest of the menu is left alone (one list per menu).
    auto placeholderOf = [](const QAction* action) { return action->data().toInt(); };
    for (qsizetype i = actions.size(); i-- > 0;) {
        const int id = placeholderOf(actions[i]);
        if (id != mlpFavorites && id != mlpRecentFiles && id != mlpWindows)
            continue;
        const int endId = id + 1;
        qsizetype end = -1;
        for (qsizetype j = i + 1; j < actions.size(); ++j)
            if (placeholderOf(actions[j]) == endId) {
                end = j;
                break;
            }
        if (end >= 0)
            for (qsizetype j = i + 1; j <= end; ++j) {
                menu.removeAction(actions[j]);
                actions[j]->deleteLater();
            }
        QAction* before = nullptr;
        if (end >= 0 && end + 1 < actions.size())
            before = actions[end + 1];
        else if (end < 0 && i + 1 < actions.size())
            before = actions[i + 1];
        if (const auto filler = listFillers_.find(id); filler != listFillers_.end() && filler->second)
            filler->second(menu, before);
        auto* marker = new QAction(&menu);
        marker->setData(endId);
        marker->setVisible(false);
        menu.insertAction(before, marker);
        break;
    }
}

void TMainForm2::FillWindowList(QMenu& menu, QAction* before)
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return;
    int number = 0;
    for (const auto& doc : dispatcher->OpenDocs()) {
        ++number;
        const QString name = QString::fromStdU16String(dispatcher->CaptionOf(*doc));
        auto* action
            = new QAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(name) : name, &menu);
        action->setCheckable(true);
        action->setChecked(doc.get() == dispatcher->GetActiveDoc());
        TDoc* target = doc.get();
        connect(action, &QAction::triggered, this, [target] {
            if (TDocDispatcher* d = GetDocDispatcher(); d && d->IsDocOpen(*target))
                d->ActivateDoc(*target);
        });
        menu.insertAction(before, action);
    }
}

// ---------------------------------------------------------------------------------------------------
// Document windows

int TMainForm2::CascadeStep() const
{
    const QStyle* s = style();
    return s->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) + s->pixelMetric(QStyle::PM_TitleBarHeight);
}

void TMainForm2::AddDocForm(TDocForm& form, TDocWindowState state)
{
    mdi_->addSubWindow(&form);
    // Every window gets its place in the cascade, a maximised one too: the area restores a
    // maximised window when another one is maximised (and the user may restore it), and it falls
    // back to the place it had before it was maximised; without one that is the few pixels of a
    // window never sized.
    int count = 0;
    for (QMdiSubWindow* w : mdi_->subWindowList())
        if (w->isVisible() || w == &form)
            ++count;
    QSize area = DocumentAreaSize();
    area.setWidth(std::max(0, area.width() - ControlBoardWidthToCome()));
    const TRect r = cascade_.Next(count, area.width(), area.height(), CascadeStep());
    form.SetNormalRect(TRect::FromBox(
        r.left, r.top, std::max(r.Width(), kMinDocWindowWidth), std::max(r.Height(), kMinDocWindowHeight)));
    Trace("document window of " + form.windowTitle().toStdString() + " added "
        + (state == TDocWindowState::Maximized        ? "maximised"
                : state == TDocWindowState::Minimized ? "minimised"
                                                      : "normal")
        + " in an area of " + std::to_string(area.width()) + "x" + std::to_string(area.height()));
    if (state == TDocWindowState::Maximized)
        form.showMaximized();
    else if (state == TDocWindowState::Minimized)
        form.showMinimized();
    else
        form.show();
}

QSize TMainForm2::DocumentAreaSize() const
{
    // The documents of the start open before the main window's layout has run (its request is
    // still queued), or before the window is first shown: the layout runs now, and a hidden window's
    // area is what its size leaves for it.
    if (mdi_->viewport()->isVisible()) {
        if (QLayout* main = layout())
            main->activate();
        layout_->activate();
        return mdi_->viewport()->size();
    }
    int height = size().height() - status_->sizeHint().height();
    if (menuBar_)
        height -= menuBar_->sizeHint().height();
    const int frame = 2 * mdi_->frameWidth();
    return QSize(std::max(0, size().width() - frame), std::max(0, height - frame));
}

void TMainForm2::ActivateDocForm(TDocForm& form)
{
    if (form.isMinimized())
        form.showNormal();
    mdi_->setActiveSubWindow(&form);
    if (isActiveWindow())
        form.View().setFocus(Qt::OtherFocusReason);
}

TDocForm* TMainForm2::ActiveDocForm() const
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    TDoc* doc = dispatcher ? dispatcher->GetActiveDoc() : nullptr;
    return doc ? DocFormOf(*doc) : nullptr;
}

void TMainForm2::OnSubWindowActivated(QMdiSubWindow* window)
{
    // The area reports no window when the main window itself loses the activation; the current
    // window stays the active document then.
    if (!window && mdi_->currentSubWindow())
        return;
    auto* form = qobject_cast<TDocForm*>(window);
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher || (form && !form->IsReady()))
        return;
    dispatcher->DocWindowActivated(form ? form->Doc() : nullptr);
    if (form)
        form->Activated();
}

// ---------------------------------------------------------------------------------------------------
// IDocHost

void TMainForm2::SetStatusMessage(int mode, const std::string& text)
{
    status_->SetMessage(mode, MainFormToQString(text));
}

void TMainForm2::HideToolWindows()
{
    // The tool windows (find and replace, insert symbol, Go To, overused words) are owned by their
    // subsystems; those that exist are children of this window and are hidden with it.
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->property("velToolWindow").toBool())
            child->hide();
}

TRect TMainForm2::DocumentArea() const
{
    const QSize area = mdi_->viewport()->size();
    return TRect::FromBox(0, 0, area.width(), area.height());
}

void TMainForm2::LockWindowUpdates(bool lock)
{
    if (lock) {
        if (lockDepth_++ == 0)
            mdi_->setUpdatesEnabled(false);
    } else if (lockDepth_ > 0 && --lockDepth_ == 0)
        mdi_->setUpdatesEnabled(true);
}

void TMainForm2::MinimizeMainWindow()
{
    wasMaximizedBeforeError_ = isMaximized();
    showMinimized();
}

void TMainForm2::RestoreMainWindow()
{
    if (wasMaximizedBeforeError_)
        showMaximized();
    else
        showNormal();
}

void TMainForm2::ActiveDocChanged(TDoc*)
{
    RequestUpdateBars();
    SyncControlBoard();
}

bool TMainForm2::SendMail(const std::vector<fs::path>& attachments)
{
    // The desktop's mail helper gets the files as separate arguments; nothing passes through a shell.
    QStringList arguments;
    for (const fs::path& file : attachments)
        arguments << QStringLiteral("--attach") << QString::fromStdString(file.string());
    return QProcess::startDetached(QStringLiteral("xdg-email"), arguments);
}

// ---------------------------------------------------------------------------------------------------
// Bars

void TMainForm2::RequestUpdateBars()
{
    ShellRequests().barsUpdateRequested = true;
}

void TMainForm2::UpdateBarsNow()
{
    UpdateBars();
}

void TMainForm2::UpdateBarsIfRequested()
{
    if (ShellRequests().barsUpdateRequested && !QWidget::mouseGrabber())
        UpdateBars();
}

void TMainForm2::UpdateBars()
{
    TShellRequests& requests = ShellRequests();
    if (requests.inUpdateBars || ProcessState().terminate || lockDepth_ > 0)
        return;
    TDocDispatcher* dispatcher = GetDocDispatcher();
    TDoc* active = dispatcher ? dispatcher->GetActiveDoc() : nullptr;
    if (active && active->Flag(TModeFlag::CommandRunning))
        return;
    requests.barsUpdateRequested = false;
    requests.inUpdateBars = true;
    UpdateCommandBars();
    if (TDocForm* form = ActiveDocForm())
        form->View().update();
    PlaceStatusBar();
    UpdateStatusCells();
    UpdateCaption();
    requests.inUpdateBars = false;
}

void TMainForm2::PlaceStatusBar()
{
    TConfigMan& cm = GetConfigMan();
    // View > Status Bar: byte 3 of the documents' tool state.
    const bool shown = cm.toolStateNormal[3] != 0;
    // At its maximum width the bar runs under the side panels across the whole window: it stands
    // in the window's bottom margin. Otherwise it closes the document column between the panels.
    if (uint32_t(cm.View().flags) & kViewStatusBarMaximumWidth) {
        if (status_->parentWidget() != this) {
            layout_->removeWidget(status_);
            status_->setParent(this);
        }
        const int height = shown ? status_->sizeHint().height() : 0;
        if (contentsMargins().bottom() != height)
            setContentsMargins(0, 0, 0, height);
        status_->setGeometry(0, this->height() - height, width(), height);
        status_->setVisible(shown);
        status_->raise();
        return;
    }
    if (status_->parentWidget() != central_) {
        status_->setParent(central_);
        layout_->addWidget(status_);
    }
    if (contentsMargins().bottom() != 0)
        setContentsMargins(0, 0, 0, 0);
    status_->setVisible(shown);
}

void TMainForm2::UpdateCommandBars()
{
    TConfigMan& cm = GetConfigMan();
    const TViewOptions& view = cm.View();
    TDocDispatcher* dispatcher = GetDocDispatcher();
    TBarContext context;
    context.classicToolbars = view.toolbars[1] == 1;
    context.projectOpen = dispatcher && dispatcher->Project();
    const int docCount = dispatcher ? dispatcher->OpenDocCount() : 0;
    context.docBarEmbedded = view.docBar[0] == 1 && view.docBar[1] == 0
        && (!(view.flags & kViewHideDocBarForOne) || docCount > 1);
    if (TDoc* doc = dispatcher ? dispatcher->GetActiveDoc() : nullptr) {
        FillDocBarContext(*doc, context);
        context.command15640Enabled = IsCommandEnabled(cmChangeSectionBreakType);
        context.command4546or4547Enabled = IsCommandEnabled(cmBack) || IsCommandEnabled(cmForward);
    }
    commandBarMask_ = vel::CommandBarMask(context);

    // The band: shown, hidden, or hidden while the mouse is away from it. The band itself comes with
    // the toolbar manager; until it exists, an auto-hidden band counts as hidden.
    const bool fullScreen = isFullScreen();
    if (IsAutoHideBand(false, view.toolbars[0], fullScreen, view.fsGui)) {
        TAutoHideState hide;
        hide.startingUp = ProcessState().startingUp;
        hide.appActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
        hide.mainWindowEnabled = isEnabled();
        if (TDoc* doc = dispatcher ? dispatcher->GetActiveDoc() : nullptr)
            hide.docDragging = IsDocFormDragging(doc->Form.get());
        hide.position = GetToolBandPosition(view);
        const QPoint cursor = mapFromGlobal(QCursor::pos());
        hide.cursor = { cursor.x(), cursor.y() };
        hide.clientWidth = width();
        hide.clientHeight = height();
        if (QScreen* screen = this->screen()) {
            hide.screenWidth = screen->size().width();
            hide.screenHeight = screen->size().height();
        }
        hide.dragX = hide.dragY = QApplication::startDragDistance();
        hide.menuHeight = menuBar_ ? menuBar_->height() : 0;
        bandHidden_ = MustHideBand(hide);
    } else
        bandHidden_ = view.toolbars[0] == 0;
    if (TToolbarManager* toolbars = GetToolbarManager())
        toolbars->UpdateBars(*this, commandBarMask_, bandHidden_);
}

void TMainForm2::PlaceBar(QWidget* bar, TBarSlot slot)
{
    if (QLayout* owner = bar->parentWidget() ? bar->parentWidget()->layout() : nullptr)
        owner->removeWidget(bar);
    switch (slot) {
    case TBarSlot::Band:
        bar->setParent(central_);
        layout_->insertWidget(0, bar);
        break;
    case TBarSlot::Top:
        bar->setParent(central_);
        layout_->insertWidget(layout_->indexOf(areaRow_), bar);
        break;
    case TBarSlot::Bottom:
        bar->setParent(central_);
        layout_->insertWidget(layout_->indexOf(areaRow_) + 1, bar);
        break;
    case TBarSlot::Left:
        bar->setParent(areaRow_);
        areaLayout_->insertWidget(0, bar);
        break;
    case TBarSlot::Right:
        bar->setParent(areaRow_);
        areaLayout_->addWidget(bar);
        break;
    }
}

void TMainForm2::UpdateCaption()
{
    // With a document project open the caption names it.
    const TDocDispatcher* dispatcher = GetDocDispatcher();
    SetCaption(dispatcher ? dispatcher->MainCaption() : std::string(kProgramTitle));
}

void TMainForm2::UpdateStatusCells()
{
    TDocDispatcher* dispatcher = GetDocDispatcher();
    TDoc* doc = dispatcher ? dispatcher->GetActiveDoc() : nullptr;
    const uint32_t panels = uint32_t(GetConfigMan().View().sBarPanels3);
    const bool counts = (panels & ((1u << scCharsNoSpaces) | (1u << scChars) | (1u << scWords))) != 0;
    TStatusState state = doc ? StatusStateOfDoc(*doc, counts) : TStatusState {};
    // Two or more documents selected on the document bar: their whole counts summed (a selection in
    // the active document still counts alone).
    if (counts && doc && state.countSource == 0 && dispatcher->SelectedDocs().size() >= 2) {
        TTextCounts sum;
        for (TDoc* selected : CountedDocs(*dispatcher)) {
            const TTextCounts& whole = WordCountTotals(*selected).Whole;
            sum.Words += whole.Words;
            sum.CharsNoSpaces += whole.CharsNoSpaces;
            sum.CharsWithSpaces += whole.CharsWithSpaces;
        }
        state.countSource = 1;
        state.words = sum.Words;
        state.chars = sum.CharsWithSpaces;
        state.charsNoSpaces = sum.CharsNoSpaces;
    }
    state.notifications = Notifications().HasShown();
    state.notificationsUnread = Notifications().HasUnread();
    status_->SetState(state, panels);
    // The program's trace shows what the status bar says of the active window.
    static std::string lastTraced;
    std::string line;
    if (TDocForm* form = ActiveDocForm())
        line = "status bar: \"" + form->windowTitle().toStdString() + "\" "
            + StatusCellText(scPagePosition, state);
    if (line != lastTraced) {
        lastTraced = line;
        if (!line.empty())
            Trace(line);
    }
}

// ---------------------------------------------------------------------------------------------------
// Status bar progress and messages

void TMainForm2::BeginStatusProgress(int maximum, const std::string& caption)
{
    if (!status_->isVisible())
        return;
    status_->SetProgressRange(0, maximum);
    status_->SetMessage(1, MainFormToQString(caption));
    status_->RepaintNow();
    ShellRequests().statusProgressShown = true;
}

void TMainForm2::SetStatusProgress(int position)
{
    if (ShellRequests().statusProgressShown)
        status_->SetProgress(position);
}

void TMainForm2::EndStatusProgress(bool drawFull)
{
    if (!status_->isVisible()) {
        // A bar hidden while the work ran shows its cells when it comes back.
        if (status_->MessageMode() == 1)
            status_->SetMessage(0, {});
        ShellRequests().statusProgressShown = false;
        return;
    }
    if (drawFull) {
        status_->SetProgress(status_->ProgressMaximum());
        status_->RepaintNow();
    }
    status_->SetMessage(0, {});
    status_->RepaintNow();
    ShellRequests().statusProgressShown = false;
}

void TMainForm2::SaveStatusProgress()
{
    savedProgress_.push_back(
        { status_->ProgressPosition(), status_->ProgressMaximum(), status_->MessageText() });
}

void TMainForm2::RestoreStatusProgress()
{
    if (savedProgress_.empty())
        return;
    const TSavedProgress saved = savedProgress_.back();
    savedProgress_.pop_back();
    if (!status_->isVisible())
        return;
    status_->SetProgressRange(0, saved.maximum);
    status_->SetProgress(saved.position);
    status_->SetMessage(1, saved.caption);
    status_->RepaintNow();
    ShellRequests().statusProgressShown = true;
}

void TMainForm2::PushStatusMessage()
{
    nesting_.Push({ status_->MessageMode(), status_->MessageText().toStdString() });
}

void TMainForm2::PopStatusMessage()
{
    TStatusMessage restore;
    if (nesting_.Pop(restore))
        status_->SetMessage(restore.mode, MainFormToQString(restore.text));
}

// ---------------------------------------------------------------------------------------------------
// File dialogs

QString TMainForm2::DialogTitle(TFileDialogKind kind)
{
    switch (kind) {
    case TFileDialogKind::OpenDoc:
        return QStringLiteral("Open Document");
    case TFileDialogKind::OpenPic:
        return QStringLiteral("Open Picture");
    case TFileDialogKind::SaveAs:
        return QStringLiteral("Save Document As");
    case TFileDialogKind::SavePic:
        return QStringLiteral("Save Picture As");
    case TFileDialogKind::SaveAsZip:
        return QStringLiteral("Save Document(s) As Zip...");
    case TFileDialogKind::SaveAsWeb:
        return QStringLiteral("Save Document As Web Page...");
    case TFileDialogKind::SaveAsEbook:
        return QStringLiteral("Save Document As eBook...");
    case TFileDialogKind::SaveAsPdf:
        return QStringLiteral("Save Document As PDF");
    case TFileDialogKind::OpenDocProject:
        return QStringLiteral("Open Document Project");
    case TFileDialogKind::SaveDocProject:
        return QStringLiteral("Save Document Project As...");
    }
    return {};
}

QStringList TMainForm2::DialogFilters(TFileDialogKind kind)
{
    switch (kind) {
    case TFileDialogKind::OpenDoc:
        return QtFilters(DocOpenFilters());
    case TFileDialogKind::SaveAs:
        return QtFilters(DocSaveFilters());
    case TFileDialogKind::OpenPic:
        return QtFilters(PictureFilters(true, true));
    case TFileDialogKind::SavePic:
        return QtFilters(PictureFilters(true, false));
    case TFileDialogKind::SaveAsZip:
        return QtFilters(ZipFilters());
    case TFileDialogKind::SaveAsWeb:
        return QtFilters(WebPageFilters());
    case TFileDialogKind::SaveAsEbook:
        return QtFilters(EbookFilters());
    case TFileDialogKind::SaveAsPdf:
        return QtFilters(PdfFilters());
    case TFileDialogKind::OpenDocProject:
    case TFileDialogKind::SaveDocProject:
        return QtFilters(DocProjectFilters());
    }
    return {};
}

std::vector<fs::path> TMainForm2::ChooseDocumentsToOpen()
{
    TExOpenDialog dialog(this, DialogTitle(TFileDialogKind::OpenDoc), false);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = DialogFilters(TFileDialogKind::OpenDoc);
    dialog.setNameFilters(filters);
    // The dialog starts on all document types.
    dialog.selectNameFilter(filters.value(kDocFormatCount));
    if (!dialog.Execute())
        return {};
    return dialog.ChosenFiles();
}

fs::path TMainForm2::ChooseFile(TFileDialogKind kind, const fs::path& start)
{
    const bool open = kind == TFileDialogKind::OpenDoc || kind == TFileDialogKind::OpenPic
        || kind == TFileDialogKind::OpenDocProject;
    const bool picture = kind == TFileDialogKind::OpenPic || kind == TFileDialogKind::SavePic;
    std::unique_ptr<TExOpenDialog> owned = open
        ? std::make_unique<TExOpenDialog>(this, DialogTitle(kind), picture)
        : std::make_unique<TExSaveDialog>(this, DialogTitle(kind), picture);
    TExOpenDialog& dialog = *owned;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(DialogFilters(kind));
    // Zip archives and projects are not documents: nothing to preview.
    dialog.previewEnabled = kind != TFileDialogKind::SaveAsZip && kind != TFileDialogKind::OpenDocProject
        && kind != TFileDialogKind::SaveDocProject;
    if (!start.empty())
        dialog.selectFile(QString::fromStdString(start.string()));
    if (kind == TFileDialogKind::SavePic) {
        const QStringList filters = DialogFilters(kind);
        connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
            const QStringList chosen = dialog.selectedFiles();
            const fs::path name
                = chosen.isEmpty() ? fs::path() : fs::path(chosen.front().toStdString()).filename();
            const fs::path renamed = WithPictureExtension(name, int(filters.indexOf(filter)));
            if (!renamed.empty())
                dialog.selectFile(QString::fromStdString(renamed.string()));
        });
    }
    if (!dialog.Execute() || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

// ---------------------------------------------------------------------------------------------------
// Errors and closing

void TMainForm2::HandleException(const std::string& message)
{
    if (TDocDispatcher* dispatcher = GetDocDispatcher())
        dispatcher->HandleException(message);
    else
        ShowErrorBox(message);
    nesting_.Reset();
}

bool TMainForm2::FormCloseQuery()
{
    if (ProcessState().driveQueryRemove || IsRestartScheduled())
        return true;
    if (refuseClose_)
        return false;
    TDocDispatcher* dispatcher = GetDocDispatcher();
    if (!dispatcher)
        return true;
    // Every modified document is asked about, the last opened first; Cancel keeps the program open.
    std::vector<TDoc*> docs;
    for (const auto& doc : dispatcher->OpenDocs())
        docs.push_back(doc.get());
    for (auto it = docs.rbegin(); it != docs.rend(); ++it)
        if (dispatcher->IsDocOpen(**it) && !dispatcher->QueryCloseDoc(**it))
            return false;
    // The open project keeps the list of what is open now; a project that cannot be written keeps
    // the program open.
    return dispatcher->SaveProject();
}

void TMainForm2::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    Trace("main window closes");
    KeepPlacement();
    event->accept();
}

// ---------------------------------------------------------------------------------------------------
// Window events

void TMainForm2::GrowServiceBitmap(const QSize& size)
{
    TServiceBitmap* sb = ServiceBitmap();
    if (!sb || (size.width() <= sb->Width() && size.height() <= sb->Height()))
        return;
    // Made again at once when it has pixels: straight to the screen's size, so that a window
    // dragged larger does not have them made again at every step.
    const QSize screenSize = screen() ? screen()->size() : QSize();
    sb->Resize(std::max({ sb->Width(), size.width() + kServiceBitmapMargin,
                   screenSize.width() + kServiceBitmapMargin }),
        std::max({ sb->Height(), size.height() + kServiceBitmapMargin,
            screenSize.height() + kServiceBitmapMargin }));
}

void TMainForm2::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    PlaceStatusBar();
    GrowServiceBitmap(size());
    KeepPlacement();
    RequestUpdateBars();
}

void TMainForm2::ApplyWindowColour()
{
    mdi_->setBackground(palette().brush(QPalette::Dark));
}

void TMainForm2::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A minimised window shows nothing: where the platform still exposes it (off screen, or a
    // desktop without a window manager), painting its bars and documents would only slow the work
    // it runs meanwhile, such as a print job started from the command line. Restoring repaints it.
    if (event->type() == QEvent::WindowStateChange) {
        setUpdatesEnabled(!isMinimized());
        KeepPlacement();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        ApplyWindowColour();
        ShellRequests().commandBarsBuilt = false;
        RequestUpdateBars();
    }
}

void TMainForm2::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMainForm2::dropEvent(QDropEvent* event)
{
    std::vector<fs::path> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.emplace_back(url.toLocalFile().toStdString());
    event->acceptProposedAction();
    if (TDocDispatcher* dispatcher = GetDocDispatcher(); dispatcher && !files.empty())
        dispatcher->DropFiles(files, 0);
}

void TMainForm2::keyPressEvent(QKeyEvent* event)
{
    if (RouteClipboardKey(*event))
        return;
    QMainWindow::keyPressEvent(event);
}

bool TMainForm2::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the empty document area opens documents.
    if (watched == mdi_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        if (TDocDispatcher* dispatcher = GetDocDispatcher()) {
            for (const fs::path& file : ChooseDocumentsToOpen())
                if (!dispatcher->OpenFile(file))
                    break;
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm2::OnClipboardChanged()
{
    TShellRequests& requests = ShellRequests();
    if (ProcessState().terminate)
        return;
    if (!requests.inClipboardChainChange) {
        EditRunFlags() |= erfClipboardChanged;
        requests.clipboardChanged = true;
    }
    RequestUpdateBars();
}

} // namespace vel
