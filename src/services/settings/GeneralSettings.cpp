// Section General of the settings file.
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/settings/SettingsRecords.h"
#include "services/texts/UiTexts.h"

#include <algorithm>

namespace vel {

namespace {

// The position in this table is the format code, so the order must stay as it is. FormatCodeOfName
// and FormatNameOfCode both use the literal 7 as the length, so a new name needs both changed, and
// the first entry is also their fallback.
constexpr const char* kFormatNames[] = { "RTF", "DOC", "DOCX", "ODT", "COD", "WRI", "TXT" };
// LoadGeneral uses this text when the key is missing and SaveGeneral compares against it before
// writing, so changing it also changes what files without the key mean.
constexpr const char* kDefaultHrProps = "{\\sp{\\sn fillColor}{\\sv 8421504}}{\\sp{\\sn alignHR}{\\sv 1}}";
constexpr uint8_t kDropCapDefault[8] = { 1, 3, 0, 0, 0, 0, 0, 0 };

// Keeps the order of the interface text, which need not be sorted; SaveGeneral sorts the result
// before comparing it with the user's list.
std::vector<std::string> DefaultFavFonts()
{
    return SplitList(UiText(kTextFavoriteFonts));
}

// Stores each size as four bytes, lowest first, the order in which LoadGeneral puts them together
// again. For example, 2000 (0x7D0) becomes D0 07 00 00.
std::vector<uint8_t> FontSizesToBytes(const std::vector<int32_t>& sizes)
{
    std::vector<uint8_t> bytes;
    for (const int32_t v : sizes) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    }
    return bytes;
}

// Reads a packed-bytes key into an array of 2-4 bytes; per byte minimum, maximum and default.
template <size_t N>
void ReadBytes(TSettingsStorage& s, std::string_view key, std::array<uint8_t, N>& out,
    const std::array<uint8_t, N>& min, const std::array<uint8_t, N>& max, const std::array<uint8_t, N>& def)
{
    // Element 0 goes into the lowest eight bits of each packed number. The defaults 1, 2, 75, 75
    // of ODlgData, for instance, become 0x4B4B0201.
    uint32_t mn = 0, mx = 0, df = 0;
    for (size_t i = 0; i < N; ++i) {
        mn |= uint32_t(min[i]) << (8 * i);
        mx |= uint32_t(max[i]) << (8 * i);
        df |= uint32_t(def[i]) << (8 * i);
    }
    // The storage call takes four destinations, so for arrays of two or three bytes the remaining
    // pointers stay null. An N above 4 would run past this array and shift beyond 32 bits.
    uint8_t* d[4] = {};
    for (size_t i = 0; i < N; ++i)
        d[i] = &out[i];
    s.ReadPackedBytes(key, d[0], d[1], d[2], d[3], mn, mx, df);
}

// The counterpart of ReadBytes, with the same byte order for the default and null for the unused
// sources. Callers must pass the default they read the key with, or a value equal to one of the
// two would come back as the other.
template <size_t N>
void WriteBytes(TSettingsStorage& s, std::string_view key, const std::array<uint8_t, N>& in,
    const std::array<uint8_t, N>& def)
{
    uint32_t df = 0;
    for (size_t i = 0; i < N; ++i)
        df |= uint32_t(def[i]) << (8 * i);
    const uint8_t* src[4] = {};
    for (size_t i = 0; i < N; ++i)
        src[i] = &in[i];
    s.WritePackedBytes(key, src[0], src[1], src[2], src[3], df);
}

} // namespace

// Built at each call because the quoted name comes from the interface texts. SaveGeneral compares
// with a fresh result, so an untouched default stays out of the file only while that text is the
// same as at loading.
std::u16string DefaultTocInstruction()
{
    return u"TOC \\h \\o \"1-3\" \\u \\r2 \\e \"" + Utf8ToUtf16(UiText(kTextTableOfContents)) + u"\"";
}

// The packed-bytes helpers are shared with the other sections.
void ReadPacked2(TSettingsStorage& s, std::string_view key, std::array<uint8_t, 2>& out,
    std::array<uint8_t, 2> min, std::array<uint8_t, 2> max, std::array<uint8_t, 2> def)
{
    ReadBytes(s, key, out, min, max, def);
}
void ReadPacked3(TSettingsStorage& s, std::string_view key, std::array<uint8_t, 3>& out,
    std::array<uint8_t, 3> min, std::array<uint8_t, 3> max, std::array<uint8_t, 3> def)
{
    ReadBytes(s, key, out, min, max, def);
}
void ReadPacked4(TSettingsStorage& s, std::string_view key, std::array<uint8_t, 4>& out,
    std::array<uint8_t, 4> min, std::array<uint8_t, 4> max, std::array<uint8_t, 4> def)
{
    ReadBytes(s, key, out, min, max, def);
}
void WritePacked2(
    TSettingsStorage& s, std::string_view key, const std::array<uint8_t, 2>& in, std::array<uint8_t, 2> def)
{
    WriteBytes(s, key, in, def);
}
void WritePacked3(
    TSettingsStorage& s, std::string_view key, const std::array<uint8_t, 3>& in, std::array<uint8_t, 3> def)
{
    WriteBytes(s, key, in, def);
}
void WritePacked4(
    TSettingsStorage& s, std::string_view key, const std::array<uint8_t, 4>& in, std::array<uint8_t, 4> def)
{
    WriteBytes(s, key, in, def);
}

// The values are ascending and free of duplicates, the form NormalizeFontSizes produces.
// SaveGeneral relies on this when it compares whole vectors to decide whether the key is needed.
const std::vector<int32_t>& DefaultFontSizes()
{
    static const std::vector<int32_t> sizes { 16, 18, 20, 22, 24, 28, 32, 36, 40, 44, 48, 52, 56, 72, 96,
        144 };
    return sizes;
}

// Gives an ascending list without duplicates and without values outside 2 to 2000. For example,
// 24, 1, 16, 24 is sorted to 1, 16, 24, 24 and leaves 16, 24. When nothing remains, the default
// sizes are returned, so the result is never empty.
std::vector<int32_t> NormalizeFontSizes(std::vector<int32_t> sizes)
{
    std::sort(sizes.begin(), sizes.end());
    std::vector<int32_t> out;
    for (size_t i = 0; i < sizes.size(); ++i) {
        if (sizes[i] < 2 || sizes[i] > 2000)
            continue;
        // Sorting has put equal values side by side, so skipping a value that equals its successor
        // keeps just the last of each run.
        if (i + 1 < sizes.size() && sizes[i] == sizes[i + 1])
            continue;
        out.push_back(sizes[i]);
    }
    return out.empty() ? DefaultFontSizes() : out;
}

// A stored choice of 0 to 4 wins. Anything else, normally the -1 that stands for no choice, is
// resolved here at each call to 0 on a metric system and 1 otherwise, and the record itself is not
// changed.
int MeasurementUnit(const TGeneralOptions& g, bool metricSystem)
{
    if (g.measurements >= 0 && g.measurements <= 4)
        return g.measurements;
    return metricSystem ? 0 : 1;
}

// The comparison is exact and case-sensitive. An unknown name such as "docx" gives 0, which is
// also the code of "RTF", so the caller cannot tell the two apart.
int FormatCodeOfName(std::string_view name)
{
    for (int i = 0; i < 7; ++i) {
        if (name == kFormatNames[i])
            return i;
    }
    return 0;
}

// Codes outside 0 to 6 give the first name, matching the fallback of FormatCodeOfName, so the
// result is never null.
const char* FormatNameOfCode(int code)
{
    return code >= 0 && code < 7 ? kFormatNames[code] : kFormatNames[0];
}

// Fills the record key by key from one open section. SaveGeneral leaves out many keys whose value
// equals the default, so every default given here must agree with the one used there; otherwise a
// value that was not written would load as something else.
void LoadGeneral(TSettingsStorage& s, TGeneralOptions& g, const TSettingsContext& c)
{
    s.OpenSection("General");
    g.uiLang = s.ReadStr("UI_Lang");
    g.lastRunVer = s.ReadIntOrZero("LastRunVer");
    // A missing or zero version counts as the running one, so a first start does not look like a
    // change of version.
    if (g.lastRunVer == 0)
        g.lastRunVer = kRunningVersion;
    g.runCount = s.ReadIntOrZero("RunCount");
    g.flags = s.ReadIntDef("Flags", kGeneralFlagsDefault);
    g.flagsDOn = s.ReadIntDef("FlagsDOn", kFlagsDOnDefault);
    g.flagsDOff = s.ReadIntOrZero("FlagsDOff");
    // The three groups are the minimum, maximum and default of each byte, in the order of the
    // array.
    ReadBytes(s, "ODlgData", g.oDlgData, { 0, 0, 0, 0 }, { 3, 3, 95, 95 }, { 1, 2, 75, 75 });
    g.favSubfolder = s.ReadWideStr("FavSubfolder");
    g.saveSelAsFmt = s.ReadStr("SaveSelAsFmt");
    ReadBytes(s, "OSDlgData", g.osDlgData, { 1, 1, 1, 1 }, { 9, 9, 7, 10 }, { 8, 8, 1, 3 });
    g.savePicTmplt = s.ReadString("SavePicTmplt", UiText(kTextSavePictureTemplate));
    g.docTemplate = s.ReadWideStr("DocTemplate");
    g.importStylesFile = s.ReadPath("ImportStylesFile");
    ReadBytes(s, "CBCats", g.cbCats, { 0, 0 }, { 0xFF, 0xFF }, { 0xFF, 0xFF });
    g.insSymbolFont = s.ReadWideStrDef("InsSymbol_Font", u"Symbol");
    g.insSymbolChar = s.ReadInt("InsSymbol_Char", 32, 65535, 32);
    g.fntScale = s.ReadInt("FntScale", 1, 1000, 200);
    g.hiliteCol = s.ReadIntDef("HiliteCol", 0xFFFF);
    g.fontCol = s.ReadIntDef("FontCol", 0xFF);
    g.indexInstr = s.ReadWideStrDef("INDEX_Instr", u"INDEX");
    g.defBulList = s.ReadInt("DefBulList", 0, INT32_MAX, 0);
    g.defNumList = s.ReadInt("DefNumList", 0, INT32_MAX, 0);
    g.defOutlList = s.ReadInt("DefOutlList", 0, INT32_MAX, 0);
    g.lastBulPic = s.ReadPath("LastBulPic");
    // The file holds 0 or 1 while the record holds 1 or 2; SaveGeneral subtracts the 1 again.
    g.noteKind = s.ReadBool("NoteKind", false) ? 2 : 1;
    g.ftnCustomMarkFont = s.ReadWideStrDef("Ftn_CustomMarkFont", u"Wingdings");
    g.ftnCustMarkSymb = s.ReadInt("Ftn_CustMarkSymb", 32, 65535, 61569);
    g.sideBySideZoom = s.ReadInt("SideBySide_Zoom", 10, 500, 100);
    g.sideBySideZoomKind = s.ReadInt("SideBySide_ZoomKind", 0, 4, 2);
    g.navObjType = s.ReadInt("NavObjType", 0, 12, 4);
    ReadBytes(s, "TblData", g.tblData, { 1, 1, 1 }, { 0x3F, 0x3F, 0x3F }, { 5, 2, 1 });
    g.insTableRows = s.ReadInt("InsTableRows", 1, 16384, 5);
    g.tableToTextCellSep = s.ReadInt("TableToText_CellSep", 0, 65535, 2);
    g.writingTarget = s.ReadInt("WritingTarget", 10, 1000000, 500);
    g.writingTargetType = s.ReadInt("WritingTargetType", 0, 2, 2);
    g.hrProps = s.ReadString("HRProps", kDefaultHrProps);
    {
        std::array<uint8_t, 8> def;
        std::copy(std::begin(kDropCapDefault), std::end(kDropCapDefault), def.begin());
        s.ReadHexBinaryInto("DropCapProps", g.dropCapProps, def);
    }
    g.dropCapFont = s.ReadWideStr("DropCapFont");
    g.savedSearches = s.ReadStr("SavedSearches");
    g.bfr = s.ReadWideList("BFR");
    std::sort(g.bfr.begin(), g.bfr.end());
    // -1 stays in the record: the unit then follows the locale, also after it changes.
    g.measurements = s.ReadInt("Measurements", 0, 4, -1);
    g.histories = s.ReadInt("Histories", 0, 30, 10);
    {
        const std::vector<uint8_t> bytes = s.ReadHexBinary("FontSizes");
        std::vector<int32_t> sizes;
        // The bytes are joined lowest first. An incomplete group at the end is ignored, so ten
        // bytes give two sizes and the last two bytes are dropped.
        for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
            sizes.push_back(int32_t(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8
                | uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24));
        }
        // With no sizes read, this yields the default list.
        g.fontSizes = NormalizeFontSizes(std::move(sizes));
    }
    g.usrName = s.ReadWideStrDef("UsrName", c.systemUserName);
    // Bit 5 is set whatever the file says, so a stored 0x1D0 becomes 0x1F0. The default already
    // contains this bit, which lets SaveGeneral compare with plain 0x1F0.
    g.scFlags = s.ReadInt("SCFlags", 0, 65535, 0x1F0) | (1 << 5);
    // The limits apply to the number as a whole, so they hold the top byte between 2 and 4 but do
    // not bound the lower bytes one by one: 0x03000000 is accepted.
    g.scul = s.ReadInt("SCUL", 0x020000FF, 0x04FFFFFF, 0x020000FF);
    ReadBytes(s, "InsPgNum", g.insPgNum, { 0, 0, 0 }, { 1, 4, 1 }, { 1, 2, 1 });
    g.txtRender = s.ReadInt("TxtRender", 0, 4, 4);
    g.kAccels = s.ReadInt("KAccels", 0, 2, 0);
    g.toc = s.ReadWideStrDef("TOC", DefaultTocInstruction());
    g.tocTempl = s.ReadWideStr("TocTempl");
    // Reads its key from the section opened above, so no other section may be opened before it.
    // The answers go to the message box object, not into the record.
    LoadOptionalMessageAnswers(s);
    g.notif1 = s.ReadList("Notif1");
    g.notif2 = s.ReadList("Notif2");
    {
        const std::string stored = s.ReadString("FavFonts", UiText(kTextFavoriteFonts));
        g.favFonts = SplitList(stored);
        // Sorted as in SaveGeneral, so the order in which fonts were stored does not matter.
        std::sort(g.favFonts.begin(), g.favFonts.end());
    }
    g.favSymbols = s.ReadList("FavSymbols");
    g.hotKeyOverridesEx = s.ReadHexBinary("HotKeyOverridesEx");
    // The four lists have keys of their own, ComplexCmdHotKeys0 to ComplexCmdHotKeys3.
    for (int i = 0; i < 4; ++i)
        g.complexCmdHotKeys[size_t(i)] = s.ReadList("ComplexCmdHotKeys" + std::to_string(i));
    g.symbolHotKeys = s.ReadList("SymbolHotKeys");
    g.ebookMeta = s.ReadStr("EbookMeta");
    g.writingData = s.ReadStr("WritingData");
    g.listGallery = s.ReadStr("ListGallery");
    g.toolbars = s.ReadHexBinary("Toolbars");
    g.toolbarsClassic = s.ReadHexBinary("ToolbarsClassic");
}

// Writes the record into section General, mostly leaving out keys that are empty or at their
// default so that LoadGeneral supplies them. The defaults repeated here must change together with
// those in LoadGeneral.
void SaveGeneral(TSettingsStorage& s, const TGeneralOptions& g, int32_t loadedRunCount)
{
    s.OpenSection("General");
    s.WriteStrIfNotEmpty("UI_Lang", g.uiLang);
    // The running version is written, not g.lastRunVer, which keeps the version found at loading
    // for the rest of the run.
    s.WriteInt("LastRunVer", kRunningVersion);
    // Counting from the number found at loading makes repeated saves in one run harmless: with 7
    // loaded, each save writes 8.
    s.WriteInt("RunCount", loadedRunCount + 1);
    s.WriteInt("Flags", g.flags);
    s.WriteIntIfNotDefault("FlagsDOn", g.flagsDOn, kFlagsDOnDefault);
    s.WriteIntIfNonZero("FlagsDOff", g.flagsDOff);
    WriteBytes(s, "ODlgData", g.oDlgData, { 1, 2, 75, 75 });
    s.WriteWideStrIfNotEmpty("FavSubfolder", g.favSubfolder);
    s.WriteStrIfNotEmpty("SaveSelAsFmt", g.saveSelAsFmt);
    WriteBytes(s, "OSDlgData", g.osDlgData, { 8, 8, 1, 3 });
    s.WriteStrIfNotDefault("SavePicTmplt", g.savePicTmplt, UiText(kTextSavePictureTemplate));
    s.WriteWideStrIfNotEmpty("DocTemplate", g.docTemplate);
    s.WritePath("ImportStylesFile", g.importStylesFile);
    WriteBytes(s, "CBCats", g.cbCats, { 0xFF, 0xFF });
    s.WriteWideStrIfNotDefault("InsSymbol_Font", g.insSymbolFont, u"Symbol");
    s.WriteIntIfNotDefault("InsSymbol_Char", g.insSymbolChar, 32);
    s.WriteIntIfNotDefault("FntScale", g.fntScale, 200);
    s.WriteIntIfNotDefault("HiliteCol", g.hiliteCol, 0xFFFF);
    s.WriteIntIfNotDefault("FontCol", g.fontCol, 0xFF);
    s.WriteWideStrIfNotDefault("INDEX_Instr", g.indexInstr, u"INDEX");
    s.WriteIntIfNonZero("DefBulList", g.defBulList);
    s.WriteIntIfNonZero("DefNumList", g.defNumList);
    s.WriteIntIfNonZero("DefOutlList", g.defOutlList);
    s.WritePath("LastBulPic", g.lastBulPic);
    // Turns 1 or 2 back into the stored 0 or 1; the 0 is not written, and its absence loads as 1
    // again.
    s.WriteIntIfNonZero("NoteKind", int32_t(g.noteKind) - 1);
    s.WriteWideStrIfNotDefault("Ftn_CustomMarkFont", g.ftnCustomMarkFont, u"Wingdings");
    s.WriteIntIfNotDefault("Ftn_CustMarkSymb", g.ftnCustMarkSymb, 61569);
    s.WriteIntIfNotDefault("SideBySide_Zoom", g.sideBySideZoom, 100);
    s.WriteIntIfNotDefault("SideBySide_ZoomKind", g.sideBySideZoomKind, 2);
    s.WriteIntIfNotDefault("NavObjType", g.navObjType, 4);
    WriteBytes(s, "TblData", g.tblData, { 5, 2, 1 });
    s.WriteIntIfNotDefault("InsTableRows", g.insTableRows, 5);
    s.WriteIntIfNotDefault("TableToText_CellSep", g.tableToTextCellSep, 2);
    s.WriteIntIfNotDefault("WritingTarget", g.writingTarget, 500);
    s.WriteIntIfNotDefault("WritingTargetType", g.writingTargetType, 2);
    s.WriteStrIfNotDefault("HRProps", g.hrProps, kDefaultHrProps);
    if (!std::equal(g.dropCapProps.begin(), g.dropCapProps.end(), std::begin(kDropCapDefault)))
        s.WriteHexBinary("DropCapProps", g.dropCapProps);
    s.WriteWideStrIfNotEmpty("DropCapFont", g.dropCapFont);
    s.WriteStrIfNotEmpty("SavedSearches", g.savedSearches);
    if (!g.bfr.empty())
        s.WriteWideList("BFR", g.bfr);
    // The -1 lies outside the range 0 to 4 used at loading and works because a default is returned
    // unclamped.
    s.WriteIntIfNotDefault("Measurements", g.measurements, -1);
    s.WriteIntIfNotDefault("Histories", g.histories, 10);
    if (g.fontSizes != DefaultFontSizes())
        s.WriteHexBinary("FontSizes", FontSizesToBytes(g.fontSizes));
    // Written in every case, even when it equals the system user name that LoadGeneral falls back
    // on.
    s.WriteWideStr("UsrName", g.usrName);
    s.WriteIntIfNotDefault("SCFlags", g.scFlags, 0x1F0);
    s.WriteIntIfNotDefault("SCUL", g.scul, 0x020000FF);
    WriteBytes(s, "InsPgNum", g.insPgNum, { 1, 2, 1 });
    s.WriteIntIfNotDefault("TxtRender", g.txtRender, 4);
    s.WriteIntIfNotDefault("KAccels", g.kAccels, 0);
    s.WriteWideStrIfNotDefault("TOC", g.toc, DefaultTocInstruction());
    s.WriteWideStrIfNotEmpty("TocTempl", g.tocTempl);
    SaveOptionalMessageAnswers(s);
    if (!g.notif1.empty())
        s.WriteList("Notif1", g.notif1);
    if (!g.notif2.empty())
        s.WriteList("Notif2", g.notif2);
    {
        // Both lists are sorted copies, so the same fonts in another order still count as the
        // default and leave no key. The record itself is constant and keeps its order.
        std::vector<std::string> fonts = g.favFonts;
        std::sort(fonts.begin(), fonts.end());
        std::vector<std::string> def = DefaultFavFonts();
        std::sort(def.begin(), def.end());
        if (fonts != def)
            s.WriteList("FavFonts", fonts);
    }
    if (!g.favSymbols.empty())
        s.WriteList("FavSymbols", g.favSymbols);
    s.WriteHexBinary("HotKeyOverridesEx", g.hotKeyOverridesEx);
    for (int i = 0; i < 4; ++i) {
        if (!g.complexCmdHotKeys[size_t(i)].empty())
            s.WriteList("ComplexCmdHotKeys" + std::to_string(i), g.complexCmdHotKeys[size_t(i)]);
    }
    if (!g.symbolHotKeys.empty())
        s.WriteList("SymbolHotKeys", g.symbolHotKeys);
    // The record lists are written by their own code with whatever records they hold; an empty
    // list leaves no key.
    if (!(g.flagsDOff & kDOffClearEbookMeta))
        s.WriteStrIfNotEmpty("EbookMeta", g.ebookMeta);
    s.WriteStrIfNotEmpty("WritingData", g.writingData);
    // The list gallery goes into this file only when the flag is set, whereas LoadGeneral reads
    // the key regardless of it.
    if (g.flags & kGfListGalleryInSettings)
        s.WriteString("ListGallery", g.listGallery);
}

// The block is a row of byte pairs, slot number and answer: 03 01 05 02 sets slot 3 to 1 and slot
// 5 to 2. All answers are cleared first, so slots the block does not name end up 0. Pairs with a
// slot number beyond the table are skipped, and a repeated slot keeps its last answer. The caller
// must have opened the section.
void LoadOptionalMessageAnswers(TSettingsStorage& s)
{
    auto& answers = MessageBoxes().Answers();
    answers.fill(0);
    const std::vector<uint8_t> block = s.ReadHexBinary("OptMsg");
    if (block.size() % 2)
        return; // a block of odd length is ignored as a whole
    for (size_t i = 0; i + 1 < block.size(); i += 2) {
        if (block[i] < kOptionalMessageSlots)
            answers[block[i]] = block[i + 1];
    }
}

// Stores the pairs LoadOptionalMessageAnswers reads, for nonzero answers only, since loading
// starts from all zeros. The slot number takes one byte, which limits the table to 256 slots.
// Without any answer no key is written.
void SaveOptionalMessageAnswers(TSettingsStorage& s)
{
    const auto& answers = MessageBoxes().Answers();
    std::vector<uint8_t> block;
    for (size_t i = 0; i < answers.size(); ++i) {
        if (answers[i] != 0) {
            block.push_back(uint8_t(i));
            block.push_back(answers[i]);
        }
    }
    if (!block.empty())
        s.WriteHexBinary("OptMsg", block);
}

} // namespace vel
