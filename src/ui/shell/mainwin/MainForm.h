// The main window: the single top-level window of the program. Its document area (a QMdiArea)
// hosts the document windows; the status bar runs along its bottom; the command manager installs
// the menu bar and the key filter (InstallMenus, InstallKeyFilter). It owns the program's file
// dialogs, takes dropped files, watches the clipboard, decides which bars the current context
// shows, and deals with errors that reach the loop while a document is being worked on.
#pragma once

#include "services/CommandIds.h"
#include "shell/ProgramShell.h"
#include "shell/dispatcher/DocDispatcher.h"
#include "shell/dispatcher/DocFormats.h"
#include "shell/docwindow/DocFormLayout.h"
#include "shell/mainwin/MainTimers.h"
#include "shell/statusbar/StatusCells.h"

#include <QMainWindow>
#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QTimer;
class QVBoxLayout;
class QHBoxLayout;

namespace vel {

class TDocForm;
class TStatusBar;

// Where a bar stands in the main window: the tool band above everything, the Document Bar above,
// below, left or right of the document area.
enum class TBarSlot { Band, Top, Bottom, Left, Right };

// The main window's file dialogs.
enum class TFileDialogKind : int {
    OpenDoc,
    OpenPic,
    SaveAs,
    SavePic,
    SaveAsZip,
    SaveAsWeb,
    SaveAsEbook,
    SaveAsPdf,
    OpenDocProject,
    SaveDocProject,
};

// Placeholder command ids of the lists that fill menus when they open, and the ids that end the
// blocks inserted last time.
enum TMenuListPlaceholder : int {
    mlpFavorites = cmFavoritesStart,
    mlpFavoritesEnd = cmFavoritesEnd,
    mlpRecentFiles = cmRecentStart,
    mlpRecentFilesEnd = cmRecentEnd,
    mlpWindows = cmWindowListStart,
    mlpWindowsEnd = cmWindowListEnd,
};

class TNotificationForm;

class TMainForm2 final : public QMainWindow, public IMainWindow, public IDocHost {
    Q_OBJECT
public:
    TMainForm2();
    ~TMainForm2() override;
    std::string_view ClassName() const override { return "TMainForm2"; }

    // --- IMainWindow ---
    void SetCaption(std::string_view caption) override;
    void Show() override;
    void ShowMinimized() override;
    // Keeps the window's state and normal-position rectangle in the settings, to be saved.
    void KeepPlacement();
    bool IsMinimized() const override;
    void Activate() override;
    void BringToFront() override;
    void Minimize() override;
    void UpdateBarsNow() override;
    void RequestUpdateBars() override;
    bool Idle() override;
    void StartUpFinished() override;

    // --- IDocHost ---
    void SetStatusMessage(int mode, const std::string& text) override;
    void HideToolWindows() override;
    TRect DocumentArea() const override;
    void LockWindowUpdates(bool lock) override;
    void MinimizeMainWindow() override;
    void RestoreMainWindow() override;
    void ActiveDocChanged(TDoc* doc) override;
    bool SendMail(const std::vector<fs::path>& attachments) override;
    void SetMainCaption(const std::string& caption) override { SetCaption(caption); }

    // --- The menus of the command manager ---
    // Takes the menu bar; every menu fills its list placeholders (recent files, favourites,
    // windows) when it opens, after the pop-up handler has brought its items up to date.
    void InstallMenus(QMenuBar* menuBar);
    // The command manager's key pre-processing sees every key of the program first.
    void InstallKeyFilter(QObject* filter);
    // Brings a menu's items up to date before it shows (the command manager's pop-up handler).
    void SetMenuPreparer(std::function<void(QMenu&)> preparer) { menuPreparer_ = std::move(preparer); }
    // Fills the list that starts at a placeholder: the items go into the menu before `before`.
    using TMenuListFiller = std::function<void(QMenu& menu, QAction* before)>;
    void SetMenuListFiller(int placeholder, TMenuListFiller filler);
    // Fills the dynamic lists of a menu tree (depth first, sub-menus before their parent).
    void FillDynamicSubMenus(QMenu& menu);
    // Work the window's first picture does not need (windows that are not shown yet): it runs in
    // the idle time once the window and its active document have been painted, one job per pass.
    // Whatever needs the work sooner does it itself.
    void AfterFirstPaint(std::function<void()> job);

    // --- Document windows ---
    QMdiArea& MdiArea() const { return *mdi_; }
    TStatusBar& StatusBar() const { return *status_; }
    void AddDocForm(TDocForm& form, TDocWindowState state);
    // The size of the document area, also before the main window is first shown.
    QSize DocumentAreaSize() const;
    void ActivateDocForm(TDocForm& form);
    TDocForm* ActiveDocForm() const;
    // The step by which each new window moves from the last (frame plus caption height).
    int CascadeStep() const;

    // --- Bars ---
    void UpdateBars();
    void UpdateBarsIfRequested();
    void UpdateCaption();
    void UpdateStatusCells();
    uint32_t CommandBarMask() const { return commandBarMask_; }
    bool BandHidden() const { return bandHidden_; }
    // Puts a bar in its place (taken out of where it stood).
    void PlaceBar(QWidget* bar, TBarSlot slot);

    // --- Status bar progress and messages ---
    void BeginStatusProgress(int maximum, const std::string& caption);
    void SetStatusProgress(int position);
    void EndStatusProgress(bool drawFull);
    void SaveStatusProgress();
    void RestoreStatusProgress();
    void PushStatusMessage();
    void PopStatusMessage();

    // --- File dialogs ---
    // The files to open (empty when cancelled).
    std::vector<fs::path> ChooseDocumentsToOpen();
    // Any of the other dialogs, starting at `start`.
    fs::path ChooseFile(TFileDialogKind kind, const fs::path& start);
    static QString DialogTitle(TFileDialogKind kind);
    static QStringList DialogFilters(TFileDialogKind kind);

    // --- Errors ---
    // An exception reached the loop: shown, or, inside document work, the document is closed after
    // an emergency copy is offered.
    void HandleException(const std::string& message);
    // The first-run greeting (once the start-up documents are open).
    void ShowFirstRunGreeting();
    // Closing the main window asks about every modified document; false when the user cancelled.
    bool FormCloseQuery();
    // A character typed into the document is to be animated: the animation's timer runs until no
    // animation is left.
    void WakeTypingAnimation(TDoc& doc);
    // The notification window above the status bar's notification cell (nothing when no notice is
    // shown); the open one, or nullptr.
    void ShowNotificationWindow();
    TNotificationForm* NotificationWindow() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class TTimerHost;
    void OnSubWindowActivated(QMdiSubWindow* window);
    void OnClipboardChanged();
    bool FirstPaintDone() const;
    void OnFileTimer();
    void OnTypingAnimationTimer();
    // Background spelling: a slice of the active document's check, the typed word after its pause.
    void OnSpellingTimer();
    void UpdateCommandBars();
    // Shows or hides the status bar and puts it under the document column or across the window.
    void PlaceStatusBar();
    void GrowServiceBitmap(const QSize& size);
    void FillWindowList(QMenu& menu, QAction* before);
    void ApplyWindowColour();

    QWidget* central_;
    QVBoxLayout* layout_;
    QWidget* areaRow_ = nullptr;
    QHBoxLayout* areaLayout_ = nullptr;
    QMdiArea* mdi_;
    TStatusBar* status_;
    QMenuBar* menuBar_ = nullptr;
    TCascade cascade_;
    TStatusMessageNesting nesting_;
    // The progress displays that nested work interrupted, the innermost last.
    struct TSavedProgress {
        int position = 0;
        int maximum = 0;
        QString caption;
    };
    std::vector<TSavedProgress> savedProgress_;
    std::function<void(QMenu&)> menuPreparer_;
    std::map<int, TMenuListFiller> listFillers_;
    uint32_t commandBarMask_ = 0;
    bool bandHidden_ = true;
    int lockDepth_ = 0;
    bool refuseClose_ = false;
    // The stored placement was applied (at the first showing).
    bool placed_ = false;
    bool exceptionBusy_ = false;
    // The frequent (100 ms) and slow (10 s) timers; the work they do and its order is the core's.
    QPointer<TNotificationForm> notificationForm_;
    uint64_t firstIdleMs_ = 0;
    std::deque<std::function<void()>> afterFirstPaint_;
    QTimer* fileTimer_ = nullptr;
    QTimer* spellingTimer_ = nullptr;
    QTimer* slowTimer_ = nullptr;
    // Runs only while a typed character is animated.
    QTimer* typingAnimationTimer_ = nullptr;
    std::unique_ptr<IMainTimerHost> timerHost_;
    std::unique_ptr<TMainTimers> timers_;
    bool wasMaximizedBeforeError_ = false;
};

// The main window while it exists.
TMainForm2* GetMainForm();

} // namespace vel
