// The import of real documents written by other programs: every RTF and text file of the shared
// corpus loads, and the text read from the RTF files matches what other programs read from them.
#include "ImportTestSupport.h"

#include "platform/TextConv.h"
#include "services/numbers/NumberText.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

namespace vel {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    std::error_code ec;
    const fs::path root = test::CorpusDir();
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string ext = it->path().extension().string();
        if (it->is_regular_file() && (ext == ".rtf" || ext == ".txt" || ext == ".native" || ext == ".md"))
            files.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blanks collapsed and trimmed, so line wrapping and spacing do not decide a match.
std::string Normalize(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
            c = ' ';
            ++i;
        }
        if (c <= ' ') {
            if (!out.empty() && out.back() != ' ')
                out += ' ';
        } else {
            out += char(c);
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Bullets are compared as bullets: which glyph a symbol-font bullet becomes differs between programs.
const std::string kAnyBullet = "\xE2\x80\xA2";

// The label a reader sees before a listed paragraph's text; empty when it shows none.
std::string LabelText(const TPar& par)
{
    const TPar* label = par.HasListLabel() ? par.LabelPar() : nullptr;
    if (!label || label->CharCount <= 0)
        return {};
    const TAutoList* list = ListOfHandle(par.Format.List());
    if (list && list->IsBulletLevel(par.Format.Get(ppListLevel)))
        return kAnyBullet;
    return Normalize(test::PlainParText(*label));
}

// How the document's paragraph texts are compared: without their list labels, each listed paragraph
// with its label before its text (as programs that write lists as plain text do), or a listed
// paragraph in both forms.
enum class Labels { Without, With, WithAndWithout };

std::set<std::string> DocParagraphs(const TDoc& doc, Labels labels = Labels::Without)
{
    std::set<std::string> texts;
    for (const auto& par : doc.Pars) {
        const std::string text = test::PlainParText(*par);
        const std::string label = labels == Labels::Without ? std::string() : LabelText(*par);
        if (label.empty() || labels == Labels::WithAndWithout)
            texts.insert(Normalize(text));
        if (!label.empty())
            texts.insert(Normalize(label + " " + text));
    }
    return texts;
}

// A line of another program's text export with its leading bullet glyph made the common bullet.
std::string CommonBullet(const std::string& line)
{
    for (const char* glyph : { "\xE2\x80\xA2 ", "\xE2\x97\xA6 ", "\xE2\x96\xAA " })
        if (line.rfind(glyph, 0) == 0)
            return kAnyBullet + line.substr(3);
    return line;
}

// A list of the other converter's reading: its label style and where its items are.
struct NativeList {
    bool ordered = false;
    int32_t start = 1;
    std::string style; // Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman ...
    std::string delim; // Period, OneParen, TwoParens ...
    int itemsDepth = -1; // the bracket depth of its item list
    int32_t items = 0;
    bool labelPending = false; // the current item's first block is still to come
};

std::string NativeLabel(const NativeList& list)
{
    if (!list.ordered)
        return kAnyBullet;
    const int32_t n = list.start + list.items - 1;
    std::string number = std::to_string(n);
    if (list.style == "LowerAlpha" || list.style == "UpperAlpha")
        number = NumberToLetters(n);
    else if (list.style == "LowerRoman" || list.style == "UpperRoman")
        number = NumberToRoman(n);
    if (list.style == "LowerAlpha" || list.style == "LowerRoman")
        for (char& c : number)
            c = char(std::tolower(static_cast<unsigned char>(c)));
    if (list.delim == "OneParen")
        return number + ")";
    if (list.delim == "TwoParens")
        return "(" + number + ")";
    return number + ".";
}

// The paragraph texts of the other converter's reading (its tree notation): the words (Str "...")
// and blanks of every Para, Plain and Header block, notes and table cells as blocks of their own. The
// first block of a list item starts with the item's label, as a reader sees it.
std::vector<std::string> NativeParagraphs(const std::string& native)
{
    struct Block {
        int listDepth;
        std::string text;
    };
    std::vector<std::string> done;
    std::vector<Block> open;
    std::vector<NativeList> lists;
    bool listComing = false;
    int depth = 0;
    int parens = 0;
    bool pending = false;
    int pendingParens = 0;
    int pendingDepth = 0;
    bool takeString = false;
    size_t i = 0;
    auto readString = [&](std::string& out) {
        ++i; // opening quote
        while (i < native.size() && native[i] != '"') {
            if (native[i] == '\\' && i + 1 < native.size()) {
                ++i;
                if (std::isdigit(static_cast<unsigned char>(native[i]))) {
                    char32_t code = 0;
                    while (i < native.size() && std::isdigit(static_cast<unsigned char>(native[i])))
                        code = code * 10 + char32_t(native[i++] - '0');
                    std::u16string unit;
                    if (code >= 0x10000) {
                        code -= 0x10000;
                        unit = { char16_t(0xD800 + (code >> 10)), char16_t(0xDC00 + (code & 0x3FF)) };
                    } else {
                        unit = { char16_t(code) };
                    }
                    out += Utf16ToUtf8(unit);
                    continue;
                }
                const char e = native[i++];
                if (e == 'n' || e == 't')
                    out += ' ';
                else if (e != '&')
                    out += e;
                continue;
            }
            out += native[i++];
        }
        ++i;
    };
    while (i < native.size()) {
        const char c = native[i];
        if (c == '"') {
            std::string s;
            readString(s);
            if (takeString && !open.empty())
                open.back().text += s;
            takeString = false;
            continue;
        }
        if (c == '[') {
            ++depth;
            if (listComing) {
                lists.back().itemsDepth = depth;
                listComing = false;
            } else if (!lists.empty() && depth == lists.back().itemsDepth + 1) {
                ++lists.back().items;
                lists.back().labelPending = true;
            }
            if (pending && parens == pendingParens) {
                std::string label;
                if (!lists.empty() && lists.back().labelPending
                    && pendingDepth == lists.back().itemsDepth + 1) {
                    label = NativeLabel(lists.back()) + " ";
                    lists.back().labelPending = false;
                }
                open.push_back({ depth, label });
                pending = false;
            }
        } else if (c == ']') {
            if (!open.empty() && open.back().listDepth == depth) {
                done.push_back(Normalize(open.back().text));
                open.pop_back();
            }
            if (!lists.empty() && lists.back().itemsDepth == depth)
                lists.pop_back();
            --depth;
        } else if (c == '(') {
            ++parens;
        } else if (c == ')') {
            --parens;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            size_t j = i;
            while (j < native.size() && std::isalnum(static_cast<unsigned char>(native[j])))
                ++j;
            const std::string word = native.substr(i, j - i);
            i = j;
            if (word == "Para" || word == "Plain" || word == "Header") {
                pending = true;
                pendingParens = parens;
                pendingDepth = depth;
            } else if (word == "OrderedList" || word == "BulletList") {
                // An item that starts with a nested list shows no label of its own.
                if (!lists.empty() && depth == lists.back().itemsDepth + 1)
                    lists.back().labelPending = false;
                NativeList list;
                list.ordered = word == "OrderedList";
                if (list.ordered) {
                    // ( start , Style , Delim )
                    const size_t open = native.find('(', i), close = native.find(')', i);
                    if (open != std::string::npos && close != std::string::npos && open < close) {
                        std::istringstream parts(native.substr(open + 1, close - open - 1));
                        std::string start, comma;
                        parts >> start >> comma >> list.style >> comma >> list.delim;
                        list.start = std::atoi(start.c_str());
                        i = close + 1;
                    }
                }
                lists.push_back(list);
                listComing = true;
            } else if (word == "Str") {
                takeString = true;
            } else if ((word == "Space" || word == "SoftBreak" || word == "LineBreak") && !open.empty()) {
                open.back().text += ' ';
            }
            continue;
        }
        ++i;
    }
    done.erase(std::remove(done.begin(), done.end(), std::string()), done.end());
    return done;
}

class CorpusLoad : public test::ImportTest, public ::testing::WithParamInterface<std::string> { };

TEST_P(CorpusLoad, LoadsWithoutCrashing)
{
    const fs::path file = test::CorpusDir() / GetParam();
    messages.defaultAnswer = { mrNo, false };
    auto loaded = test::LoadFile(test::PrivateCopy(file));
    EXPECT_TRUE(loaded.ok) << (messages.shown.empty() ? "" : messages.shown[0].text);
    EXPECT_GE(loaded.doc->ParCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusLoad, ::testing::ValuesIn(CorpusFiles()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    }
    return name;
});

// Counts the reference paragraphs found among the document's paragraphs.
struct Match {
    size_t found = 0;
    size_t total = 0;
    std::vector<std::string> missing;
};

Match Compare(const std::set<std::string>& ours, const std::vector<std::string>& reference)
{
    Match m;
    for (const std::string& text : reference) {
        ++m.total;
        if (ours.count(text))
            ++m.found;
        else
            m.missing.push_back(text);
    }
    return m;
}

class CorpusText : public test::ImportTest { };

// Documents whose every paragraph the reader must find. Left out: nested tables (their reader comes
// later), a picture's description (read with the pictures), and hidden text, which this program shows
// like any other text.
const std::set<std::string> kFullyReadable
    = { "accent", "bookmark", "footnote", "heading", "link", "list_simple", "list_legacy", "list_complex",
          "list_multiparagraph", "table_simple", "table_error_codes", "unicode" };

TEST_F(CorpusText, RtfTextMatchesTheOtherConvertersReading)
{
    const fs::path folder = test::CorpusDir() / "pandoc" / "rtf";
    size_t files = 0, matchingFiles = 0, found = 0, total = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".rtf")
            continue;
        const fs::path native = fs::path(entry.path()).replace_extension(".native");
        if (!fs::exists(native))
            continue;
        auto loaded = test::LoadFile(test::PrivateCopy(entry.path()));
        ASSERT_TRUE(loaded.ok) << entry.path();
        // Every label its reading shows must be ours. A paragraph that its reading takes as the
        // continuation of an item (a list paragraph written without its list text) shows its label
        // here, as in the program whose format RTF is, so its plain text counts too.
        const Match m
            = Compare(DocParagraphs(*loaded.doc, Labels::WithAndWithout), NativeParagraphs(ReadAll(native)));
        ++files;
        matchingFiles += m.found == m.total;
        found += m.found;
        total += m.total;
        const std::string stem = entry.path().stem().string();
        std::cout << "[ corpus ] " << stem << ": " << m.found << " of " << m.total << " paragraphs\n";
        if (kFullyReadable.count(stem)) {
            EXPECT_EQ(m.found, m.total)
                << stem << ": first missing \"" << (m.missing.empty() ? "" : m.missing[0]) << "\"";
        }
    }
    std::cout << "[ corpus ] pandoc rtf: " << matchingFiles << " of " << files << " files match whole, "
              << found << " of " << total << " paragraphs\n";
    EXPECT_GT(files, 10u);
    EXPECT_GE(matchingFiles, 12u);
    EXPECT_GE(found, 115u);
}

// The blocks of a kind in the other converter's reading: its name standing alone ("Table", "Row"),
// outside the strings of the text.
size_t NativeBlocks(const std::string& native, const std::string& kind)
{
    size_t count = 0;
    bool inString = false;
    for (size_t i = 0; i < native.size(); ++i) {
        const char c = native[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (native.compare(i, kind.size(), kind) != 0)
            continue;
        const bool before = i == 0 || !std::isalnum(static_cast<unsigned char>(native[i - 1]));
        const size_t end = i + kind.size();
        const bool after = end >= native.size() || !std::isalnum(static_cast<unsigned char>(native[end]));
        count += before && after;
    }
    return count;
}

// The tables of the main text: runs of in-table paragraphs.
size_t DocTables(const TDoc& doc)
{
    size_t tables = 0;
    bool before = false;
    for (int32_t i = 0; i < doc.StoryCounts[stMain]; ++i) {
        const bool now = doc.Pars[size_t(i)]->Format.Get(ppInTable) == 1;
        tables += now && !before;
        before = now;
    }
    return tables;
}

TEST_F(CorpusText, OdtTextAndTablesMatchTheOtherConvertersReading)
{
    const fs::path folder = test::CorpusDir() / "pandoc" / "odt";
    size_t files = 0, matchingFiles = 0, found = 0, total = 0, tables = 0, rows = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".odt")
            continue;
        auto loaded = test::LoadFile(test::PrivateCopy(entry.path()));
        ASSERT_TRUE(loaded.ok) << entry.path();
        const fs::path native = fs::path(entry.path()).replace_extension(".native");
        const std::string stem = entry.path().stem().string();
        tables += DocTables(*loaded.doc);
        rows += loaded.doc->Rows.size();
        if (!fs::exists(native))
            continue;
        const std::string reading = ReadAll(native);
        const Match m
            = Compare(DocParagraphs(*loaded.doc, Labels::WithAndWithout), NativeParagraphs(reading));
        ++files;
        matchingFiles += m.found == m.total;
        found += m.found;
        total += m.total;
        std::cout << "[ corpus ] " << stem << ": " << m.found << " of " << m.total << " paragraphs\n";
        // Every table of its reading is a table here, with as many rows.
        EXPECT_EQ(DocTables(*loaded.doc), NativeBlocks(reading, "Table")) << stem;
        EXPECT_EQ(loaded.doc->Rows.size(), NativeBlocks(reading, "Row")) << stem;
    }
    std::cout << "[ corpus ] pandoc odt: " << matchingFiles << " of " << files << " files match whole, "
              << found << " of " << total << " paragraphs, " << tables << " tables of " << rows << " rows\n";
    EXPECT_GE(files, 29u);
    EXPECT_GE(matchingFiles, 20u);
    EXPECT_GE(found, 116u);
    // Before tables were read as tables, the reader made none of them.
    EXPECT_GE(tables, 8u);
}

TEST_F(CorpusText, LibreOfficeRtfTextMatchesItsTextExport)
{
    const fs::path folder = test::CorpusDir() / "libreoffice";
    size_t files = 0, matchingFiles = 0, found = 0, total = 0;
    for (const auto& entry : fs::directory_iterator(folder / "rtf")) {
        const fs::path txt = folder / "txt" / fs::path(entry.path().filename()).replace_extension(".txt");
        if (entry.path().extension() != ".rtf" || !fs::exists(txt))
            continue;
        auto loaded = test::LoadFile(test::PrivateCopy(entry.path()));
        ASSERT_TRUE(loaded.ok) << entry.path();
        std::string text = ReadAll(txt);
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            line = CommonBullet(Normalize(line));
            if (!line.empty())
                lines.push_back(line);
        }
        // Its text export writes every list label before the item's text.
        const Match m = Compare(DocParagraphs(*loaded.doc, Labels::With), lines);
        ++files;
        matchingFiles += m.found == m.total;
        found += m.found;
        total += m.total;
    }
    std::cout << "[ corpus ] libreoffice rtf: " << matchingFiles << " of " << files << " files match whole, "
              << found << " of " << total << " lines\n";
    EXPECT_GT(files, 50u);
    EXPECT_GE(found * 10, total * 8);
    EXPECT_GE(matchingFiles, 72u);
    EXPECT_GE(found, 574u);
}

} // namespace
} // namespace vel
