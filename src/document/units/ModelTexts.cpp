/*
 * Answers a text number with a string, preferring the interface text store and falling back on
 * English texts compiled in here. The fallback table is put together once, on first use, from the
 * literal rows below and the canonical names of the built-in styles, and is only read afterwards.
 * The store is asked again on each call, so a change of its texts shows in the next answer. Texts
 * are handed out raw, with their format placeholders and "^" marks still in them.
 */
#include "document/units/ModelTexts.h"

#include "document/styles/BuiltInStyleNames.h"
#include "services/texts/UiTexts.h"

#include <unordered_map>
#include <utility>

namespace vel {

namespace {

// The number is the key and the order of the rows has no effect, so 2496 can stand among the paper
// sizes. The placeholders are part of a text's contract with whoever formats it: 1244 takes a
// floating-point size and then a string, 1341 takes five strings, and "%%" in 1289 prints as one
// percent sign. Changing their count, type or order here means changing the formatting code as
// well. The leading blank of a unit such as " cm" matters too, because it separates the number
// from the unit.
const std::pair<int, const char*> kTexts[] = {
    { 195, "(None)" },
    { 196, "(Any)" },
    { 556,
        "Replace style \"%s\" in destination style list with corresponding style from source style list?" },
    { 559, "Style %d" },
    { 561, "Hot key: %s" },
    { 688, "Auto" },
    // Measurement units; the inch takes its mark with no blank before it.
    { 918, " cm" },
    { 919, "\"" },
    { 920, " pt" },
    { 921, " pi" },
    { 922, " mm" },
    // Paper sizes: the two dimensions stand between "^" marks so that landscape can swap them.
    { 942, "US Letter, ^8 1/2^ x ^11^ in" },
    { 943, "US Legal, ^8 1/2^ x ^14^ in" },
    { 944, "C, ^17^ x ^22^ in" },
    { 945, "Tabloid, ^11^ x ^17^ in" },
    { 946, "Statement, ^5 1/2^ x ^8 1/2^ in" },
    { 947, "Executive, ^7 1/4^ x ^10 1/2^ in" },
    { 948, "Folio, ^8 1/2^ x ^13^ inch" },
    { 949, "Quarto, ^215^ x ^275^ mm" },
    { 950, "A3, ^297^ x ^420^ mm" },
    { 951, "A4, ^210^ x ^297^ mm" },
    { 952, "A5, ^148^ x ^210^ mm" },
    { 953, "B4, ^250^ x ^353^ mm" },
    { 954, "B5 (JIS), ^182^ x ^257^ mm" },
    { 955, "#9 Envelope, ^3 7/8^ x ^8 7/8^ in" },
    { 956, "#10 Envelope, ^4 1/8^ x ^9 1/2^ in" },
    { 957, "#11 Envelope, ^4 1/2^ x ^10 3/8^ in" },
    { 958, "#12 Envelope, ^4 3/4^ x ^11^ in" },
    { 959, "#14 Envelope, ^5^ x ^11 1/2^ in" },
    { 960, "6 3/4 Envelope, ^3 5/8^ x ^6 1/2^ in" },
    { 961, "Monarch Envelope, ^3 7/8^ x ^7 1/2^ in" },
    { 962, "C3 Envelope, ^324^ x ^458^ mm" },
    { 963, "C4 Envelope, ^229^ x ^324^ mm" },
    { 964, "C5 Envelope, ^162^ x ^229^ mm" },
    { 965, "C6 Envelope, ^114^ x ^162^ mm" },
    { 966, "C65 Envelope, ^114^ x ^229^ mm" },
    { 967, "B4 Envelope, ^250^ x ^353^ mm" },
    { 968, "B5 Envelope, ^176^ x ^250^ mm" },
    { 969, "B6 Envelope, ^125^ x ^176^ mm" },
    { 970, "E4 Envelope, ^220^ x ^310^ mm" },
    { 971, "E5 Envelope, ^155^ x ^220^ mm" },
    { 972, "E6 Envelope, ^110^ x ^155^ mm" },
    { 973, "E65 (or DL) Envelope, ^110^ x ^220^ mm" },
    { 974, "M5 Envelope, ^155^ x ^223^ mm" },
    { 975, "M65 Envelope, ^112^ x ^223^ mm" },
    { 976, "Italian Envelope, ^110^ x ^230^ mm" },
    { 977, "custom" },
    { 2496, "B4 (JIS), ^257^ x ^364^ mm" },
    // Format description items.
    { 1243, "font: %s" },
    { 1244, "font size: %g%s" },
    { 1245, "bold" },
    { 1246, "not bold" },
    { 1247, "italic" },
    { 1248, "not italic" },
    { 1249, "strike" },
    { 1250, "double strike" },
    { 1251, "not strike" },
    { 1252, "not double strike" },
    { 1253, "not underline" },
    { 1254, "single underline" },
    { 1255, "word underline" },
    { 1256, "double underline" },
    { 1257, "dotted underline" },
    { 1258, "thick underline" },
    { 1259, "dash underline" },
    { 1260, "dash-dot underline" },
    { 1261, "dash-dot-dot underline" },
    { 1262, "wave underline" },
    { 1263, "thick dotted underline" },
    { 1264, "thick dash underline" },
    { 1265, "thick dash-dot underline" },
    { 1266, "thick dash-dot-dot underline" },
    { 1267, "heavy wave underline" },
    { 1268, "long dash underline" },
    { 1269, "double wave underline" },
    { 1270, "thick long dash underline" },
    { 1271, "underline color: %s" },
    { 1272, "small caps" },
    { 1273, "no small caps" },
    { 1274, "all caps" },
    { 1275, "no all caps" },
    { 1276, "shadow" },
    { 1277, "no shadow" },
    { 1278, "outline" },
    { 1279, "no outline" },
    { 1280, "emboss" },
    { 1281, "no emboss" },
    { 1282, "engrave" },
    { 1283, "no engrave" },
    { 1284, "font color: %s" },
    { 1285, "highlight color: %s" },
    { 1286, "superscript" },
    { 1287, "subscript" },
    { 1288, "no scripts" },
    { 1289, "character scale: %d%%" },
    { 1290, "no character scaling" },
    { 1291, "character spacing: %s%s" },
    { 1292, "normal character spacing" },
    { 1293, "vertical offset up: %d%s" },
    { 1294, "vertical offset down: %d%s" },
    { 1295, "no vertical offset" },
    { 1296, "kerning: %d%s and greater" },
    { 1297, "no kerning" },
    { 1298, "first line indent: %s" },
    { 1299, "no first line indent/outdent" },
    { 1300, "first line outdent: %s" },
    { 1301, "left indent: %s" },
    { 1302, "single line spacing" },
    { 1303, "1.5 lines spacing" },
    { 1304, "double line spacing" },
    { 1305, "line spacing at least: %s%s" },
    { 1306, "line spacing exactly: %s%s" },
    { 1307, "single line spacing multiple: %s" },
    { 1308, "right indent: %s" },
    { 1309, "left alignment" },
    { 1310, "centered alignment" },
    { 1311, "right alignment" },
    { 1312, "justified alignment" },
    { 1313, "keep with next paragraph" },
    { 1314, "do not keep with next paragraph" },
    { 1315, "keep paragraph lines together" },
    { 1316, "do not keep paragraph lines together" },
    { 1317, "page break before" },
    { 1318, "no page break before" },
    { 1319, "widow/orphan control" },
    { 1320, "no widow/orphan control" },
    { 1321, "do not hyphenate" },
    { 1322, "\"do not hyphenate\" turned off" },
    { 1323, "spacing before: %s%s" },
    { 1324, "spacing after: %s%s" },
    { 1325, "don't add space between paragraphs of the same style" },
    { 1326, "\"don't add space between paragraphs of the same style\" turned off" },
    { 1327, "suppress line numbers" },
    { 1328, "don't suppress line numbers" },
    { 1329, "outline level: %s" },
    { 1330, "body text" },
    { 1331, "tab stops: %s" },
    { 1332, "no tab stops" },
    { 1333, "%s centered" },
    { 1334, "%s right" },
    { 1335, "%s decimal" },
    { 1336, "%s bar" },
    { 1337, "simple bulleted list" },
    { 1338, "simple numbered list" },
    { 1339, "outline list (level %d)" },
    { 1340, "no paragraph borders" },
    { 1341, "paragraph borders: left - %s, top - %s, right - %s, bottom - %s, inside - %s" },
    { 1342, "%s pt %s" },
    { 1343, "no border" },
    { 1344, "no paragraph shading" },
    { 1345, "paragraph shading: %s" },
};

// Style names are numbered upwards from kStyleNameFirst, so style 0 is stored under 1151 and style
// 5 under 1156. emplace leaves an existing entry alone: if a number occurred twice, the first row
// would stay, and a row of kTexts would win over a style name.
std::unordered_map<int, std::string> BuildTable()
{
    std::unordered_map<int, std::string> table;
    for (const auto& [id, text] : kTexts)
        table.emplace(id, text);
    // The English display names of the built-in styles are their canonical names.
    for (int id = 0; id < kBuiltInStyleCount; ++id)
        table.emplace(txt::kStyleNameFirst + id, CanonicalStyleNameUtf8(id));
    return table;
}

} // namespace

// The reference points into the static table or to the static empty string, so it stays valid
// after the call and the caller need not copy it. A number without a text is not an error and
// gives the empty string.
const std::string& ModelFallbackText(int id)
{
    // Initialised on the first call only; the language makes this initialisation run once even
    // when several threads arrive together.
    static const std::unordered_map<int, std::string> table = BuildTable();
    // Static because a reference to it is returned; a local string would be gone by the time the
    // caller read it.
    static const std::string empty;
    const auto it = table.find(id);
    // Both branches are const std::string lvalues, so the conditional yields a reference to one of
    // them and not a temporary copy.
    return it == table.end() ? empty : it->second;
}

// Returns a copy, so the result does not depend on how long the store keeps its own string. For
// example, 918 gives the store's unit name if it has one, else " cm"; a number known to neither
// gives an empty string.
std::string ModelText(int id)
{
    // Without this test the store's unrelated text under 2496 would be returned in place of the
    // paper name.
    if (id != txt::kPaperJisB4) {
        const char* text = UiText(id);
        // A null pointer and an empty string both count as having no text, so an empty entry in
        // the store cannot blank out an English one.
        if (text && *text)
            return text;
    }
    return ModelFallbackText(id);
}

} // namespace vel
