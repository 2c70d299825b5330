/*
 * Holds the state shared by the program's toolbars: two sets of settings (tool bands and classic),
 * the metrics computed from the active set, the pixmap caches and the band widget that shows the
 * bars. A change goes into the active settings first; then ApplyToolbarSettings recomputes the
 * metrics, stores both sets, places the band and rebuilds it. Button pictures come through Image,
 * which looks in its pixmap map, then in the language pack, then asks the renderer, whose results
 * are written to a cache file a little later. Text typed into the combo boxes is parsed and
 * checked here before it becomes a command. ApplyLayout has to run before the bars exist, since it
 * is what calls BuildInto.
 */
#include "ui/commands/toolbars/ToolbarManager.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandManager.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"
#include "services/texts/LanguagePack.h"
#include "shell/ShellManagers.h"
#include "shell/mainwin/ShellFlags.h"
#include "ui/commands/menus/QtMenus.h"
#include "ui/commands/toolbars/CommandBar.h"
#include "ui/commands/toolbars/CustomizeToolbarsForm.h"
#include "ui/commands/toolbars/DocBar.h"
#include "ui/commands/toolbars/ToolbarDropDowns.h"
#include "ui/shell/mainwin/MainForm.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace vel {

namespace {

// Set by the constructor and cleared by the destructor, so GetToolbarManager returns null outside
// the manager's lifetime.
TToolbarManager* gManager = nullptr;

// The drawn toolbar images of earlier runs, in the user's cache folder.
constexpr const char* kImageCacheFileName = "toolbar-icons.bin";
// How long after an image is drawn the cache file is written: the start's first paint is over by then.
constexpr int kImageCacheSaveDelayMs = 1000;

constexpr const char* kInvalidNumber = "The specified number is invalid.";
constexpr const char* kNumberRange = "The number must be between %s and %s.";

// Fills the two placeholders from left to right: the first replacement removes its own "%s", so
// the second search finds the next one. With "10" and "500" the result is "The number must be
// between 10 and 500." The limits must not contain "%s" themselves.
std::string RangeMessage(const char* low, const char* high)
{
    std::string text = kNumberRange;
    text.replace(text.find("%s"), 2, low);
    text.replace(text.find("%s"), 2, high);
    return text;
}

// Reads a number with at most one decimal; nullopt when the text is not one.
std::optional<double> ReadNumber(std::string text)
{
    // Blanks and percent signs are dropped wherever they stand, so "150 %" reads as 150. A comma
    // then becomes a point, so "10,5" is converted as "10.5".
    std::erase_if(text, [](char c) { return c == ' ' || c == '%'; });
    std::replace(text.begin(), text.end(), ',', '.');
    if (text.empty())
        return std::nullopt;
    size_t used = 0;
    double value = 0;
    // std::stod throws both for text that does not start with a number and for a value outside the
    // range of double; either way the caller gets nullopt instead of an exception.
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // std::stod stops quietly at the first character it cannot use: "12pt" converts 2 of 4
    // characters and is refused here. The finite test is needed because std::stod also accepts
    // "inf" and "nan".
    if (used != text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Converts the hint's rich-viewer tags into the tooltip's markup.
QString HintToHtml(const std::string& hint)
{
    QString out;
    bool bold = false;
    bool italic = false;
    // Writes a tag only when the state really changes, so closing something that is not open adds
    // nothing. This lets ^d and the end of the text close both styles without checking first.
    auto set = [&](bool& state, bool on, const char* open, const char* close) {
        if (state != on)
            out += QString::fromLatin1(on ? open : close);
        state = on;
    };
    const QString text = QString::fromStdString(hint);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A caret starts a two-character tag; as the last character it has no tag and is shown as
        // itself. Ordinary characters are escaped one by one, so a "<" in a hint cannot turn into
        // markup. For example "^bCut^d^pA<B" becomes "<b>Cut</b><br>A&lt;B".
        if (c != u'^' || i + 1 >= text.size()) {
            out += QString(c).toHtmlEscaped();
            continue;
        }
        // The increment consumes the tag character too, so a tag that no branch below handles
        // disappears from the output together with its caret.
        const QChar tag = text[++i];
        if (tag == u'p')
            out += QStringLiteral("<br>");
        else if (tag == u'b')
            set(bold, !bold, "<b>", "</b>");
        else if (tag == u'i')
            set(italic, !italic, "<i>", "</i>");
        else if (tag == u'd') {
            set(italic, false, "<i>", "</i>");
            set(bold, false, "<b>", "</b>");
        }
        // Colour and underline tags have no place in a tooltip's markup.
    }
    set(italic, false, "<i>", "</i>");
    set(bold, false, "<b>", "</b>");
    return out;
}

} // namespace

// Looks the command up in a fixed table; the first matching entry wins. An id that is not listed
// gives a default-constructed result, meaning no drop-down. kColourDropDown and kDrawnDropDown
// stand in the menu name's place for content that is not read from a menu resource.
TDropDownInfo DropDownOf(int id)
{
    struct TEntry {
        int id;
        const char* menu;
    };
    // Menus from the built-in menu resources, and the drop-downs the toolbars draw themselves.
    static constexpr TEntry kEntries[] = {
        { cmCreateNewDocument, "NEW" },
        { cmOpenDocument, "OPEN" },
        { cmSaveDocumentAs, "SAVEDOCAS" },
        { cmSendDocumentByEmail, "EMAIL" },
        { cmChangeSettings, "SETTINGS" },
        { cmAutoCorrect, "AUTOCORRECT" },
        { cmAddToFavorites, "FAVORITES" },
        { cmPaste, "PASTEOPTIONS" },
        { cmClipBankCollectsClipboardData, "CBANKCOLLECTS" },
        { cmInsertSymbol, "SYMBOL" },
        { cmInsertPicture, "INSPIC" },
        { cmInsertFile, "INSFILE" },
        { cmSelectAll, "SELECT" },
        { cmChangeCase, "CASE" },
        { cmSplitSettings, "SPLITSETTINGS" },
        { cmSpacingBeforeAfter, "SPACEBA" },
        { cmPictureLayout, "PICLAYOUT" },
        { cmReducePictureQuality, "PICQUAL" },
        { cmChangeSectionBreakType, "SECTBREAK" },
        { cmInsertSectionBreak, "INSSECTBREAK" },
        { cmEditPropertiesOfHighlightedFormat, "FMTPALEDIT" },
        { cmInsertItem, "INSTABLEITEM" },
        { cmSelectItem, "TABLESELECT" },
        { cmCellAlignment, "CELLALIGN" },
        { cmCellAlignmentSubmenu, "CELLALIGN" },
        { cmHelp, "HELP" },
        { cmHomeSite, "WEB" },
        { cmConvertTextBetweenKeyboardLayouts, "KEYLAYOUTS" },
        { cmHighlight, kColourDropDown },
        { cmFontColor, kColourDropDown },
        { cmUnderlineColor, kColourDropDown },
        { cmCellShading, kColourDropDown },
        { cmBullets, kDrawnDropDown },
        { cmNumbering, kDrawnDropDown },
        { cmOutlineList, kDrawnDropDown },
        { cmFormatBrush, kDrawnDropDown },
        { cmUnderline, kDrawnDropDown },
        { cmLanguage, "LNGHIST" },
        { cmColumns, kDrawnDropDown },
        { cmInsertTable, kDrawnDropDown },
        { cmInsertCurrentDate, kDrawnDropDown },
        { cmInsertCurrentTime, kDrawnDropDown },
    };
    for (const TEntry& entry : kEntries)
        if (entry.id == id)
            return { entry.menu };
    return {};
}

TComboParse ParseZoomText(const std::string& text)
{
    const std::optional<double> number = ReadNumber(text);
    // Zoom takes whole percents only: 100.5 differs from its floor and is refused as invalid
    // rather than rounded.
    if (!number || *number != std::floor(*number))
        return { false, 0, kInvalidNumber };
    // The range is tested on the double, before the cast, so a huge number gets the range warning
    // and never reaches the conversion to int32_t.
    if (*number < 10 || *number > 500)
        return { false, 0, RangeMessage("10", "500") };
    return { true, int32_t(*number), {} };
}

TComboParse ParseFontSizeText(const std::string& text)
{
    const std::optional<double> number = ReadNumber(text);
    if (!number)
        return { false, 0, kInvalidNumber };
    // Points with one decimal, to half-points rounded.
    const double tenths = std::round(*number * 10);
    // One half-point is five tenths of a point: 10.5 gives 105 tenths and 21 half-points, while
    // 10.3 gives 103 tenths, 20.6, and is rounded to 21. The limits 2 and 2000 below are therefore
    // the 1 and 1000 points named in the warning.
    const int32_t halfPoints = int32_t(std::lround(tenths / 5));
    if (halfPoints < 2 || halfPoints > 2000)
        return { false, 0, RangeMessage("1", "1000") };
    return { true, halfPoints, {} };
}

TToolbarManager* GetToolbarManager()
{
    return gManager;
}

// The cache file is named before the commands are installed, so it is in place before a command
// can ask for a picture. With no cache folder the images work without a file.
TToolbarManager::TToolbarManager()
{
    gManager = this;
    ToolbarManagerInUse() = this;
    if (const fs::path folder = GetCacheFolder(); !folder.empty())
        images_.UseCacheFile(folder / kImageCacheFileName);
    InstallCommands();
}

// The timer goes first, because its callback captures this; what it would still have written is
// then saved directly. The global pointers are cleared only if they still point here, so a manager
// created later keeps its registration.
TToolbarManager::~TToolbarManager()
{
    cacheSaveTimer_.reset();
    SaveImageCache();
    RemoveCommands();
    if (gManager == this)
        gManager = nullptr;
    if (ToolbarManagerInUse() == this)
        ToolbarManagerInUse() = nullptr;
}

void TToolbarManager::InstallCommands()
{
    if (TCommandManager* commands = GetCommandManager())
        registered_ = RegisterToolbarHandlers(*commands, *this);
}

// Hands back exactly the registrations InstallCommands kept. The list is emptied even when the
// command manager is already gone, so a second call has nothing left to unregister.
void TToolbarManager::RemoveCommands()
{
    if (TCommandManager* commands = GetCommandManager())
        UnregisterToolbarHandlers(*commands, registered_);
    registered_.clear();
}

void TToolbarManager::BarsChanged()
{
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

void TToolbarManager::CustomizeToolbars()
{
    ShowCustomizeToolbars(GetMainForm());
}

void TToolbarManager::DropButtonContent(int id)
{
    // A visible band gets the first chance, so the content opens at the command's own button. Only
    // when no band button takes the command does it drop at the mouse.
    if (band_ && band_->isVisible() && band_->ActivateCommandInBands(id))
        return;
    if (id == cmUnderlineColor || id == cmCellShading) {
        // The colour grids drop at the mouse without a shown button.
        TMainForm2* form = GetMainForm();
        if (!form)
            return;
        // A one-pixel widget at the mouse serves as the anchor, in the form's coordinates because
        // the form is its parent. It is a local object and is destroyed when this block ends.
        QWidget spot(form);
        spot.setGeometry(QRect(form->mapFromGlobal(QCursor::pos()), QSize(1, 1)));
        DropToolbarContent(id, &spot, nullptr);
        return;
    }
    // Change case and Split settings drop their menu at the mouse.
    TQtMenu menu(DropDownOf(id).menuName, GetMainForm());
    menu.Popup(QCursor::pos(), true);
}

void TToolbarManager::FocusToolbarBox(int boxId)
{
    if (band_)
        band_->ActivateCommandInBands(boxId);
}

// The view option toolbars[1] picks the set: 1 means classic, any other value the tool bands. The
// reference is to the live set, so a caller that changes it must still apply the change, through
// ApplyToolbarSettings or ApplyLater.
TToolbarSettings& TToolbarManager::ActiveSettings()
{
    return settings_[GetConfigMan().View().toolbars[1] == 1 ? tkClassic : tkToolBands];
}

const TToolbarSettings& TToolbarManager::ActiveSettings() const
{
    return settings_[GetConfigMan().View().toolbars[1] == 1 ? tkClassic : tkToolBands];
}

// Writes both sets, not just the active one, into the general options, so the inactive set keeps
// its values when the user switches over.
void TToolbarManager::StoreSettings()
{
    TGeneralOptions& general = GetConfigMan().General();
    general.toolbars = settings_[tkToolBands].Save();
    general.toolbarsClassic = settings_[tkClassic].Save();
}

// Judges by the window colour's lightness, which runs from 0 to 255; the lower half counts as
// dark.
bool TToolbarManager::DarkScheme() const
{
    return QApplication::palette().color(QPalette::Window).lightness() < 128;
}

// Loads both sets from the options and brings the bars in line. Each set is reset before it is
// loaded, so nothing from an earlier layout survives where the stored text is silent.
void TToolbarManager::ApplyLayout()
{
    // The screen decides the tool bands' first button size: Normal buttons from 14 inches of width.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        SetToolbarDpi(int(std::lround(screen->logicalDotsPerInch())));
        // At least 1, because the next line divides by it. The division drops the fraction: at 96
        // dots per inch a width of 1344 gives 14 and counts as wide, while 1343 gives 13 and does
        // not.
        const int dpi = std::max(1, int(std::lround(screen->logicalDotsPerInch())));
        settings_[tkToolBands].WideScreen = screen->size().width() / dpi > 13;
    }
    for (TToolbarSettings& s : settings_)
        s.Reset();
    const TGeneralOptions& general = GetConfigMan().General();
    settings_[tkToolBands].Load(general.toolbars);
    settings_[tkClassic].Load(general.toolbarsClassic);
    const TToolbarSettings& active = ActiveSettings();
    metrics_ = ComputeToolbarMetrics(active.ButtonSize, active.CompactSpacing);
    pixmaps_.clear();
    if (TMainForm2* form = GetMainForm()) {
        BuildInto(*form);
        form->UpdateBarsNow();
    }
    Trace("toolbar layout applied: " + std::string(ClassName()));
}

// Makes the active settings take effect after a change. The metrics come before the rebuild
// because the buttons are laid out from them, and the pixmaps are dropped because the image size
// may have changed.
void TToolbarManager::ApplyToolbarSettings()
{
    const TToolbarSettings& active = ActiveSettings();
    metrics_ = ComputeToolbarMetrics(active.ButtonSize, active.CompactSpacing);
    pixmaps_.clear();
    StoreSettings();
    PlaceBand();
    if (band_)
        band_->Rebuild();
    if (TMainForm2* form = GetMainForm())
        form->UpdateBarsNow();
}

void TToolbarManager::BuildInto(TMainForm2& form)
{
    // The band and the document bar are created once; later calls return here and keep the
    // existing widgets.
    if (built_)
        return;
    built_ = true;
    band_ = new TCommandBarBand(*this, &form);
    PlaceBand();
    docBar_ = new TDocBar(*this, &form);
    band_->Rebuild();
}

void TToolbarManager::PlaceBand()
{
    TMainForm2* form = GetMainForm();
    if (!form || !band_)
        return;
    const TViewOptions& view = GetConfigMan().View();
    // Classic toolbars stay at the top whatever the side option says. For the tool bands 0 is the
    // top, 1 the left and 2 the right side.
    const int position = view.toolbars[1] == 1 ? 0 : view.toolbars[2];
    // A band at the top must be free to take the form's full width, so width limits left from a
    // side position are lifted.
    if (position == 0) {
        band_->setMinimumWidth(0);
        band_->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    form->PlaceBar(band_, position == 1 ? TBarSlot::Left : position == 2 ? TBarSlot::Right : TBarSlot::Band);
}

// Brings the bars in line with the form's state. In the mask bit n stands for toolbar n; bits of
// disabled toolbars are cleared before the band sees it. The band's children are repainted one by
// one on a scheme change, since they hold the pictures.
void TToolbarManager::UpdateBars(TMainForm2& form, uint32_t mask, bool bandHidden)
{
    if (!band_)
        return;
    // A new colour scheme brings the other icon theme and colours.
    if (DarkScheme() != imagesDark_) {
        imagesDark_ = DarkScheme();
        pixmaps_.clear();
        band_->update();
        for (QWidget* child : band_->findChildren<QWidget*>())
            child->update();
    }
    // The toolbars the user switched off never show.
    for (int index : ActiveSettings().DisabledToolbars)
        if (index >= 0 && index < kToolbarCount)
            mask &= ~(1u << index);
    band_->SetVisibleSet(mask);
    band_->setVisible(!bandHidden);
    band_->UpdateAllBars();
    if (docBar_)
        docBar_->Update(form);
    // Done once, at the first update that shows the band. It has to follow SetVisibleSet, because
    // the prefetch reads the visible set from the band.
    if (!imagesPrefetched_ && !bandHidden) {
        imagesPrefetched_ = true;
        PrefetchShownImages();
    }
}

void TToolbarManager::PrefetchShownImages()
{
    // The pictures of the bars about to be painted for the first time, as their buttons will ask
    // for them; those the cache file lacks are drawn on a helper thread meanwhile.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    std::vector<std::pair<std::string, int32_t>> wanted;
    for (int j = 0; j < kToolbarCount; ++j) {
        // The shift binds tighter than the mask, so this tests bit j of the visible set.
        if (!(band_->VisibleSet() >> j & 1u))
            continue;
        for (QWidget* control : band_->Bar(j)->Controls())
            if (const auto* button = qobject_cast<const TCommandBarButton*>(control)) {
                // A button without a picture reports id 0 and is skipped, as is one whose pixmap
                // is already there. Sizes are asked for in device pixels: 16 at a ratio of 1.5
                // becomes 24.
                const auto [id, size] = button->ImageRequest();
                if (id != 0 && !pixmaps_.count({ id, size, false, int(std::lround(size * ratio)) }))
                    wanted.emplace_back(ToolbarImageName(id), int32_t(std::lround(size * ratio)));
            }
    }
    images_.Prefetch(wanted, false);
}

QPixmap TToolbarManager::Image(int id, int32_t size)
{
    return Image(id, size, DarkScheme());
}

// Returns the command's picture, from the map when possible. A size of zero or less means the
// current metrics' image size. The result can be a null pixmap when nothing could be drawn.
QPixmap TToolbarManager::Image(int id, int32_t size, bool dark)
{
    if (size <= 0)
        size = metrics_.image;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int pixels = int(std::lround(size * ratio));
    // The pixel count is part of the key, so moving to another device pixel ratio asks for a new
    // picture instead of stretching the old one.
    const auto key = std::tuple { id, size, dark, pixels };
    if (const auto found = pixmaps_.find(key); found != pixmaps_.end())
        return found->second;
    QPixmap pixmap;
    // A language pack may bring its own picture of a command: "Buttons/<id>.png" (or .svg, .bmp).
    for (const char* extension : { ".png", ".svg", ".bmp" }) {
        std::string bytes;
        if (!ReadLanguagePackFile("Buttons/" + std::to_string(id) + extension, bytes))
            continue;
        QImage image;
        // A file that cannot be decoded does not end the search; the next extension is tried, and
        // after the last one the built-in picture is drawn.
        if (image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), int(bytes.size()))
            && !image.isNull()) {
            // The aspect ratio is kept, so a 32 by 16 picture asked for at 24 pixels becomes 24 by
            // 12.
            pixmap = QPixmap::fromImage(
                image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            pixmaps_[key] = pixmap;
            return pixmap;
        }
    }
    // Drawn at the device's pixels once: the SVG is never drawn small and then scaled up.
    const TToolbarBitmap bitmap = images_.Render(id, pixels, dark);
    if (!bitmap.Empty()) {
        // This QImage only wraps the bitmap's memory, with four bytes per pixel and no padding
        // between rows. The copy below gives the pixmap its own data, independent of the local
        // bitmap.
        QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
            bitmap.width * 4, QImage::Format_ARGB32_Premultiplied);
        pixmap = QPixmap::fromImage(image.copy());
        pixmap.setDevicePixelRatio(ratio);
    }
    // A null pixmap is stored too, so a picture that cannot be drawn is not tried again at each
    // paint until the map is cleared.
    pixmaps_[key] = pixmap;
    SaveImageCacheLater();
    return pixmap;
}

// Same scheme as Image, but keyed by the icon's name and with its own map. An empty name or one
// starting with kOwnIconPrefix gives a null pixmap without asking the renderer. Unlike Image, it
// has no default for the size.
QPixmap TToolbarManager::ThemeImage(const std::string& name, int32_t size)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const int pixels = int(std::lround(size * ratio));
    const auto key = std::tuple { name, size, pixels };
    if (const auto found = themePixmaps_.find(key); found != themePixmaps_.end())
        return found->second;
    QPixmap pixmap;
    if (!name.empty() && name.find(kOwnIconPrefix) != 0) {
        const TToolbarBitmap bitmap = images_.RenderName(name, pixels, false);
        if (!bitmap.Empty()) {
            QImage image(reinterpret_cast<const uchar*>(bitmap.pixels.data()), bitmap.width, bitmap.height,
                bitmap.width * 4, QImage::Format_ARGB32_Premultiplied);
            pixmap = QPixmap::fromImage(image.copy());
            pixmap.setDevicePixelRatio(ratio);
        }
    }
    themePixmaps_[key] = pixmap;
    SaveImageCacheLater();
    return pixmap;
}

void TToolbarManager::SaveImageCacheLater()
{
    // Nothing to write, or no application object whose event loop could run the timer. In the
    // second case the destructor still saves what is pending.
    if (!images_.CacheDirty() || !QCoreApplication::instance())
        return;
    if (!cacheSaveTimer_) {
        // Created on first use and kept for later waits. Its callback captures this, which holds
        // only because the destructor destroys the timer first.
        cacheSaveTimer_ = std::make_unique<QTimer>();
        cacheSaveTimer_->setSingleShot(true);
        cacheSaveTimer_->setInterval(kImageCacheSaveDelayMs);
        QObject::connect(cacheSaveTimer_.get(), &QTimer::timeout, [this] { SaveImageCache(); });
    }
    // The first image drawn starts the wait; the ones drawn during it go into the same write.
    if (!cacheSaveTimer_->isActive())
        cacheSaveTimer_->start();
}

void TToolbarManager::SaveImageCache()
{
    if (!images_.CacheDirty())
        return;
    // The cache is only a help for the next start: a failed write leaves the old file and is traced.
    std::error_code ec;
    if (!images_.SaveCache(ec))
        Trace("toolbar image cache not written: " + ec.message());
}

void TToolbarManager::NoteHintShown(uint32_t helpTopic)
{
    if (THotKeyManager* keys = GetHotKeyManager())
        keys->hintHelpTopic = helpTopic;
}

// Builds the hint in the tagged form HintToHtml reads. A command without a hint of its own gets
// its bold name. The topic is set to 0 before the first return, so the caller never reads an old
// value.
std::string TToolbarManager::AdvancedHint(int id, uint32_t* helpTopic)
{
    if (helpTopic)
        *helpTopic = 0;
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return {};
    // The command's hint: its name and hot key as the title, then its text.
    uint32_t topic = 0;
    std::string hint = commands->GetCommandHint(id, topic);
    if (helpTopic)
        *helpTopic = topic;
    if (hint.empty())
        hint = "^b" + commands->GetCommandName(id) + "^d";
    // Undo and Redo name the step they would take.
    if ((id == cmUndo || id == cmRedo) && band_)
        if (const std::string step = band_->UndoRedoSuffix(id); !step.empty())
            hint += "^p" + commands->GetCommandName(id) + step;
    return hint;
}

// Brief mode gives plain text such as "Name (Key)", or the name alone without a hot key, and
// leaves the help topic at 0. Other modes give the full hint as markup that wraps at 300 pixels.
QString TToolbarManager::ButtonHint(int id, int tooltipMode, uint32_t* helpTopic)
{
    if (helpTopic)
        *helpTopic = 0;
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return {};
    if (tooltipMode == ttBrief) {
        std::string name = commands->GetCommandName(id);
        if ((id == cmUndo || id == cmRedo) && band_)
            name += band_->UndoRedoSuffix(id);
        const std::string key = commands->GetHotKeyText(id);
        return QString::fromStdString(key.empty() ? name : name + " (" + key + ")");
    }
    return QStringLiteral("<p style='white-space:pre-wrap; max-width:300px'>")
        + HintToHtml(AdvancedHint(id, helpTopic)) + QStringLiteral("</p>");
}

// Turns what the user entered in a combo box into its command. A number that does not parse shows
// its warning and returns at once, so the focus stays away from the document and the entry can be
// corrected. In the other cases the focus goes back and the bars are refreshed, even if an empty
// text ran nothing.
void TToolbarManager::ComboCommand(QComboBox& box, int id)
{
    TCommandManager* commands = GetCommandManager();
    if (!commands)
        return;
    const std::string text = box.currentText().toStdString();
    auto warn = [](const std::string& message) { ShowMessageBox(message, TMessageKind::Warning, mbOK); };
    switch (id) {
    case cmZoom: {
        const TComboParse parsed = ParseZoomText(text);
        if (!parsed.ok)
            return warn(parsed.warning);
        commands->ExecuteWithArg<cmZoom>(TZoomArg { uint16_t(parsed.value), 0 });
        break;
    }
    case cmFontSize: {
        const TComboParse parsed = ParseFontSizeText(text);
        if (!parsed.ok)
            return warn(parsed.warning);
        // The value passed on is in half-points, as ParseFontSizeText returns it, not in points.
        commands->ExecuteWithArg<cmFontSize>(parsed.value);
        break;
    }
    case cmStyle:
        if (!text.empty())
            commands->ExecuteWithArg<cmStyle>(box.currentText().toStdU16String());
        break;
    case cmFont:
        if (!text.empty())
            commands->ExecuteWithArg<cmFont>(box.currentText().toStdU16String());
        break;
    case cmOutlineLevel:
        // The level comes from the data of the chosen item, not from the text; with no item chosen
        // the index is -1 and nothing runs.
        if (box.currentIndex() >= 0)
            commands->ExecuteWithArg<cmOutlineLevel>(int32_t(box.currentData().toInt()));
        break;
    default:
        break;
    }
    if (band_)
        band_->ReturnFocusToDocument();
    if (TMainForm2* form = GetMainForm())
        form->RequestUpdateBars();
}

} // namespace vel

namespace vel {

// Gives an option's state for its menu command: 0 or 1 for switches, the current mode for the
// three tooltip commands alike, and -1 for an id that is no toolbar option.
int TToolbarManager::ToolbarOption(int id)
{
    const TToolbarSettings& settings = ActiveSettings();
    switch (id) {
    case cmCustomizeFirst:
        return settings.CompactSpacing ? 1 : 0;
    case cmToolbarsToolbarNames:
        return settings.ShowNames ? 1 : 0;
    case cmToolbarsBriefTooltips:
    case cmToolbarsAdvancedTooltips:
    case cmToolbarsBriefTooltipsThenAdvancedTooltipsAfterDelay:
        return settings.TooltipMode;
    case cmCustomizeLast:
    case cmCustomizeLast - 1:
        return settings.ShowPreviews ? 1 : 0;
    default:
        return -1;
    }
}

void TToolbarManager::ChangeToolbarOption(int id)
{
    TToolbarSettings& settings = ActiveSettings();
    switch (id) {
    case cmCustomizeFirst:
        settings.CompactSpacing = !settings.CompactSpacing;
        // A side column the user sized stays wide enough for every shown toolbar.
        if (settings.SideWidth > 0)
            settings.SideWidth = std::max(settings.SideWidth, SideBandMinimumWidth());
        break;
    case cmToolbarsToolbarNames:
        settings.ShowNames = !settings.ShowNames;
        break;
    case cmToolbarsBriefTooltips:
    case cmToolbarsAdvancedTooltips:
    case cmToolbarsBriefTooltipsThenAdvancedTooltipsAfterDelay:
        // The mode is the distance from the first tooltip command, so the three command ids must
        // stay consecutive and in the order of the mode values.
        settings.TooltipMode = uint8_t(id - cmToolbarsBriefTooltips);
        break;
    case cmCustomizeLast - 1:
    case cmCustomizeLast:
        settings.ShowPreviews = !settings.ShowPreviews;
        break;
    default:
        return;
    }
    // Reached only by a known option; an unknown id has already returned and leaves the settings
    // unmarked.
    settings.Modified = true;
    ApplyToolbarSettings();
    if (onCustomized)
        onCustomized();
}

// Leaving the customizing state also clears the marked toolbar, where -1 means none. The settings
// are applied in both directions, so the bars are rebuilt for the new state.
void TToolbarManager::SetCustomizing(bool on)
{
    customizing_ = on;
    ShellRequests().customizeToolbarsOpen = on;
    if (!on)
        customized_ = -1;
    ApplyToolbarSettings();
}

void TToolbarManager::SetCustomizedToolbar(int index)
{
    if (customized_ == index)
        return;
    customized_ = index;
    // Every bar is repainted, since the mark leaves one bar and appears on another.
    if (band_)
        for (int i = 0; i < kToolbarCount; ++i)
            band_->Bar(i)->update();
}

void TToolbarManager::ToolbarClicked(int index)
{
    if (onToolbarClicked)
        onToolbarClicked(index);
}

// Puts the rebuild off until control is back in the event loop, so the widget whose mouse or drop
// event led here is not rebuilt in the middle of its own handler. With the band as context the
// call is dropped if the band is destroyed first.
void TToolbarManager::ApplyLater()
{
    QObject* context = band_ ? static_cast<QObject*>(band_.data()) : qApp;
    QTimer::singleShot(0, context, [this] {
        ApplyToolbarSettings();
        if (onCustomized)
            onCustomized();
    });
}

// The settings are edited at once, the bars later; a drop that changes nothing causes no rebuild.
void TToolbarManager::CommandDropped(const TToolbarDragSource& source, int toolbar, int position)
{
    if (DropToolbarCommand(ActiveSettings(), source, toolbar, position))
        ApplyLater();
}

void TToolbarManager::CommandDraggedOff(const TToolbarDragSource& source)
{
    if (RemoveToolbarCommand(ActiveSettings(), source))
        ApplyLater();
}

int32_t ScrollBarExtent()
{
    const QStyle* style = QApplication::style();
    return style ? std::max(1, style->pixelMetric(QStyle::PM_ScrollBarExtent)) : 16;
}

// Describes a toolbar's commands for the width calculation, one item per command in the same
// order. Separators and row breaks are special ids in the list, and whatever matches no branch
// keeps the item's default kind. Without a screen a width of 1920 is assumed.
std::vector<TBarItem> TToolbarManager::BarItems(int index, const std::vector<int>& commands) const
{
    const TToolbarSettings& settings = ActiveSettings();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int32_t monitor = screen ? screen->size().width() : 1920;
    std::vector<TBarItem> items;
    items.reserve(commands.size());
    for (int id : commands) {
        TBarItem item;
        if (id == cmToolbarSeparator)
            item.kind = TBarItemKind::Separator;
        else if (id == cmToolbarRowBreak)
            item.kind = TBarItemKind::RowBreak;
        else if (id == kHiddenRowBreak)
            item.kind = TBarItemKind::HiddenRowBreak;
        else if (IsComboCommand(id)) {
            item.kind = TBarItemKind::Combo;
            item.comboWidth = settings.GetComboWidth(index, id, ScrollBarExtent(), monitor);
        } else if (IsSplitButton(id))
            item.kind = TBarItemKind::SplitButton;
        items.push_back(item);
    }
    return items;
}

int32_t TToolbarManager::ToolbarMinimumWidth(int index, const std::vector<int>& commands) const
{
    return MinimumToolbarWidth(BarItems(index, commands), metrics_);
}

// The side column must fit the widest toolbar it shows, so the result is the largest minimum among
// them, never below the smallest storable width. The document bar and disabled toolbars do not
// count, nor do hidden ones once there is a band to ask.
int32_t TToolbarManager::SideBandMinimumWidth() const
{
    const TToolbarSettings& settings = ActiveSettings();
    int32_t widest = ScaleToolbar(kSmallestStorableWidth96);
    for (int i = 0; i < kToolbarCount; ++i) {
        if (i == kDocBarToolbar || settings.IsDisabled(i))
            continue;
        if (band_ && !(band_->VisibleSet() >> i & 1u))
            continue;
        widest = std::max(widest, ToolbarMinimumWidth(i, settings.CommandList(i)));
    }
    return widest;
}

void TToolbarManager::ResizeSideBand(int32_t width)
{
    TToolbarSettings& settings = ActiveSettings();
    // A width of zero or less is stored as 0, which means the user has set none; a real width is
    // raised to what the shown toolbars need.
    settings.SideWidth = width > 0 ? std::max(width, SideBandMinimumWidth()) : 0;
    settings.Modified = true;
    ApplyLater();
}

void TToolbarManager::ResizeCombo(int index, int commandId, int32_t width)
{
    if (index < 0 || index >= kToolbarCount)
        return;
    TToolbarSettings& settings = ActiveSettings();
    settings.SetComboWidth(index, commandId, width);
    // At the top a toolbar grows to what its wider combo box needs.
    const bool side = GetConfigMan().View().toolbars[2] != 0 && GetConfigMan().View().toolbars[1] == 0;
    if (!side) {
        const int32_t standard
            = ScaleToolbar(DefaultToolbarWidth96(index, settings.ButtonSize, settings.CompactSpacing));
        // A stored width of 0 stands for the standard one. With a standard of 400, nothing stored
        // and 430 needed, 430 is stored; if only 380 is needed, nothing changes, so a toolbar
        // grows here but never shrinks.
        const int32_t current
            = settings.Widths[size_t(index)] > 0 ? settings.Widths[size_t(index)] : standard;
        const int32_t needed = ToolbarMinimumWidth(index, settings.CommandList(index));
        if (current < needed)
            settings.Widths[size_t(index)] = needed == standard ? 0 : needed;
    }
    settings.Modified = true;
    ApplyLater();
}

void TToolbarManager::ResizeToolbar(int index, int32_t width)
{
    if (index < 0 || index >= kToolbarCount)
        return;
    TToolbarSettings& settings = ActiveSettings();
    const int32_t standard
        = ScaleToolbar(DefaultToolbarWidth96(index, settings.ButtonSize, settings.CompactSpacing));
    // The standard width is kept as 0 rather than as a number, so the toolbar goes on following
    // the standard when the button size or spacing changes.
    settings.Widths[size_t(index)] = width == standard ? 0 : width;
    settings.Modified = true;
    ApplyLater();
}

} // namespace vel
