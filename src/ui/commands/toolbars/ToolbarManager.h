// TToolbarManager: the one owner of the toolbar settings of both styles, of the toolbar images and
// of everything a toolbar button drops. It builds the tool band and the Document Bar into the main
// window, runs what is typed or chosen in the toolbar combo boxes, and puts changed settings back into
// the settings record that the configuration saves at exit.
#pragma once

#include "commands/toolbars/ToolbarHandlers.h"
#include "commands/toolbars/ToolbarImages.h"
#include "commands/toolbars/ToolbarMetrics.h"
#include "commands/toolbars/ToolbarSettings.h"
#include "shell/ShellManagers.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/DocBar.h"

#include <QPixmap>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

class QComboBox;
class QMenu;
class QTimer;
class QWidget;

namespace vel {

class TCommandBarBand;
class TDocBar;
class TMainForm2;

// What a drop-down arrow or a drop-down button offers when it opens.
struct TDropDownInfo {
    std::string menuName; // a built-in menu resource; empty when none
};
TDropDownInfo DropDownOf(int id);
// The drop-down name of the colour tools: a colour grid instead of a menu.
inline constexpr const char* kColourDropDown = "*COLOUR";
// The drop-downs the program draws itself (underline styles, column presets, Quick Tables, date and
// time formats, the list gallery, the Format Brush's palette).
inline constexpr const char* kDrawnDropDown = "*DRAWN";

// The result of reading a toolbar combo box's text.
struct TComboParse {
    bool ok = false;
    int32_t value = 0;
    std::string warning; // the message shown when !ok
};
// The zoom box: blanks and "%" removed; 10..500.
TComboParse ParseZoomText(const std::string& text);
// The font-size box: points with one decimal, to half-points; 1..1000 points.
TComboParse ParseFontSizeText(const std::string& text);

class TToolbarManager final : public IToolbarManager, private IToolbarWindows {
public:
    TToolbarManager();
    ~TToolbarManager() override;
    std::string_view ClassName() const override { return "TToolbarManager"; }

    // Reads both records from the settings and (once the main window exists) builds the bars.
    void ApplyLayout() override;
    int ToolbarOption(int id) override;

    TToolbarSettings& BandSettings() { return settings_[tkToolBands]; }
    TToolbarSettings& ClassicSettings() { return settings_[tkClassic]; }
    // The settings of the style in use.
    TToolbarSettings& ActiveSettings();
    const TToolbarSettings& ActiveSettings() const;
    // Writes the records of both styles into the settings that are saved at exit.
    void StoreSettings();
    // Re-applies changed settings to every bar.
    void ApplyToolbarSettings() override;

    const TToolbarMetrics& Metrics() const { return metrics_; }
    // The command's image at the current image size (or a given one), for the screen's pixel ratio.
    QPixmap Image(int id, int32_t size = 0);
    // The picture as drawn for a light (false) or dark (true) colour scheme.
    QPixmap Image(int id, int32_t size, bool dark);
    // An icon of the installed Breeze theme by its name (a file type's, say), drawn for a light
    // scheme; null when the theme has none.
    QPixmap ThemeImage(const std::string& name, int32_t size);
    bool DarkScheme() const;

    // The combo boxes' handlers.
    void ComboCommand(QComboBox& box, int id);
    // The hint of a button: its name (and hot key in brief mode), or its advanced hint with the help
    // topic F1 opens while it shows (0 none).
    QString ButtonHint(int id, int tooltipMode, uint32_t* helpTopic = nullptr);
    // The advanced hint in the rich viewer's tags: the command's name as title, its hint, its hot key.
    std::string AdvancedHint(int id, uint32_t* helpTopic = nullptr);
    // A command bar's hint is shown with that help topic (0 when it has none or was hidden): F1 opens
    // the topic while the hint stays on screen.
    static void NoteHintShown(uint32_t helpTopic);

    TCommandBarBand* Band() const { return band_; }
    TDocBar* DocBar() const { return docBar_; }
    // Called by the main window at the end of every bars update.
    void UpdateBars(TMainForm2& form, uint32_t mask, bool bandHidden);

    // --- Customising (the Customize Toolbars dialog) ---
    // Switches the program's customising state: only the toolbar options run, the bars take drops
    // and a click on a bar chooses it.
    void SetCustomizing(bool on);
    bool Customizing() const { return customizing_; }
    // The toolbar being customised (its bar is marked and resizable), -1 none.
    void SetCustomizedToolbar(int index);
    int CustomizedToolbar() const { return customized_; }
    // A bar was clicked while customising (the dialog chooses that toolbar).
    void ToolbarClicked(int index);
    std::function<void(int)> onToolbarClicked;
    // The settings changed by a drop or a resize (the dialog refreshes).
    std::function<void()> onCustomized;
    // A command dropped on a toolbar, dragged off one, a toolbar's new width (0 the default).
    void CommandDropped(const TToolbarDragSource& source, int toolbar, int position);
    void CommandDraggedOff(const TToolbarDragSource& source);
    void ResizeToolbar(int index, int32_t width);
    // The side column's new width (0 the default), and a combo box's (0 its default width).
    void ResizeSideBand(int32_t width);
    void ResizeCombo(int index, int commandId, int32_t width);
    // The narrowest the side column may be: the widest minimum of the shown toolbars.
    int32_t SideBandMinimumWidth() const;
    // The layout items of a toolbar's command list (combo boxes with their widths), and the
    // narrowest width they allow.
    std::vector<TBarItem> BarItems(int index, const std::vector<int>& commands) const;
    int32_t ToolbarMinimumWidth(int index, const std::vector<int>& commands) const;
    // Toggles or sets a toolbar option (1500-1506) in the settings in use.
    void ChangeToolbarOption(int id) override;

private:
    void BuildInto(TMainForm2& form);
    // The band's place follows the style and position: above the document area, or beside it.
    void PlaceBand();
    // The View menu's toolbar and Document Bar commands, and the keys that open the toolbar boxes
    // (RegisterToolbarHandlers), answered by the bars here.
    void BarsChanged() override;
    void CustomizeToolbars() override;
    void DropButtonContent(int id) override;
    void FocusToolbarBox(int boxId) override;
    void InstallCommands();
    void RemoveCommands();
    std::vector<int> registered_;
    std::array<TToolbarSettings, 2> settings_ { TToolbarSettings(tkToolBands), TToolbarSettings(tkClassic) };
    TToolbarMetrics metrics_;
    TToolbarImageSource images_;
    // Newly drawn images go into the cache file a while after they were drawn (the first paint is not
    // kept waiting for the write) and at the end of the run.
    void SaveImageCacheLater();
    void SaveImageCache();
    std::unique_ptr<QTimer> cacheSaveTimer_;
    std::map<std::tuple<int, int32_t, bool, int>, QPixmap> pixmaps_;
    std::map<std::tuple<std::string, int32_t, int>, QPixmap> themePixmaps_;
    QPointer<TCommandBarBand> band_;
    QPointer<TDocBar> docBar_;
    bool built_ = false;
    bool imagesDark_ = false;
    bool imagesPrefetched_ = false;
    void PrefetchShownImages();
    bool customizing_ = false;
    int customized_ = -1;
    // Applies changed settings once the mouse event that changed them has finished.
    void ApplyLater();
};

// The width of the desktop style's vertical scroll bar (a combo box is at least two of them wide).
int32_t ScrollBarExtent();

// The toolbar manager while it exists (nullptr in programs without one).
TToolbarManager* GetToolbarManager();

} // namespace vel
