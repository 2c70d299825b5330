// The settings records: every user setting of the program, grouped by the section of the settings
// file that holds it, with the functions that read a section from a store and write it back.
//
// Each key is read with its default (integers also with a range) and, as a rule, written only when
// it differs from that default, so an absent key means "default" and defaults may change between
// versions without touching stored files. Keys owned by parts of the program that keep their own
// state are still held here, so a settings file survives a round trip whole.
#pragma once

#include "services/settings/SettingsStorage.h"
#include "services/settings/SystemInfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

inline constexpr int32_t kRunningVersion = 50000010; // 5.0.0.10
inline constexpr int32_t kGeneralFlagsDefault = 0x250139F0;
inline constexpr int32_t kFlagsDOnDefault = 0x7FFFFFFF;

// General flag bits that this code acts on.
inline constexpr int32_t kGfHorizontalLineNoDialog = 1 << 3;
// "Suggest relative file paths" of the hyperlink dialog.
inline constexpr int32_t kGfHyperlinkRelativePaths = 1 << 7;
inline constexpr int32_t kGfListGalleryInSettings = 1 << 9;
inline constexpr int32_t kGfContinueNewDocNumbering = 1 << 26;
inline constexpr int32_t kGfUpdateFieldsOnPrint = 1 << 29;
inline constexpr int32_t kDOnAdjustTextColors = 1 << 20;
inline constexpr int32_t kDOffClearFileHistories = 1 << 9;
inline constexpr int32_t kDOffClearFolderHistories = 1 << 10;
inline constexpr int32_t kDOffClearSearchHistories = 1 << 11;
inline constexpr int32_t kDOffClearEbookMeta = 1 << 16;
inline constexpr int32_t kDOffFetchLanguagePack = 1 << 17;
inline constexpr int32_t kDOffBlackOrWhiteText = 1 << 19;

// The table of contents a new table gets until the user confirms another one (setting "TOC").
std::u16string DefaultTocInstruction();

struct TGeneralOptions {
    std::string uiLang;
    int32_t lastRunVer = kRunningVersion;
    int32_t runCount = 0;
    int32_t flags = kGeneralFlagsDefault;
    int32_t flagsDOn = kFlagsDOnDefault;
    int32_t flagsDOff = 0;
    std::array<uint8_t, 4> oDlgData { 1, 2, 75, 75 };
    std::u16string favSubfolder;
    std::string saveSelAsFmt; // kept as read; SaveSelAsFormat() gives the code
    std::array<uint8_t, 4> osDlgData { 8, 8, 1, 3 };
    std::string savePicTmplt;
    std::u16string docTemplate;
    fs::path importStylesFile;
    std::array<uint8_t, 2> cbCats { 0xFF, 0xFF };
    std::u16string insSymbolFont;
    int32_t insSymbolChar = 32;
    int32_t fntScale = 200;
    int32_t hiliteCol = 0xFFFF;
    int32_t fontCol = 0xFF;
    std::u16string indexInstr;
    int32_t defBulList = 0;
    int32_t defNumList = 0;
    int32_t defOutlList = 0;
    fs::path lastBulPic;
    uint8_t noteKind = 1; // 1 footnote, 2 endnote
    std::u16string ftnCustomMarkFont;
    int32_t ftnCustMarkSymb = 61569;
    int32_t sideBySideZoom = 100;
    int32_t sideBySideZoomKind = 2;
    int32_t navObjType = 4;
    std::array<uint8_t, 3> tblData { 5, 2, 1 };
    int32_t insTableRows = 5;
    int32_t tableToTextCellSep = 2;
    int32_t writingTarget = 500;
    int32_t writingTargetType = 2;
    std::string hrProps;
    std::array<uint8_t, 8> dropCapProps { 1, 3, 0, 0, 0, 0, 0, 0 };
    std::u16string dropCapFont;
    std::string savedSearches;
    std::vector<std::u16string> bfr;
    int32_t measurements = -1; // -1: from the locale (MeasurementUnit)
    int32_t histories = 10;
    std::vector<int32_t> fontSizes;
    std::u16string usrName;
    int32_t scFlags = 0x1F0;
    int32_t scul = 0x020000FF;
    std::array<uint8_t, 3> insPgNum { 1, 2, 1 };
    int32_t txtRender = 4;
    int32_t kAccels = 0;
    std::u16string toc;
    std::u16string tocTempl;
    std::vector<std::string> notif1;
    std::vector<std::string> notif2;
    std::vector<std::string> favFonts;
    std::vector<std::string> favSymbols;
    std::vector<uint8_t> hotKeyOverridesEx;
    std::array<std::vector<std::string>, 4> complexCmdHotKeys;
    std::vector<std::string> symbolHotKeys;
    std::string ebookMeta; // hexadecimal record lists, kept as stored
    std::string writingData;
    std::string listGallery; // RTF
    // The toolbar settings records of the tool bands and of the classic toolbars (stored as hexadecimal
    // digit pairs); empty = built-in defaults. The toolbar manager reads and fills them.
    std::vector<uint8_t> toolbars;
    std::vector<uint8_t> toolbarsClassic;
    // The keys read with the file that are not written back by this record but by their owners
    // during save-all (the format palette's keys).
};

// The default lists that depend on nothing but constants.
const std::vector<int32_t>& DefaultFontSizes();
// FontSizes as stored: sorted, sizes outside 2..2000 and repeats dropped, an empty result gives the
// default list.
std::vector<int32_t> NormalizeFontSizes(std::vector<int32_t> sizes);
// The measurement unit in force: 0 centimetres, 1 inches, 2 points, 3 picas, 4 millimetres; the stored
// -1 gives centimetres on a metric system and inches elsewhere.
int MeasurementUnit(const TGeneralOptions& g, bool metricSystem);
// The document format code of a format name ("RTF" 0, "DOC" 1, "DOCX" 2, "ODT" 3, "COD" 4, "WRI" 5,
// "TXT" 6); any other name gives 0.
int FormatCodeOfName(std::string_view name);
const char* FormatNameOfCode(int code);

struct TDefDocTemplates {
    int32_t defDocFmt = 0;
    std::u16string templateRtf = u"Normal.rtf";
    std::u16string templateDoc = u"Normal.rtf";
    std::u16string templateDocx = u"Normal.rtf";
    std::u16string templateCod = u"Normal.rtf";
    std::u16string templateTxt = u"Plain.rtf";
};

struct TEnvelopeOptions {
    fs::path addressBookFolder;
    fs::path lastAddrBook;
    std::u16string lastAddr;
    std::vector<std::u16string> csvNames;
    std::string csvTemplate;
    std::array<uint8_t, 3> flags { 0, 5, 0 };
    std::u16string retAddr;
    int32_t width = 9360;
    int32_t height = 5220;
    int32_t daLeft = 4000;
    int32_t daTop = 5000;
    int32_t raLeft = 1000;
    int32_t raTop = 1000;
    std::string addrFont;
};

struct TMainWndOptions {
    int32_t state = 2; // 0 normal, 1 minimised, 2 maximised
    TScreenRect bounds;
};

struct TNewDocParams {
    bool maximize = true;
    int32_t newDocIndex = 1;
    int32_t viewMode = 0;
    int32_t viewModeTxt = 2;
};

struct TPreviewOptions {
    int32_t zoom = 100;
    int32_t zoomKind = 4;
    std::array<uint8_t, 4> ctrls { 0, 0, 2, 1 };
    int32_t mouseMode = 3;
};

struct TFindReplaceOptions {
    int32_t size = 0;
    int32_t findTextFlags = 0;
    std::vector<std::u16string> findHistory;
    std::vector<std::u16string> replaceHistory;
};

struct TViewOptions {
    int32_t flags = 0xA326;
    int32_t fldShading = 2;
    std::array<uint8_t, 3> toolbars { 1, 0, 0 };
    std::array<uint8_t, 3> docBar { 1, 2, 1 };
    int32_t docBarWidth = 120;
    int32_t sBarPanels3 = 0x1FC075;
    std::array<uint8_t, 2> controlBoard { 1, 0 };
    int32_t cbCx = 0;
    int32_t cbShownPanel = 0; // panel index 0..10
    int32_t cbSecondPanel = 0; // panel index of the second pane
    int32_t disabledPanels = 0; // bit set over panel indexes
    int32_t secondPanePanels = 0; // bit set over panel indexes
    int32_t docMapLvls = 8;
    int32_t lstManType = 3;
    int32_t fsGui = 128;
    int32_t defZoom = 0;
    int32_t spotlight = 201;
    int32_t spotlightH = 72;
    std::array<uint8_t, 4> ctrls { 0, 0, 3, 1 };
};

// Control Board panels: the program counts them 0..10, the settings file holds codes.
int PanelCodeOfIndex(int index);
int PanelIndexOfCode(int code); // a code outside the table gives 0
// Makes the panel choice consistent after reading (see the View section rules).
void NormalizeControlBoard(TViewOptions& view);
int GetToolBandPosition(const TViewOptions& view);
bool IsControlBoardPanelShown(const TViewOptions& view, int panelIndex);

struct TEditOptions {
    int32_t flags = 0x2095BF;
    int32_t suggAddedLength = 2;
    // Word completion neither counts nor keeps what is typed in password-protected documents.
    bool razedAridExcludeProtected = true;
    int32_t colH = 0;
    int32_t clipFmts = 0;
    int32_t margBellArea = 720;
    std::array<uint8_t, 4> caretFlags { 2, 0, 5, 1 };
    int32_t caretCol = 0;
    int32_t caretOvrCol = 0xFF;
    int32_t caretIndCol = 0xFF00;
    int32_t hLinkULine = 0;
    int32_t hLinkColor = 0xFF0000;
    int32_t prefCurPos = 3;
    // The undo history of a document keeps at most this many megabytes and this many operations;
    // the oldest operations go first.
    int32_t undoMemoryMB = 64;
    int32_t undoLevels = 1000;
};

inline constexpr int32_t kLsfMakeBackups = 1 << 4;
inline constexpr int32_t kLsfReloadDocs = 1 << 6;
// "Download pictures from the Web": pasted web pages may fetch their pictures (TDocOpeningOptions).
inline constexpr int32_t kLsfDownloadWebPictures = 1 << 9;

struct TLoadSaveOptions {
    // The eBook switches (page margins, continuous note numbers, bracketed note references) start off.
    int32_t flags = 0x42B3;
    std::u16string docsToReload;
    fs::path reloadDocToActivate;
    std::vector<std::string> docWndPlacement;
    std::vector<std::u16string> paths; // per purpose; empty = the purpose's default folder
    fs::path backupFolder;
    int32_t backupMaxFiles = 5;
    int32_t backupMinDiff = 2;
    int32_t backupAutoRemoveAfter = 120;
    int32_t autoSave = 3;
    int32_t reuseEncPass = 0;
    int32_t ebookMargUnit = 2;
    std::array<std::string, 4> ebookMarg { "0.5", "0.5", "0.5", "0.5" };
    int32_t ebookFntSave = 1;
    std::u16string ebookFntEmbedEx;
    std::string kindlegenCmdline = "\"%1\"";
    fs::path ebookLastSavedDoc;
    std::string batConvDestFmt;
    int32_t txtEncoding = -1;
    int32_t txtLineEnd = 2; // LF, this platform's line end
    int32_t pdf = 0x3E;
};

struct TPrintOptions {
    int32_t flags = 5;
    std::string prnDuplexInfoEx;
    int32_t bookletSize = INT32_MAX;
};

// The 72 swatches of the default colour palette (0x00BBGGRR).
const std::vector<uint32_t>& DefaultColorPalette();

struct TColorSchemeOptions {
    std::array<int32_t, 3> modeUi { 0xFFFFFF, 0x202020, 0xFFCDA0 };
    std::array<std::string, 3> modeCs; // document colours of each mode; empty = the mode's defaults
    std::array<uint8_t, 2> colorMode { 0, 1 };
    int32_t currentMode = 0; // the mode in force after the system's scheme is followed
    std::vector<uint32_t> palette; // swatches without the automatic entry
    int32_t moreCols = 0;
    std::array<uint8_t, 64> custCols {};
    TColorSchemeOptions()
    {
        custCols.fill(0xFF);
        palette = DefaultColorPalette();
    }
};

const std::vector<std::u16string>& DefaultAutocorrectFileExts();

// How the AutoCorrect options dialog shows the replacement list.
struct TAutocorrectDisplay {
    bool UserFirst = false;
    bool UserBold = false;
};

struct TAutocorrectOptions {
    int32_t flags = 0x1BFF;
    TAutocorrectDisplay display;
    int32_t autoBullets = 0x1F;
    std::vector<std::u16string> fileExts = DefaultAutocorrectFileExts();
};

struct TSaveAsWebOptions {
    bool sepFldr = true;
    int32_t bkClr = int32_t(0x80000000);
    fs::path bkImg;
};

struct TClipLibraryOptions {
    fs::path folder;
    int32_t flags = 3;
    fs::path recentClip;
    std::u16string addTextClipRecentFolder;
    std::u16string addGraphicClipRecentFolder;
};

struct TDateTimeLanguage {
    int32_t lang = 0;
    int32_t defDateFmt = -1;
    int32_t defTimeFmt = -1;
    std::vector<std::u16string> overrides;
};

struct TDateTimeOptions {
    std::array<uint8_t, 2> flags { 0, 0 };
    std::vector<TDateTimeLanguage> languages;
};

struct TOverusedWordsOptions {
    int32_t flags = 0x5B;
    int32_t minDistance = 15;
    int32_t sentSize = 25;
    std::string customData;
};

// Where the program fetches its downloads. No host is built in: until the user or an administrator
// sets one, nothing is fetched. The paths are appended to the base.
struct TWebServerOptions {
    std::string baseUrl; // such as "https://example.org/"; empty = downloads off
    std::string langPackPath = "lang/%s.zip";
    std::string soundSchemePath = "download/sounds/Standard.vsn";
    std::string updateInfoPath = "update_velmoria_en.txt";
    std::string helpPagePath = "/%s/help/%s";
    std::string releaseNotesPath = "en/news/release_notes.php?v=";
    std::string homePagePath;
    std::string newsPagePath;
    std::string helpDeskPagePath;
    // The certificates (PEM) that a server with a private certificate authority is checked against,
    // besides the system's; empty for the system's only.
    std::string caFile;
    // The full URL of a path, or empty when no server is set.
    std::string Url(std::string_view path) const;
};

// What the section readers need to know of the running system.
struct TSettingsContext {
    int screenWidth = 1920;
    int screenHeight = 1080;
    int dpi = 96;
    std::vector<TScreenRect> monitors;
    bool metric = true;
    bool systemDark = false;
    std::u16string systemUserName;
    fs::path userDataFolder;
    fs::path picturesFolder;
    bool forceMaximized = false; // start-up switch for a maximised window
    bool forceNormal = false; // start-up switch for a normal window
    static TSettingsContext FromSystem(const fs::path& userDataFolder);
};

// The default folder of a file-dialog purpose: 0 the user data folder, 5 the pictures folder, any
// other the "Documents" subfolder of the user data folder.
fs::path DefaultFolderOfPurpose(int index, const TSettingsContext& context);

// The screen-size suffix of the main window's keys: "_<width>x<height>".
std::string GetScreenSizeSuffix(const TSettingsContext& context);

// Section readers and writers. Each opens its own section.
void LoadGeneral(TSettingsStorage& s, TGeneralOptions& g, const TSettingsContext& c);
void SaveGeneral(TSettingsStorage& s, const TGeneralOptions& g, int32_t loadedRunCount);
// The optional-message answers of the message boxes, in section General (key OptMsg).
void LoadOptionalMessageAnswers(TSettingsStorage& s);
void SaveOptionalMessageAnswers(TSettingsStorage& s);
void LoadDefDocTemplates(TSettingsStorage& s, TDefDocTemplates& t);
void SaveDefDocTemplates(TSettingsStorage& s, const TDefDocTemplates& t);
void LoadEnvelopes(TSettingsStorage& s, TEnvelopeOptions& e, const TSettingsContext& c);
void SaveEnvelopes(TSettingsStorage& s, const TEnvelopeOptions& e);
void LoadMainWnd(TSettingsStorage& s, TMainWndOptions& m, const TSettingsContext& c);
void SaveMainWnd(TSettingsStorage& s, const TMainWndOptions& m, const TSettingsContext& c);
void LoadNewDocParams(TSettingsStorage& s, TNewDocParams& n, int32_t generalFlags);
void SaveNewDocParams(TSettingsStorage& s, const TNewDocParams& n);
void LoadPreview(TSettingsStorage& s, TPreviewOptions& p);
void SavePreview(TSettingsStorage& s, const TPreviewOptions& p);
void LoadFindReplace(TSettingsStorage& s, TFindReplaceOptions& f);
void SaveFindReplace(TSettingsStorage& s, const TFindReplaceOptions& f, bool writeHistories);
void LoadView(TSettingsStorage& s, TViewOptions& v, const TSettingsContext& c, int32_t runCount);
void SaveView(TSettingsStorage& s, const TViewOptions& v, const TSettingsContext& c);
void LoadEdit(TSettingsStorage& s, TEditOptions& e);
void SaveEdit(TSettingsStorage& s, const TEditOptions& e);
void LoadLoadSave(TSettingsStorage& s, TLoadSaveOptions& l, const TSettingsContext& c);
void SaveLoadSave(
    TSettingsStorage& s, const TLoadSaveOptions& l, const TSettingsContext& c, bool writeReloadList);
void LoadPrint(TSettingsStorage& s, TPrintOptions& p);
void SavePrint(TSettingsStorage& s, const TPrintOptions& p);
void LoadColorScheme(TSettingsStorage& s, TColorSchemeOptions& cs, const TSettingsContext& c);
void SaveColorScheme(TSettingsStorage& s, const TColorSchemeOptions& cs);
void LoadAutocorrect(TSettingsStorage& s, TAutocorrectOptions& a);
void SaveAutocorrect(TSettingsStorage& s, const TAutocorrectOptions& a);
void LoadSaveAsWeb(TSettingsStorage& s, TSaveAsWebOptions& w);
void SaveSaveAsWeb(TSettingsStorage& s, const TSaveAsWebOptions& w);
void LoadClipLib(TSettingsStorage& s, TClipLibraryOptions& cl, const TSettingsContext& c);
void SaveClipLib(TSettingsStorage& s, const TClipLibraryOptions& cl);
void LoadDateTime(TSettingsStorage& s, TDateTimeOptions& d);
void SaveDateTime(TSettingsStorage& s, const TDateTimeOptions& d);
void LoadOverusedWords(TSettingsStorage& s, TOverusedWordsOptions& o);
void SaveOverusedWords(TSettingsStorage& s, const TOverusedWordsOptions& o);
void LoadWebServer(TSettingsStorage& s, TWebServerOptions& w);
void SaveWebServer(TSettingsStorage& s, const TWebServerOptions& w);

} // namespace vel
