// The sections of the settings file other than General.
#include "platform/TextConv.h"
#include "services/folders/StoredPaths.h"
#include "services/settings/SettingsRecords.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <cstdio>

namespace vel {

// Shared with GeneralSettings.cpp.
void ReadPacked2(TSettingsStorage& s, std::string_view key, std::array<uint8_t, 2>& out,
    std::array<uint8_t, 2> min, std::array<uint8_t, 2> max, std::array<uint8_t, 2> def);
void ReadPacked3(TSettingsStorage& s, std::string_view key, std::array<uint8_t, 3>& out,
    std::array<uint8_t, 3> min, std::array<uint8_t, 3> max, std::array<uint8_t, 3> def);
void ReadPacked4(TSettingsStorage& s, std::string_view key, std::array<uint8_t, 4>& out,
    std::array<uint8_t, 4> min, std::array<uint8_t, 4> max, std::array<uint8_t, 4> def);
void WritePacked2(
    TSettingsStorage& s, std::string_view key, const std::array<uint8_t, 2>& in, std::array<uint8_t, 2> def);
void WritePacked3(
    TSettingsStorage& s, std::string_view key, const std::array<uint8_t, 3>& in, std::array<uint8_t, 3> def);
void WritePacked4(
    TSettingsStorage& s, std::string_view key, const std::array<uint8_t, 4>& in, std::array<uint8_t, 4> def);

namespace {

// The folder name is a text of the user interface, so the path depends on what UiText returns at
// the time of the call. The functions below use it for defaults, which therefore move with the
// user data folder and with that text.
fs::path LocalisedSubfolder(const fs::path& userData, int textId)
{
    return userData / fs::path(Utf8ToUtf16(UiText(textId)));
}

// Maps a panel's index in memory to its code in the settings file. The codes are a permutation of
// 0 to 10, which makes the two mask conversions below exact inverses. Changing an entry changes
// the meaning of files already saved.
constexpr int kPanelCodes[11] = { 0, 1, 7, 2, 3, 4, 9, 8, 10, 5, 6 };

// Moves each index bit to the position of its code: index 2 has code 7, so 0x4 becomes 0x80. Bits
// above 10 are dropped. SaveView uses it for both panel masks.
int32_t PanelMaskToCodes(int32_t indexMask)
{
    int32_t codes = 0;
    for (int i = 0; i < 11; ++i) {
        if (indexMask & (1 << i))
            codes |= 1 << kPanelCodes[i];
    }
    return codes;
}

// The reverse of PanelMaskToCodes, used on loading: code bit 7 sets index bit 2, so 0x80 becomes
// 0x4. Code bits above 10 match no entry and vanish.
int32_t PanelCodesToMask(int32_t codeMask)
{
    int32_t mask = 0;
    for (int i = 0; i < 11; ++i) {
        if (codeMask & (1 << kPanelCodes[i]))
            mask |= 1 << i;
    }
    return mask;
}

// 60 pixels at 96 dpi, scaled in integers: 144 dpi gives 90. LoadView and SaveView both take twice
// this value as the default width, so they have to agree on it.
int ScaledDocBarMinimum(const TSettingsContext& c)
{
    return 60 * c.dpi / 96;
}

// 72 pixels at 96 dpi, 108 at 144 dpi. It is the default for SpotlightH on loading and on saving
// alike.
int DefaultSpotlightHeight(const TSettingsContext& c)
{
    return 72 * c.dpi / 96;
}

} // namespace

// Gives, for example, "_1920x1080". LoadMainWnd and SaveMainWnd append it to the key names, so
// each screen size keeps a window rectangle of its own.
std::string GetScreenSizeSuffix(const TSettingsContext& c)
{
    return "_" + std::to_string(c.screenWidth) + "x" + std::to_string(c.screenHeight);
}

TSettingsContext TSettingsContext::FromSystem(const fs::path& userDataFolder)
{
    const ISystemInfo& info = SystemInfo();
    TSettingsContext c;
    c.monitors = info.Monitors();
    // The first monitor in the list supplies the screen size. With an empty list the size keeps
    // the initial values of TSettingsContext.
    if (!c.monitors.empty()) {
        c.screenWidth = c.monitors.front().Width();
        c.screenHeight = c.monitors.front().Height();
    }
    // A dpi of zero or less is replaced by 96, the value at which the scaled sizes above keep
    // their base numbers.
    c.dpi = info.ScreenDpi() > 0 ? info.ScreenDpi() : 96;
    c.metric = info.IsMetricSystem();
    c.systemDark = info.IsSystemDarkTheme();
    c.systemUserName = info.UserName();
    c.userDataFolder = userDataFolder;
    c.picturesFolder = info.PicturesFolder();
    return c;
}

// ---- DefDocTemplates ----

void LoadDefDocTemplates(TSettingsStorage& s, TDefDocTemplates& t)
{
    // The format is stored by name and held as a code, so FormatCodeOfName has to cope with
    // whatever ReadStr gives for a missing key. SaveDefDocTemplates writes no name for code 0.
    s.OpenSection("DefDocTemplates");
    t.defDocFmt = FormatCodeOfName(s.ReadStr("DefDocFmt"));
    t.templateRtf = s.ReadWideStrDef("Template_RTF", u"Normal.rtf");
    t.templateDoc = s.ReadWideStrDef("Template_DOC", u"Normal.rtf");
    t.templateDocx = s.ReadWideStrDef("Template_DOCX", u"Normal.rtf");
    t.templateCod = s.ReadWideStrDef("Template_COD", u"Normal.rtf");
    t.templateTxt = s.ReadWideStrDef("Template_TXT", u"Plain.rtf");
}

// The default names repeat those of LoadDefDocTemplates and must stay equal to them. A value left
// out as the default comes back as whatever the loader puts in its place, so a difference would
// change the setting on a round trip. The same holds for the other pairs of load and save
// functions here.
void SaveDefDocTemplates(TSettingsStorage& s, const TDefDocTemplates& t)
{
    s.OpenSection("DefDocTemplates");
    if (t.defDocFmt != 0)
        s.WriteString("DefDocFmt", FormatNameOfCode(t.defDocFmt));
    s.WriteWideStrIfNotDefault("Template_RTF", t.templateRtf, u"Normal.rtf");
    s.WriteWideStrIfNotDefault("Template_DOC", t.templateDoc, u"Normal.rtf");
    s.WriteWideStrIfNotDefault("Template_DOCX", t.templateDocx, u"Normal.rtf");
    s.WriteWideStrIfNotDefault("Template_COD", t.templateCod, u"Normal.rtf");
    s.WriteWideStrIfNotDefault("Template_TXT", t.templateTxt, u"Plain.rtf");
}

// ---- Envelopes ----

void LoadEnvelopes(TSettingsStorage& s, TEnvelopeOptions& e, const TSettingsContext& c)
{
    // Worked out anew on each load and not written by SaveEnvelopes, so the address book folder
    // follows the user data folder.
    e.addressBookFolder = LocalisedSubfolder(c.userDataFolder, kTextAddressBooksFolder);
    s.OpenSection("Envelopes");
    e.lastAddrBook = s.ReadPath("LastAddrBook");
    e.lastAddr = s.ReadWideStr("LastAddr");
    e.csvNames = s.ReadWideList("CSVNames");
    e.csvTemplate = s.ReadStr("CSVTemplate");
    // The three braces hold the minimum, maximum and default of the three bytes in turn; the
    // middle byte goes from 0 to 5 and defaults to 5. SaveEnvelopes repeats only the defaults.
    ReadPacked3(s, "Flags", e.flags, { 0, 0, 0 }, { 1, 5, 1 }, { 0, 5, 0 });
    e.retAddr = s.ReadWideStr("RetAddr");
    e.width = s.ReadInt("Width", 1440, 31680, 9360);
    e.height = s.ReadInt("Height", 1440, 31680, 5220);
    e.daLeft = s.ReadInt("DA_Left", 0, 8000, 4000);
    // Unlike the other offsets, this one has a lower limit of 4000 rather than 0.
    e.daTop = s.ReadInt("DA_Top", 4000, 8000, 5000);
    e.raLeft = s.ReadInt("RA_Left", 0, 8000, 1000);
    e.raTop = s.ReadInt("RA_Top", 0, 2000, 1000);
    e.addrFont = s.ReadStr("AddrFont");
}

void SaveEnvelopes(TSettingsStorage& s, const TEnvelopeOptions& e)
{
    s.OpenSection("Envelopes");
    s.WritePath("LastAddrBook", e.lastAddrBook);
    s.WriteWideStrIfNotEmpty("LastAddr", e.lastAddr);
    // An empty list produces no key at all, so the loader sees the same as for a file that never
    // had one.
    if (!e.csvNames.empty())
        s.WriteWideList("CSVNames", e.csvNames);
    s.WriteStrIfNotEmpty("CSVTemplate", e.csvTemplate);
    WritePacked3(s, "Flags", e.flags, { 0, 5, 0 });
    s.WriteWideStrIfNotEmpty("RetAddr", e.retAddr);
    s.WriteIntIfNotDefault("Width", e.width, 9360);
    s.WriteIntIfNotDefault("Height", e.height, 5220);
    s.WriteIntIfNotDefault("DA_Left", e.daLeft, 4000);
    s.WriteIntIfNotDefault("DA_Top", e.daTop, 5000);
    s.WriteIntIfNotDefault("RA_Left", e.raLeft, 1000);
    s.WriteIntIfNotDefault("RA_Top", e.raTop, 1000);
    s.WriteStrIfNotEmpty("AddrFont", e.addrFont);
}

// ---- MainWnd ----

void LoadMainWnd(TSettingsStorage& s, TMainWndOptions& m, const TSettingsContext& c)
{
    const int w = c.screenWidth;
    const int h = c.screenHeight;
    const std::string sfx = GetScreenSizeSuffix(c);
    s.OpenSection("MainWnd");
    // The value is 0 for a normal window, 1 for a minimised and 2 for a maximised one; 2 is the
    // default.
    m.state = s.ReadInt("State", 0, 2, 2);
    if (m.state == 1)
        m.state = 0; // a minimised window comes back as a normal one
    // The force options override the stored state, and maximised wins if both are set. They come
    // after the minimised case so that nothing changes their result.
    if (c.forceMaximized)
        m.state = 2;
    else if (c.forceNormal)
        m.state = 0;
    // The default starts one sixth in from the left and top and spans four sixths. On a 1920 x
    // 1080 screen it runs from (320, 180) to (1600, 900).
    const TScreenRect def { w / 6, h / 6, w / 6 + 4 * (w / 6), h / 6 + 4 * (h / 6) };
    // The position is read without limits, since a monitor to the left of or above the main one
    // has negative coordinates. The check against the monitors below decides whether it is usable.
    const int x = s.ReadIntDef("x" + sfx, def.left);
    const int y = s.ReadIntDef("y" + sfx, def.top);
    // std::max keeps the upper limit from falling below the lower one on a screen narrower than
    // 370 pixels. A width of 370 still leaves 170 after the shrinking below, so the inner
    // rectangle does not turn inside out.
    const int cx = s.ReadInt("cx" + sfx, 370, std::max(370, w), 4 * (w / 6));
    const int cy = s.ReadInt("cy" + sfx, 370, std::max(370, h), 4 * (h / 6));
    TScreenRect r { x, y, x + cx, y + cy };
    // The rectangle, shrunk by 100 pixels on each side, must still meet a monitor.
    const TScreenRect inner { r.left + 100, r.top + 100, r.right - 100, r.bottom - 100 };
    // One monitor is enough. A window at x = 1900 on a single 1920 pixel wide monitor has its
    // inner left edge at 2000, meets nothing and falls back to the default. An empty monitor list
    // also gives the default.
    bool visible = false;
    for (const TScreenRect& mon : c.monitors) {
        if (inner.Intersects(mon))
            visible = true;
    }
    m.bounds = visible ? r : def;
}

// Position and size are written whatever they are, under keys for the present screen size, while
// the state has one key for all sizes. The size is stored instead of the right and bottom edges,
// and LoadMainWnd adds it to the position again.
void SaveMainWnd(TSettingsStorage& s, const TMainWndOptions& m, const TSettingsContext& c)
{
    const std::string sfx = GetScreenSizeSuffix(c);
    s.OpenSection("MainWnd");
    s.WriteIntIfNotDefault("State", m.state, 2);
    s.WriteInt("x" + sfx, m.bounds.left);
    s.WriteInt("y" + sfx, m.bounds.top);
    s.WriteInt("cx" + sfx, m.bounds.Width());
    s.WriteInt("cy" + sfx, m.bounds.Height());
}

// ---- NewDocParams ----

void LoadNewDocParams(TSettingsStorage& s, TNewDocParams& n, int32_t generalFlags)
{
    s.OpenSection("NewDocParams");
    n.maximize = s.ReadBool("Maximize", true);
    // The stored number counts only when the general flag asks for continued numbering; otherwise
    // it starts at 1. The general flags must therefore be loaded before this section.
    n.newDocIndex = (generalFlags & kGfContinueNewDocNumbering) ? s.ReadInt("NewDoc_Index", 1, 99, 1) : 1;
    n.viewMode = s.ReadInt("ViewMode", 0, 2, 0);
    n.viewModeTxt = s.ReadInt("ViewModeTXT", 0, 2, 2);
}

// The document index is written whether or not numbering continues, because this function does not
// see the general flag. LoadNewDocParams decides whether to use it.
void SaveNewDocParams(TSettingsStorage& s, const TNewDocParams& n)
{
    s.OpenSection("NewDocParams");
    if (!n.maximize)
        s.WriteBool("Maximize", false);
    s.WriteInt("NewDoc_Index", n.newDocIndex);
    s.WriteIntIfNotDefault("ViewMode", n.viewMode, 0);
    s.WriteIntIfNotDefault("ViewModeTXT", n.viewModeTxt, 2);
}

// ---- Preview ----

void LoadPreview(TSettingsStorage& s, TPreviewOptions& p)
{
    s.OpenSection("Preview");
    p.zoom = s.ReadInt("Zoom", 10, 500, 100);
    p.zoomKind = s.ReadInt("ZoomKind", 0, 4, 4);
    // The third byte goes up to 3 and defaults to 2. The View section has a key of the same name
    // whose third byte defaults to 3, so the two sets of defaults are not interchangeable.
    ReadPacked4(s, "Ctrls", p.ctrls, { 0, 0, 0, 0 }, { 1, 1, 3, 1 }, { 0, 0, 2, 1 });
    p.mouseMode = s.ReadInt("MouseMode", 0, 6, 3);
}

void SavePreview(TSettingsStorage& s, const TPreviewOptions& p)
{
    s.OpenSection("Preview");
    s.WriteIntIfNotDefault("Zoom", p.zoom, 100);
    s.WriteIntIfNotDefault("ZoomKind", p.zoomKind, 4);
    WritePacked4(s, "Ctrls", p.ctrls, { 0, 0, 2, 1 });
    s.WriteIntIfNotDefault("MouseMode", p.mouseMode, 3);
}

// ---- FindReplace ----

void LoadFindReplace(TSettingsStorage& s, TFindReplaceOptions& f)
{
    s.OpenSection("FindReplace");
    f.size = s.ReadInt("Size", 0, 1, 0);
    f.findTextFlags = s.ReadInt("FindTextFlags", 0, 255, 0);
    // The counts are limited to 30, matching kHistoriesMax and the limit in SaveFindReplace, so a
    // damaged count cannot cause a long run of reads.
    const int findCount = s.ReadInt("FindCount", 0, 30, 0);
    const int replaceCount = s.ReadInt("ReplaceCount", 0, 30, 0);
    f.findHistory.clear();
    f.replaceHistory.clear();
    // Entries sit under F0, F1 and so on. An empty or missing one is skipped, so the history can
    // end up shorter than the count; with a count of 3 and an empty F1, F0 and F2 become
    // neighbours.
    for (int i = 0; i < findCount; ++i) {
        std::u16string entry = s.ReadWideStr("F" + std::to_string(i));
        if (!entry.empty())
            f.findHistory.push_back(std::move(entry));
    }
    for (int i = 0; i < replaceCount; ++i) {
        std::u16string entry = s.ReadWideStr("R" + std::to_string(i));
        if (!entry.empty())
            f.replaceHistory.push_back(std::move(entry));
    }
}

void SaveFindReplace(TSettingsStorage& s, const TFindReplaceOptions& f, bool writeHistories)
{
    s.OpenSection("FindReplace");
    s.WriteIntIfNotDefault("Size", f.size, 0);
    s.WriteIntIfNonZero("FindTextFlags", f.findTextFlags);
    // Size and search flags are written in either case; a caller that does not want the search
    // texts kept gets neither counts nor entries.
    if (!writeHistories)
        return;
    // Only the first 30 entries are kept, and the count written is the number of entries that
    // follow. An empty history writes no count, which the loader reads as 0.
    const size_t findCount = std::min<size_t>(f.findHistory.size(), 30);
    const size_t replaceCount = std::min<size_t>(f.replaceHistory.size(), 30);
    s.WriteIntIfNonZero("FindCount", int32_t(findCount));
    s.WriteIntIfNonZero("ReplaceCount", int32_t(replaceCount));
    for (size_t i = 0; i < findCount; ++i)
        s.WriteWideStr("F" + std::to_string(i), f.findHistory[i]);
    for (size_t i = 0; i < replaceCount; ++i)
        s.WriteWideStr("R" + std::to_string(i), f.replaceHistory[i]);
}

// ---- View ----

int PanelCodeOfIndex(int index)
{
    // An index outside 0 to 10 gives code 0, which is also the code of panel 0, so the table is
    // not read out of bounds and the file gets a valid code.
    return index >= 0 && index < 11 ? kPanelCodes[index] : 0;
}

// Searches the table backwards from code to index: code 7 gives index 2. An unknown code, such as
// 11, falls back to panel 0.
int PanelIndexOfCode(int code)
{
    for (int i = 0; i < 11; ++i) {
        if (kPanelCodes[i] == code)
            return i;
    }
    return 0;
}

// Brings the panel fields into a consistent state after loading: the shown panel is enabled, and
// the second pane holds only enabled panels other than the shown one. The panel indexes must
// already lie within 0 to 10, as they are used as shift counts. With panel 10 disabled and shown,
// and 0x600 in a second pane of mode 2, the shown panel becomes 9, the mask shrinks to 0x200 and
// then to 0, and the mode changes to 0.
void NormalizeControlBoard(TViewOptions& v)
{
    // Eleven bits, one for each entry of kPanelCodes.
    constexpr int32_t kAll = 2047;
    v.disabledPanels &= kAll;
    v.secondPanePanels &= kAll;
    // With every panel disabled the search below would find nothing, so panel 0 is enabled again.
    if (v.disabledPanels == kAll)
        v.disabledPanels &= ~1;
    // A disabled shown panel is replaced by the enabled one with the highest index.
    if (v.disabledPanels & (1 << v.cbShownPanel)) {
        for (int i = 10; i >= 0; --i) {
            if (!(v.disabledPanels & (1 << i))) {
                v.cbShownPanel = i;
                break;
            }
        }
    }
    // Mode 2 is the one in which a second pane is in use; in other modes its mask is emptied and
    // cbSecondPanel is left alone, since IsControlBoardPanelShown ignores it then.
    if (v.controlBoard[1] != 2) {
        v.secondPanePanels = 0;
        return;
    }
    // This must follow the choice of the shown panel above; a panel just picked as the shown one
    // would otherwise remain in the second pane too.
    v.secondPanePanels &= ~v.disabledPanels;
    v.secondPanePanels &= ~(1 << v.cbShownPanel);
    // Nothing is left for the second pane, so its mode is switched off rather than leaving it
    // empty.
    if (v.secondPanePanels == 0) {
        v.controlBoard[1] = 0;
        return;
    }
    // The second pane's current panel must be one of its own; if not, the one with the highest
    // index takes its place. The mask is not empty here, so the loop finds one.
    if (!(v.secondPanePanels & (1 << v.cbSecondPanel))) {
        for (int i = 10; i >= 0; --i) {
            if (v.secondPanePanels & (1 << i)) {
                v.cbSecondPanel = i;
                break;
            }
        }
    }
}

int GetToolBandPosition(const TViewOptions& v)
{
    // When the second toolbar byte is 1 the stored position is ignored and 0 is returned.
    return v.toolbars[1] == 1 ? 0 : v.toolbars[2];
}

bool IsControlBoardPanelShown(const TViewOptions& v, int panelIndex)
{
    if (panelIndex == v.cbShownPanel)
        return true;
    // cbSecondPanel may hold a leftover value, so it counts only while the second pane is in use.
    return v.controlBoard[1] == 2 && panelIndex == v.cbSecondPanel;
}

void LoadView(TSettingsStorage& s, TViewOptions& v, const TSettingsContext& c, int32_t runCount)
{
    s.OpenSection("View");
    v.flags = s.ReadIntDef("Flags", 0xA326);
    // A wide screen on the first run shows split views side by side.
    if (runCount == 0 && c.screenHeight > 0 && c.screenWidth * 10 / c.screenHeight > 14)
        v.flags |= 1 << 12;
    v.fldShading = s.ReadInt("FldShading", 0, 2, 2);
    ReadPacked3(s, "Toolbars", v.toolbars, { 0, 0, 0 }, { 2, 1, 2 }, { 1, 0, 0 });
    ReadPacked3(s, "DocBar", v.docBar, { 0, 0, 1 }, { 1, 4, 5 }, { 1, 2, 1 });
    const int m = ScaledDocBarMinimum(c);
    // On a 1920 pixel wide screen at 96 dpi the range is 60 to 640 with a default of 120. std::max
    // keeps the range valid on a narrow screen.
    v.docBarWidth = s.ReadInt("DocBarWidth", m, std::max(m, c.screenWidth / 3), 2 * m);
    // Bit 20 is set whatever the file says, so a stored value without it cannot switch it off.
    v.sBarPanels3 = s.ReadIntDef("SBarPanels3", 0x1FC075) | (1 << 20);
    ReadPacked2(s, "ControlBoard", v.controlBoard, { 0, 0 }, { 1, 2 }, { 1, 0 });
    v.cbCx = s.ReadIntOrZero("CB_cx");
    // One number holds two panel codes: the lower 16 bits for the shown panel, the upper 16 for
    // the second pane. 0x00070002 gives codes 2 and 7, thus indexes 3 and 2. The unsigned shift
    // keeps a negative number from filling the upper part with ones.
    const int32_t cbTab = s.ReadIntOrZero("CBTab");
    v.cbShownPanel = PanelIndexOfCode(cbTab & 0xFFFF);
    v.cbSecondPanel = PanelIndexOfCode(int(uint32_t(cbTab) >> 16));
    v.disabledPanels = PanelCodesToMask(s.ReadIntOrZero("DisCBTabs"));
    v.secondPanePanels = PanelCodesToMask(s.ReadIntOrZero("CBTabs2"));
    // Has to run after ControlBoard, CBTab and both masks are read, because it weighs them against
    // each other.
    NormalizeControlBoard(v);
    v.docMapLvls = s.ReadInt("DocMapLvls", 0, 8, 8);
    v.lstManType = s.ReadInt("LstManType", 0, 3, 3);
    // The default 128 leaves bits 0 to 6 clear, which the full-screen boxes of the options dialog
    // show as checked. Only the low byte is kept.
    v.fsGui = s.ReadIntDef("FS_GUI", 128) & 0xFF;
    v.defZoom = s.ReadInt("DefZoom", -4, 500, 0);
    // The range allows zero and negative values down to -4 next to ordinary ones, but 1 to 9 lies
    // between them and is turned into 0, the default.
    if (v.defZoom >= 1 && v.defZoom <= 9)
        v.defZoom = 0;
    v.spotlight = s.ReadIntDef("Spotlight", 201) & 0xFFFF;
    const int spotDef = DefaultSpotlightHeight(c);
    // The height is capped by the screen, since the file may come from a larger one. What then
    // lies between 1 and 15 becomes 0.
    v.spotlightH = std::min(s.ReadIntDef("SpotlightH", spotDef), c.screenHeight);
    if (v.spotlightH >= 1 && v.spotlightH <= 15)
        v.spotlightH = 0;
    ReadPacked4(s, "Ctrls", v.ctrls, { 0, 0, 0, 0 }, { 1, 1, 3, 1 }, { 0, 0, 3, 1 });
}

// The two default sizes are worked out from the present dpi. A DocBarWidth of 120 at 96 dpi equals
// the default and is left out, so a later load at 144 dpi takes 180 instead.
void SaveView(TSettingsStorage& s, const TViewOptions& v, const TSettingsContext& c)
{
    s.OpenSection("View");
    s.WriteInt("Flags", v.flags);
    s.WriteIntIfNotDefault("FldShading", v.fldShading, 2);
    WritePacked3(s, "Toolbars", v.toolbars, { 1, 0, 0 });
    WritePacked3(s, "DocBar", v.docBar, { 1, 2, 1 });
    s.WriteIntIfNotDefault("DocBarWidth", v.docBarWidth, 2 * ScaledDocBarMinimum(c));
    s.WriteInt("SBarPanels3", v.sBarPanels3);
    WritePacked2(s, "ControlBoard", v.controlBoard, { 1, 0 });
    s.WriteIntIfNonZero("CB_cx", v.cbCx);
    // Packs the two panels as codes, not indexes, with the second pane in the upper 16 bits. The
    // shift is done on an unsigned value and converted at the end, the reverse of the unpacking in
    // LoadView.
    s.WriteInt("CBTab",
        int32_t(
            uint32_t(PanelCodeOfIndex(v.cbShownPanel)) | uint32_t(PanelCodeOfIndex(v.cbSecondPanel)) << 16));
    s.WriteInt("DisCBTabs", PanelMaskToCodes(v.disabledPanels));
    s.WriteInt("CBTabs2", PanelMaskToCodes(v.secondPanePanels));
    s.WriteIntIfNotDefault("DocMapLvls", v.docMapLvls, 8);
    s.WriteIntIfNotDefault("LstManType", v.lstManType, 3);
    s.WriteIntIfNotDefault("FS_GUI", v.fsGui, 128);
    s.WriteIntIfNonZero("DefZoom", v.defZoom);
    s.WriteIntIfNotDefault("Spotlight", v.spotlight, 201);
    s.WriteIntIfNotDefault("SpotlightH", v.spotlightH, DefaultSpotlightHeight(c));
    WritePacked4(s, "Ctrls", v.ctrls, { 0, 0, 3, 1 });
}

// ---- Edit ----

void LoadEdit(TSettingsStorage& s, TEditOptions& e)
{
    s.OpenSection("Edit");
    // In this default, bits 16 and 20 are clear, and their boxes have reversed polarity, so
    // highlighting of instances and fast navigation start out checked. Bit 21 is set, which is
    // kEfSearchWithPanel.
    e.flags = s.ReadIntDef("Flags", 0x2095BF);
    e.suggAddedLength = s.ReadInt("RazedArid_SuggAddedLength", 1, 20, 2);
    e.razedAridExcludeProtected = s.ReadBool("RazedArid_ExclProtected", true);
    e.colH = s.ReadInt("ColH", 0, 2, 0);
    // The low byte is kept, and bits 4 to 7 survive unless the four lowest are all set: 0x17 stays
    // as it is, 0x1F becomes 0.
    e.clipFmts = s.ReadIntOrZero("ClipFmts") & 0xFF;
    // Refusing every format would leave nothing to copy.
    if ((e.clipFmts & 15) == 15)
        e.clipFmts = 0;
    // The upper limit is the value of kMarginBellMaxTwips and has to change together with it.
    e.margBellArea = s.ReadInt("MargBellArea", 0, 15840, 720);
    ReadPacked4(s, "CaretFlags", e.caretFlags, { 0, 0, 0, 0 }, { 255, 20, 20, 9 }, { 2, 0, 5, 1 });
    e.caretCol = s.ReadIntOrZero("CaretCol");
    e.caretOvrCol = s.ReadIntDef("CaretOvrCol", 0xFF);
    e.caretIndCol = s.ReadIntDef("CaretIndCol", 0xFF00);
    e.hLinkULine = s.ReadIntOrZero("HLinkULine");
    e.hLinkColor = s.ReadIntDef("HLinkColor", 0xFF0000);
    e.prefCurPos = s.ReadInt("PrefCurPos", 0, 3, 3);
    // Both undo limits start at 1, so the file has no value that stands for no undo at all.
    e.undoMemoryMB = s.ReadInt("UndoMemory", 1, 4096, 64);
    e.undoLevels = s.ReadInt("UndoLevels", 1, 1000000, 1000);
}

// The flags are written even when they equal the default of LoadEdit, so a later change of that
// default does not affect a saved file. The other values here are left out when they match theirs.
void SaveEdit(TSettingsStorage& s, const TEditOptions& e)
{
    s.OpenSection("Edit");
    s.WriteInt("Flags", e.flags);
    s.WriteIntIfNotDefault("RazedArid_SuggAddedLength", e.suggAddedLength, 2);
    if (!e.razedAridExcludeProtected)
        s.WriteBool("RazedArid_ExclProtected", false);
    s.WriteIntIfNonZero("ColH", e.colH);
    s.WriteIntIfNonZero("ClipFmts", e.clipFmts);
    s.WriteIntIfNotDefault("MargBellArea", e.margBellArea, 720);
    WritePacked4(s, "CaretFlags", e.caretFlags, { 2, 0, 5, 1 });
    s.WriteIntIfNonZero("CaretCol", e.caretCol);
    s.WriteIntIfNotDefault("CaretOvrCol", e.caretOvrCol, 0xFF);
    s.WriteIntIfNotDefault("CaretIndCol", e.caretIndCol, 0xFF00);
    s.WriteIntIfNonZero("HLinkULine", e.hLinkULine);
    s.WriteIntIfNotDefault("HLinkColor", e.hLinkColor, 0xFF0000);
    s.WriteIntIfNotDefault("PrefCurPos", e.prefCurPos, 3);
    s.WriteIntIfNotDefault("UndoMemory", e.undoMemoryMB, 64);
    s.WriteIntIfNotDefault("UndoLevels", e.undoLevels, 1000);
}

// ---- LoadSave ----

void LoadLoadSave(TSettingsStorage& s, TLoadSaveOptions& l, const TSettingsContext& c)
{
    s.OpenSection("LoadSave");
    // Read first, because the flags decide below whether the reload list is read. The default
    // comes from a freshly built TLoadSaveOptions, so it is kept in one place.
    l.flags = s.ReadIntDef("Flags", TLoadSaveOptions {}.flags);
    // Cleared before the test so that a record loaded a second time does not keep an old list when
    // reloading is off.
    l.docsToReload.clear();
    l.reloadDocToActivate.clear();
    l.docWndPlacement.clear();
    if (l.flags & kLsfReloadDocs) {
        l.docsToReload = s.ReadWideStr("DocsToReload");
        l.reloadDocToActivate = s.ReadPath("ReloadDoc_ToActivate");
        l.docWndPlacement = s.ReadList("DocWndPlacement");
    }
    l.paths.clear();
    // The position in the list is the purpose index of DefaultFolderOfPurpose. An empty line is
    // kept as an empty entry, since dropping it would shift the folders after it to other
    // purposes.
    for (const std::string& line : s.ReadList("Paths")) {
        const std::u16string wide = Utf8ToUtf16(line);
        l.paths.push_back(wide.empty() ? wide : DecodeStoredPath(line).u16string());
    }
    const fs::path defBackup = LocalisedSubfolder(c.userDataFolder, kTextBackupFolder);
    l.backupFolder = s.ReadPath("BackupFolder");
    // A missing folder is replaced by the default at once, so code using the record finds a path
    // here. SaveLoadSave compares with the same default and leaves it out.
    if (l.backupFolder.empty())
        l.backupFolder = defBackup;
    l.backupMaxFiles = s.ReadInt("Backup_MaxFiles", 0, 9, 5);
    l.backupMinDiff = s.ReadInt("Backup_MinDiff", 0, 16, 2);
    l.backupAutoRemoveAfter = s.ReadInt("Backup_AutoRemoveAfter", 1, 3650, 120);
    l.autoSave = s.ReadInt("AutoSave", 0, 120, 3);
    l.reuseEncPass = s.ReadInt("ReuseEncPass", 0, 3, 0);
    l.ebookMargUnit = s.ReadInt("EbookMargUnit", 0, 5, 2);
    // The order left, right, top, bottom fixes the indexes of ebookMarg; the same array in
    // SaveLoadSave must match. Margins are kept as text.
    static constexpr const char* kMargKeys[4] = { "EbookMargL", "EbookMargR", "EbookMargT", "EbookMargB" };
    for (size_t i = 0; i < 4; ++i)
        l.ebookMarg[i] = s.ReadString(kMargKeys[i], "0.5");
    l.ebookFntSave = s.ReadInt("EbookFntSave", 0, 2, 1);
    l.ebookFntEmbedEx = s.ReadWideStr("EbookFntEmbedEx");
    l.kindlegenCmdline = s.ReadStr("kindlegen_cmdline");
    // An empty command line is replaced by the quoted placeholder alone, so the record never holds
    // an empty one after loading.
    if (l.kindlegenCmdline.empty())
        l.kindlegenCmdline = "\"%1\"";
    l.ebookLastSavedDoc = s.ReadPath("Ebook_LastSavedDoc");
    l.batConvDestFmt = s.ReadStr("BatConv_DestFmt");
    l.txtEncoding = s.ReadInt("TxtEncoding", -1, 11, -1);
    l.txtLineEnd = s.ReadInt("TxtLineEnd", 0, 3, 2);
    l.pdf = s.ReadIntDef("PDF", 0x3E);
}

void SaveLoadSave(
    TSettingsStorage& s, const TLoadSaveOptions& l, const TSettingsContext& c, bool writeReloadList)
{
    s.OpenSection("LoadSave");
    s.WriteInt("Flags", l.flags);
    // The list is written only if the flag is on and the caller asks for it, as LoadLoadSave would
    // not read it with the flag off.
    if ((l.flags & kLsfReloadDocs) && writeReloadList) {
        s.WriteWideStrIfNotEmpty("DocsToReload", l.docsToReload);
        s.WritePath("ReloadDoc_ToActivate", l.reloadDocToActivate);
        if (!l.docWndPlacement.empty())
            s.WriteList("DocWndPlacement", l.docWndPlacement);
    }
    {
        // A folder equal to its purpose's default is written as an empty line, so it follows the
        // default when that moves.
        std::vector<std::string> lines;
        // Stays false while each line is empty; the whole key is then left out instead of storing
        // a list of blanks.
        bool any = false;
        for (size_t i = 0; i < l.paths.size(); ++i) {
            const std::u16string& p = l.paths[i];
            // The index is passed on because the default differs by purpose. If only the third
            // folder was changed, the list is two empty lines followed by its path, which keeps it
            // in third place.
            if (p.empty() || fs::path(p) == DefaultFolderOfPurpose(int(i), c)) {
                lines.emplace_back();
                continue;
            }
            lines.push_back(EncodeStoredPath(fs::path(p)));
            any = true;
        }
        if (any)
            s.WriteList("Paths", lines);
    }
    // Leaving out the default lets the backup folder follow the user data folder, like the paths
    // above.
    if (l.backupFolder != LocalisedSubfolder(c.userDataFolder, kTextBackupFolder))
        s.WritePath("BackupFolder", l.backupFolder);
    s.WriteIntIfNotDefault("Backup_MaxFiles", l.backupMaxFiles, 5);
    s.WriteIntIfNotDefault("Backup_MinDiff", l.backupMinDiff, 2);
    s.WriteIntIfNotDefault("Backup_AutoRemoveAfter", l.backupAutoRemoveAfter, 120);
    s.WriteIntIfNotDefault("AutoSave", l.autoSave, 3);
    s.WriteIntIfNonZero("ReuseEncPass", l.reuseEncPass);
    s.WriteIntIfNotDefault("EbookMargUnit", l.ebookMargUnit, 2);
    static constexpr const char* kMargKeys[4] = { "EbookMargL", "EbookMargR", "EbookMargT", "EbookMargB" };
    for (size_t i = 0; i < 4; ++i)
        s.WriteStrIfNotDefault(kMargKeys[i], l.ebookMarg[i], "0.5");
    s.WriteIntIfNotDefault("EbookFntSave", l.ebookFntSave, 1);
    s.WriteWideStrIfNotEmpty("EbookFntEmbedEx", l.ebookFntEmbedEx);
    s.WriteString("kindlegen_cmdline", l.kindlegenCmdline);
    s.WritePath("Ebook_LastSavedDoc", l.ebookLastSavedDoc);
    s.WriteStrIfNotEmpty("BatConv_DestFmt", l.batConvDestFmt);
    s.WriteIntIfNotDefault("TxtEncoding", l.txtEncoding, -1);
    s.WriteIntIfNotDefault("TxtLineEnd", l.txtLineEnd, 2);
    s.WriteIntIfNotDefault("PDF", l.pdf, 0x3E);
}

// Index 0 is the user data folder and 5 the pictures folder; each other index, even one beyond the
// known purposes, gets the documents subfolder. SaveLoadSave relies on this to recognise unchanged
// folders.
fs::path DefaultFolderOfPurpose(int index, const TSettingsContext& c)
{
    if (index == 0)
        return c.userDataFolder;
    if (index == 5)
        return c.picturesFolder;
    return LocalisedSubfolder(c.userDataFolder, kTextDocumentsFolder);
}

// ---- Print ----

void LoadPrint(TSettingsStorage& s, TPrintOptions& p)
{
    s.OpenSection("Print");
    p.flags = s.ReadIntDef("Flags", 5) & 0xFF;
    p.prnDuplexInfoEx = s.ReadStr("PrnDuplexInfoEx");
    // INT32_MAX serves as both upper limit and default and means that no size is set, so the
    // adjustment below must leave it alone.
    p.bookletSize = s.ReadInt("BookletSize", 4, INT32_MAX, INT32_MAX);
    if (p.bookletSize != INT32_MAX)
        p.bookletSize = p.bookletSize > 64 ? 64 : p.bookletSize - p.bookletSize % 4;
}

void SavePrint(TSettingsStorage& s, const TPrintOptions& p)
{
    s.OpenSection("Print");
    s.WriteInt("Flags", p.flags);
    s.WriteStrIfNotEmpty("PrnDuplexInfoEx", p.prnDuplexInfoEx);
    s.WriteIntIfNotDefault("BookletSize", p.bookletSize, INT32_MAX);
}

// ---- ColorScheme ----

const std::vector<uint32_t>& DefaultColorPalette()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The order counts: SaveColorScheme compares whole palettes, and a reordered one is
    // saved as changed.
    static const std::vector<uint32_t> palette { 0x000000, 0x4F4F2F, 0x908070, 0x696969, 0x808080, 0xA9A9A9,
        0xC0C0C0, 0xD3D3D3, 0x006400, 0x008000, 0x808000, 0x008080, 0xAAB220, 0xAACD66, 0x32CD9A, 0x00FF00,
        0x800000, 0xFF0000, 0xEE687B, 0xFFBF00, 0xE6D8AD, 0xFFFF00, 0xD4FF7F, 0xFFFFE0, 0x82004B, 0x800080,
        0xCC3299, 0xD355BA, 0xFF00FF, 0xEE82EE, 0xDDA0DD, 0xFAE6E6, 0x8515C7, 0x9314FF, 0xB469FF, 0xCBC0FF,
        0x507FFF, 0x4763FF, 0x008CFF, 0x00A5FF, 0x00008B, 0x2222B2, 0x3C14DC, 0x0000FF, 0x7A96E9, 0x7280FA,
        0x8080F0, 0x7AA0FF, 0x000080, 0x8F8FBC, 0x2A2AA5, 0x1E69D2, 0x60A4F4, 0xB3DEF5, 0xC4E4FF, 0xDCF8FF,
        0x6BB7BD, 0x00D7FF, 0x00FFFF, 0x8CE6F0, 0xB9DAFF, 0xB5E4FF, 0xD2FAFA, 0xE0FFFF, 0xE1E4FF, 0xF5F0FF,
        0xE6F0FA, 0xF0FFFF, 0xDCF5F5, 0xFFF8F0, 0xFFFFF0, 0xFFFFFF };
    return palette;
}

void LoadColorScheme(TSettingsStorage& s, TColorSchemeOptions& cs, const TSettingsContext& c)
{
    // SaveColorScheme has its own copy of these defaults, and the two must stay equal, or a colour
    // left out on saving comes back different.
    static constexpr int32_t kUiDefaults[3] = { 0xFFFFFF, 0x202020, 0xFFCDA0 };
    s.OpenSection("ColorScheme");
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        cs.modeUi[size_t(i)] = s.ReadIntDef("Mode" + n + "UI", kUiDefaults[i]);
        cs.modeCs[size_t(i)] = s.ReadStr("Mode" + n + "CS");
    }
    ReadPacked2(s, "ColorMode", cs.colorMode, { 0, 0 }, { 2, 1 }, { 0, 1 });
    // Worked out here and not stored: if the second byte is set, the system theme chooses 1 for
    // dark or 0 for light, otherwise the first byte is used. The default bytes 0 and 1 follow the
    // system.
    cs.currentMode = cs.colorMode[1] ? (c.systemDark ? 1 : 0) : cs.colorMode[0];
    const std::string pal = s.ReadStr("ColPal");
    // A question mark stands for a palette emptied on purpose, while a missing key means the
    // default palette. Without the mark the two could not be told apart.
    if (pal == "?") {
        cs.palette.clear();
    } else if (pal.empty() || pal.size() % 8 != 0) {
        cs.palette = DefaultColorPalette();
    } else {
        std::vector<uint8_t> bytes(pal.size() / 2);
        // The buffer is cut to the bytes really decoded and then to whole groups of four, so the
        // loop below cannot read past the end if decoding stopped early at a bad digit.
        bytes.resize(HexDecodeInto(pal, bytes) / 4 * 4);
        cs.palette.clear();
        for (size_t i = 0; i < bytes.size(); i += 4) {
            // The lowest byte comes first: 2F 4F 4F 00 gives 0x004F4F2F, the second colour of the
            // default palette.
            cs.palette.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8
                | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24);
        }
    }
    cs.moreCols = s.ReadIntOrZero("MoreCols");
    // Filling with 0xFF first restores the trailing bytes that SaveColorScheme trims. Text of odd
    // length or above 128 digits, which is 64 bytes, is ignored and leaves the fill.
    cs.custCols.fill(0xFF);
    const std::string cust = s.ReadStr("ColDlg_CustCols");
    if (cust.size() % 2 == 0 && cust.size() <= 128)
        HexDecodeInto(cust, cs.custCols);
}

void SaveColorScheme(TSettingsStorage& s, const TColorSchemeOptions& cs)
{
    static constexpr int32_t kUiDefaults[3] = { 0xFFFFFF, 0x202020, 0xFFCDA0 };
    s.OpenSection("ColorScheme");
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        s.WriteIntIfNotDefault("Mode" + n + "UI", cs.modeUi[size_t(i)], kUiDefaults[i]);
        s.WriteStrIfNotEmpty("Mode" + n + "CS", cs.modeCs[size_t(i)]);
    }
    WritePacked2(s, "ColorMode", cs.colorMode, { 0, 1 });
    if (cs.palette.empty()) {
        s.WriteString("ColPal", "?");
    } else if (cs.palette != DefaultColorPalette()) {
        // Splits each colour into four bytes, lowest first, the order in which LoadColorScheme
        // puts them together.
        std::vector<uint8_t> bytes;
        for (const uint32_t v : cs.palette) {
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(v >> (8 * i)));
        }
        s.WriteHexBinary("ColPal", bytes);
    }
    s.WriteIntIfNonZero("MoreCols", cs.moreCols);
    // Trailing 0xFF bytes are cut off, since the loader fills them in again; 10 20 FF FF shrinks
    // to 10 20. An 0xFF before another value stays, and an array of nothing but 0xFF writes no
    // key.
    size_t used = cs.custCols.size();
    while (used > 0 && cs.custCols[used - 1] == 0xFF)
        --used;
    if (used > 0)
        s.WriteHexBinary("ColDlg_CustCols", std::span<const uint8_t>(cs.custCols.data(), used));
}

// ---- Autocorrect ----

const std::vector<std::u16string>& DefaultAutocorrectFileExts()
{
    // Must stay in ascending order, because SaveAutocorrect compares it with a sorted copy of the
    // user's list. A new entry out of place would make an unchanged list look edited.
    static const std::vector<std::u16string> exts { u"avi", u"bmp", u"cod", u"css", u"dat", u"dll", u"doc",
        u"docx", u"emf", u"exe", u"gif", u"htm", u"html", u"ini", u"jpeg", u"jpg", u"js", u"lnk", u"log",
        u"mp3", u"mpeg", u"mpg", u"pdf", u"php", u"png", u"rtf", u"tmp", u"txt", u"wav", u"wmf", u"wmv",
        u"wri", u"xls", u"xml", u"zip" };
    return exts;
}

void LoadAutocorrect(TSettingsStorage& s, TAutocorrectOptions& a)
{
    s.OpenSection("Autocorrect");
    a.flags = s.ReadIntDef("Flags", 0x1BFF) & 0xFFFF;
    a.autoBullets = s.ReadIntDef("AutoBullets", 0x1F) & 0xFF;
    // Bit 0 is UserFirst and bit 1 UserBold, so 3 sets both. SaveAutocorrect packs them the same
    // way.
    const int32_t display = s.ReadIntDef("Display", 0);
    a.display.UserFirst = (display & 1) != 0;
    a.display.UserBold = (display & 2) != 0;
    // A present value, even an empty one, replaces the built-in list.
    static const std::u16string kAbsent = u"\x01";
    const std::u16string stored = s.ReadWideStrDef("FileExts", kAbsent);
    if (stored == kAbsent) {
        a.fileExts = DefaultAutocorrectFileExts();
    } else {
        a.fileExts.clear();
        for (const std::string& e : SplitList(Utf16ToUtf8(stored)))
            a.fileExts.push_back(Utf8ToUtf16(e));
        // Sorted like the built-in list, so the order of the entries in the file does not matter.
        std::sort(a.fileExts.begin(), a.fileExts.end());
    }
}

void SaveAutocorrect(TSettingsStorage& s, const TAutocorrectOptions& a)
{
    s.OpenSection("Autocorrect");
    s.WriteIntIfNotDefault("Flags", a.flags, 0x1BFF);
    s.WriteIntIfNotDefault("AutoBullets", a.autoBullets, 0x1F);
    s.WriteIntIfNotDefault("Display", (a.display.UserFirst ? 1 : 0) | (a.display.UserBold ? 2 : 0), 0);
    // The record is const, so a copy is sorted for the comparison. Order alone then never counts
    // as a change. An empty list differs from the built-in one and is passed on for writing.
    std::vector<std::u16string> exts = a.fileExts;
    std::sort(exts.begin(), exts.end());
    if (exts != DefaultAutocorrectFileExts())
        s.WriteWideList("FileExts", exts);
}

// ---- SaveAsWeb ----

void LoadSaveAsWeb(TSettingsStorage& s, TSaveAsWebOptions& w)
{
    s.OpenSection("SaveAsWeb");
    w.sepFldr = s.ReadBool("SepFldr", true);
    // The same cast stands in SaveSaveAsWeb, so that both sides compare the same negative 32-bit
    // number.
    w.bkClr = s.ReadIntDef("BkClr", int32_t(0x80000000));
    w.bkImg = s.ReadPath("BkImg");
}

void SaveSaveAsWeb(TSettingsStorage& s, const TSaveAsWebOptions& w)
{
    s.OpenSection("SaveAsWeb");
    if (!w.sepFldr)
        s.WriteBool("SepFldr", false);
    s.WriteIntIfNotDefault("BkClr", w.bkClr, int32_t(0x80000000));
    s.WritePath("BkImg", w.bkImg);
}

// ---- ClipLib ----

void LoadClipLib(TSettingsStorage& s, TClipLibraryOptions& cl, const TSettingsContext& c)
{
    // Derived from the user data folder on each load; SaveClipLib does not write it.
    cl.folder = LocalisedSubfolder(c.userDataFolder, kTextClipLibraryFolder);
    s.OpenSection("ClipLib");
    cl.flags = s.ReadIntDef("Flags", 3) & 0xFF;
    cl.recentClip = s.ReadPath("RecentClip");
    cl.addTextClipRecentFolder = s.ReadWideStr("AddTextClip_RecentFolder");
    cl.addGraphicClipRecentFolder
        = s.ReadWideStrDef("AddGraphicClip_RecentFolder", Utf8ToUtf16(UiText(kTextImagesFolder)));
}

void SaveClipLib(TSettingsStorage& s, const TClipLibraryOptions& cl)
{
    s.OpenSection("ClipLib");
    s.WriteInt("Flags", cl.flags);
    s.WritePath("RecentClip", cl.recentClip);
    s.WriteWideStrIfNotEmpty("AddTextClip_RecentFolder", cl.addTextClipRecentFolder);
    s.WriteWideStrIfNotDefault(
        "AddGraphicClip_RecentFolder", cl.addGraphicClipRecentFolder, Utf8ToUtf16(UiText(kTextImagesFolder)));
}

// ---- DateTime ----

void LoadDateTime(TSettingsStorage& s, TDateTimeOptions& d)
{
    s.OpenSection("DateTime");
    // Flags and Count belong to the parent section and have to be read before the loop, which
    // opens another section in each round.
    ReadPacked2(s, "Flags", d.flags, { 0, 0 }, { 4, 1 }, { 0, 0 });
    // Each subsection is one language; a count beyond what the file can hold is cut to a sane size.
    const int count = s.ReadInt("Count", 0, 1000, 0);
    d.languages.clear();
    for (int i = 0; i < count; ++i) {
        // Subsections are numbered from 0, as in DateTime\0, and SaveDateTime numbers them alike.
        // Lang, read without a default, gives 0 when missing, while the two formats use -1 for a
        // value not set.
        s.OpenSection("DateTime\\" + std::to_string(i));
        TDateTimeLanguage lang;
        lang.lang = s.ReadIntOrZero("Lang");
        lang.defDateFmt = s.ReadIntDef("DefDateFmt", -1);
        lang.defTimeFmt = s.ReadIntDef("DefTimeFmt", -1);
        lang.overrides = s.ReadWideList("Overrides");
        d.languages.push_back(std::move(lang));
    }
}

void SaveDateTime(TSettingsStorage& s, const TDateTimeOptions& d)
{
    s.OpenSection("DateTime");
    WritePacked2(s, "Flags", d.flags, { 0, 0 });
    // With no languages the count is left out and loads as 0, so no subsection is opened then.
    if (!d.languages.empty())
        s.WriteInt("Count", int32_t(d.languages.size()));
    for (size_t i = 0; i < d.languages.size(); ++i) {
        const TDateTimeLanguage& lang = d.languages[i];
        // From here on writes go to the subsection of this language; anything meant for DateTime
        // itself must be written before the loop.
        s.OpenSection("DateTime\\" + std::to_string(i));
        s.WriteInt("Lang", lang.lang);
        s.WriteInt("DefDateFmt", lang.defDateFmt);
        s.WriteInt("DefTimeFmt", lang.defTimeFmt);
        if (!lang.overrides.empty())
            s.WriteWideList("Overrides", lang.overrides);
    }
}

// ---- OverusedWords ----

void LoadOverusedWords(TSettingsStorage& s, TOverusedWordsOptions& o)
{
    s.OpenSection("OverusedWords");
    o.flags = s.ReadIntDef("Flags", 0x5B) & 0xFF;
    o.minDistance = s.ReadInt("MinDistance", 1, 500, 15);
    // The lower limit is 2 here, while the distance above may be 1.
    o.sentSize = s.ReadInt("SentSize", 2, 500, 25);
    o.customData = s.ReadStr("CustomData");
}

void SaveOverusedWords(TSettingsStorage& s, const TOverusedWordsOptions& o)
{
    s.OpenSection("OverusedWords");
    // The flags are written even at their default, unlike the two numbers after them.
    s.WriteInt("Flags", o.flags);
    s.WriteIntIfNotDefault("MinDistance", o.minDistance, 15);
    s.WriteIntIfNotDefault("SentSize", o.sentSize, 25);
    s.WriteStrIfNotEmpty("CustomData", o.customData);
}

// ---- WebServer ----

std::string TWebServerOptions::Url(std::string_view path) const
{
    // Without a base there is no address, so the result is empty instead of a bare path.
    // LoadWebServer clears a base of another kind, which leads here.
    if (baseUrl.empty())
        return {};
    std::string url = baseUrl;
    // Makes the joint a single slash: "base/" and "/help" lose one, "base" and "help" gain one,
    // and both give "base/help". An empty path leaves the base as it is.
    if (!url.empty() && url.back() == '/' && !path.empty() && path.front() == '/')
        url.pop_back();
    else if (!url.empty() && url.back() != '/' && !path.empty() && path.front() != '/')
        url += '/';
    url += path;
    return url;
}

void LoadWebServer(TSettingsStorage& s, TWebServerOptions& w)
{
    // A default-built object supplies the default paths, here and in SaveWebServer, so the two
    // functions cannot drift apart.
    const TWebServerOptions def;
    s.OpenSection("WebServer");
    w.baseUrl = s.ReadStr("BaseUrl");
    // Only web addresses are fetched from: a base of another kind (a local file, a command) is ignored.
    if (w.baseUrl.rfind("https://", 0) != 0 && w.baseUrl.rfind("http://", 0) != 0)
        w.baseUrl.clear();
    w.langPackPath = s.ReadString("LangPackPath", def.langPackPath);
    w.soundSchemePath = s.ReadString("SoundSchemePath", def.soundSchemePath);
    w.updateInfoPath = s.ReadString("UpdateInfoPath", def.updateInfoPath);
    w.helpPagePath = s.ReadString("HelpPagePath", def.helpPagePath);
    w.releaseNotesPath = s.ReadString("ReleaseNotesPath", def.releaseNotesPath);
    // These pages and the CA file have no built-in default; a missing key is left to ReadStr, and
    // SaveWebServer writes them only when not empty.
    w.homePagePath = s.ReadStr("HomePagePath");
    w.newsPagePath = s.ReadStr("NewsPagePath");
    w.helpDeskPagePath = s.ReadStr("HelpDeskPagePath");
    w.caFile = s.ReadStr("CaFile");
}

void SaveWebServer(TSettingsStorage& s, const TWebServerOptions& w)
{
    const TWebServerOptions def;
    s.OpenSection("WebServer");
    // A base that LoadWebServer cleared is empty by now, so it is not passed back to the file.
    s.WriteStrIfNotEmpty("BaseUrl", w.baseUrl);
    s.WriteStrIfNotDefault("LangPackPath", w.langPackPath, def.langPackPath);
    s.WriteStrIfNotDefault("SoundSchemePath", w.soundSchemePath, def.soundSchemePath);
    s.WriteStrIfNotDefault("UpdateInfoPath", w.updateInfoPath, def.updateInfoPath);
    s.WriteStrIfNotDefault("HelpPagePath", w.helpPagePath, def.helpPagePath);
    s.WriteStrIfNotDefault("ReleaseNotesPath", w.releaseNotesPath, def.releaseNotesPath);
    s.WriteStrIfNotEmpty("HomePagePath", w.homePagePath);
    s.WriteStrIfNotEmpty("NewsPagePath", w.newsPagePath);
    s.WriteStrIfNotEmpty("HelpDeskPagePath", w.helpDeskPagePath);
    s.WriteStrIfNotEmpty("CaFile", w.caFile);
}

} // namespace vel
