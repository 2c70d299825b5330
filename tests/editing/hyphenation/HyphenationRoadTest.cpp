// Hyphenation of documents read through the load method: automatic hyphenation switched on by the
// options command breaks words only at the language's points and drops back out on undo; manual
// hyphenation offers each word that reaches past a line's end, types an optional hyphen where the
// user points, and the RTF saved afterwards holds it as "\-".
#include "document/doc/Doc.h"
#include "document/layout/lines/Line.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/hyphenation/HyphenateManually.h"
#include "editing/hyphenation/HyphenationStep.h"
#include "editing/paste/PasteTestSupport.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "platform/TextConv.h"
#include "proofing/hyphenation/HyphManager.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <fstream>
#include <sstream>

namespace vel::test {
namespace {

// Long English words in a narrow justified column, and a paragraph that must not be hyphenated.
const std::string kRtf = R"({\rtf1\ansi\deff0\deflang1033{\fonttbl{\f0\froman Liberation Serif;}}
\paperw12240\margl4000\margr4000
\pard\plain\qj\f0\fs24\lang1033 Internationalization responsibilities notwithstanding, extraordinary
characterization of communication infrastructure demonstrates considerable administrative
accountability throughout representative organizations everywhere.\par
\pard\plain\qj\hyphpar0\f0\fs24\lang1033 Internationalization responsibilities notwithstanding, extraordinary
characterization of communication infrastructure demonstrates considerable administrative.\par
})";

struct THyphenatedEnd {
    int32_t par;
    std::u16string word; // the whole word the line ends inside
    int32_t before; // its characters on the line
};

// Every line that ends at an automatic hyphenation point, with the word it breaks.
std::vector<THyphenatedEnd> HyphenatedEnds(TDoc& doc)
{
    std::vector<THyphenatedEnd> out;
    for (int32_t p = 0; p < int32_t(doc.Pars.size()); ++p) {
        TPar& par = *doc.Pars[size_t(p)];
        TParText chars(par);
        for (const TLine* line : par.Lines) {
            if (!(line->Flags & lfHyphenated))
                continue;
            const int32_t end = line->FirstChar + line->CharCount;
            int32_t start = end;
            while (start > 0 && u_isalpha(chars[size_t(start - 1)]))
                --start;
            int32_t after = end;
            while (after < par.CharCount && u_isalpha(chars[size_t(after)]))
                ++after;
            out.push_back({ p, std::u16string(chars.Data() + start, size_t(after - start)), end - start });
        }
    }
    return out;
}

class HyphenationRoadTest : public PasteTest {
protected:
    std::string SaveRtf(TDoc& doc)
    {
        const std::filesystem::path file = folder / "saved.rtf";
        TDocSavingOptions options;
        options.Format = 0;
        options.FileName = file;
        options.Range = MainTextRange(doc);
        EXPECT_EQ(SaveDocument(doc, options), srOk);
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(HyphenationRoadTest, AutomaticHyphenationBreaksAtTheLanguagesPoints)
{
    std::unique_ptr<TDoc> doc = LoadRtf(kRtf);
    ASSERT_EQ(doc->AutoHyphenation, 0);
    EXPECT_TRUE(HyphenatedEnds(*doc).empty());
    THyphenationOptions options = HyphenationOptionsOf(*doc);
    options.Automatic = 1;
    ExecuteCommand<dcChangeHyphOptions>(*doc, { .Options = &options });
    PaginateToEnd(*doc);
    const std::vector<THyphenatedEnd> ends = HyphenatedEnds(*doc);
    ASSERT_FALSE(ends.empty());
    for (const THyphenatedEnd& end : ends) {
        // Only the paragraph without "do not hyphenate", and only at a point of the patterns.
        EXPECT_EQ(end.par, 0) << Utf16ToUtf8(end.word);
        const std::vector<int32_t> points = HyphManager().Hyphenate(end.word, 1033);
        EXPECT_NE(std::find(points.begin(), points.end(), end.before), points.end())
            << Utf16ToUtf8(end.word) << " at " << end.before;
    }
    EXPECT_NE(SaveRtf(*doc).find("\\hyphauto1"), std::string::npos);
    Undo(*doc);
    PaginateToEnd(*doc);
    EXPECT_EQ(doc->AutoHyphenation, 0);
    EXPECT_TRUE(HyphenatedEnds(*doc).empty());
}

// German compounds break where their words join before they break inside a word: "Druckeranschluss"
// is "Drucker" + "an" + "schluss", so it takes "Dru-cker-an-schluss", never "Dru-cke-ranschluss" as
// patterns of single words would have it. A German column laid out with automatic hyphenation breaks
// its lines only at such points.
TEST_F(HyphenationRoadTest, GermanCompoundsBreakWhereTheirWordsJoin)
{
    EXPECT_EQ(HyphManager().Hyphenate(u"Druckeranschluss", 1031), (std::vector<int32_t> { 3, 7, 9 }));
    EXPECT_EQ(HyphManager().Hyphenate(u"Druckerausgabe", 1031), (std::vector<int32_t> { 3, 7, 10, 12 }));
    EXPECT_EQ(
        HyphManager().Hyphenate(u"Donaudampfschifffahrt", 1031), (std::vector<int32_t> { 2, 5, 10, 16 }));
    std::unique_ptr<TDoc> doc
        = LoadRtf(R"({\rtf1\ansi\deff0\deflang1031{\fonttbl{\f0\froman Liberation Serif;}}
\paperw12240\margl4300\margr4300
\pard\plain\qj\f0\fs24\lang1031 Der Druckeranschluss der Donaudampfschifffahrtsgesellschaft verlangt
Druckerausgabe, Binnenschifffahrtskapit\'e4ne und Arbeitszeitverk\'fcrzungen, Dampfaustritts\'f6ffnungen
und Druckeranschlussstellen an jeder Landungsbr\'fccke der Gesellschaft.\par
})");
    THyphenationOptions options = HyphenationOptionsOf(*doc);
    options.Automatic = 1;
    ExecuteCommand<dcChangeHyphOptions>(*doc, { .Options = &options });
    PaginateToEnd(*doc);
    const std::vector<THyphenatedEnd> ends = HyphenatedEnds(*doc);
    ASSERT_GE(ends.size(), 2u);
    for (const THyphenatedEnd& end : ends) {
        const std::vector<int32_t> points = HyphManager().Hyphenate(end.word, 1031);
        EXPECT_NE(std::find(points.begin(), points.end(), end.before), points.end())
            << Utf16ToUtf8(end.word) << " at " << end.before;
    }
}

TEST_F(HyphenationRoadTest, ManualHyphenationTypesOptionalHyphenWhereTheUserPoints)
{
    std::unique_ptr<TDoc> doc = LoadRtf(kRtf);
    SetCaret(*doc, 0, 0);
    std::vector<TManualHyphQuestion> asked;
    const TManualHyphResult result
        = HyphenateManually(*doc, HyphenationOptionsOf(*doc), [&](const TManualHyphQuestion& q) {
              asked.push_back(q);
              // The first word at the last suggestion that fits; the second not; then cancel.
              if (asked.size() == 1) {
                  int32_t point = -1;
                  for (int32_t p : q.Points)
                      if (p > q.LeftZone && p <= int32_t(q.Word.size()) - q.RightZone)
                          point = p;
                  return TManualHyphAnswer { false, point };
              }
              if (asked.size() == 2)
                  return TManualHyphAnswer { false, -1 };
              return TManualHyphAnswer { true, -1 };
          });
    EXPECT_TRUE(result.Cancelled);
    ASSERT_EQ(asked.size(), 3u);
    const TManualHyphQuestion& first = asked.front();
    EXPECT_EQ(first.Language, 1033);
    EXPECT_GT(first.Word.size(), 3u);
    // The suggestions are the language's points for the word.
    EXPECT_EQ(first.Points, HyphManager().Hyphenate(first.Word, 1033));
    int32_t chosen = -1;
    for (int32_t p : first.Points)
        if (p > first.LeftZone && p <= int32_t(first.Word.size()) - first.RightZone)
            chosen = p;
    ASSERT_GT(chosen, 0) << Utf16ToUtf8(first.Word);
    // The optional hyphen sits inside the first word, and the line now ends at it.
    TPar& par = *doc->Pars[0];
    std::u16string text;
    {
        TParText chars(par);
        text.assign(chars.Data(), size_t(par.CharCount));
    }
    const size_t at = text.find(first.Word.substr(0, size_t(chosen)) + char16_t(scOptionalHyphen)
        + first.Word.substr(size_t(chosen)));
    std::string shown;
    for (char16_t c : text)
        shown += c < 32 ? "<" + std::to_string(int(c)) + ">" : Utf16ToUtf8(std::u16string(1, c));
    ASSERT_NE(at, std::u16string::npos) << Utf16ToUtf8(first.Word) << " " << chosen << " in " << shown;
    PaginateToEnd(*doc);
    bool lineEndsThere = false;
    for (const TLine* line : par.Lines)
        lineEndsThere |= line->FirstChar + line->CharCount == int32_t(at) + chosen + 1;
    EXPECT_TRUE(lineEndsThere);
    const std::string rtf = SaveRtf(*doc);
    EXPECT_NE(rtf.find(Utf16ToUtf8(first.Word.substr(0, size_t(chosen))) + "\\-"), std::string::npos);
}

TEST_F(HyphenationRoadTest, ManualHyphenationCountsSkippedParagraphs)
{
    std::unique_ptr<TDoc> doc = LoadRtf(kRtf);
    SetCaret(*doc, 0, 0);
    int asked = 0;
    const TManualHyphResult result
        = HyphenateManually(*doc, HyphenationOptionsOf(*doc), [&](const TManualHyphQuestion&) {
              ++asked;
              return TManualHyphAnswer { false, -1 };
          });
    EXPECT_FALSE(result.Cancelled);
    EXPECT_EQ(result.Skipped, 1);
    EXPECT_EQ(result.Words, asked);
    EXPECT_GT(asked, 0);
}

} // namespace
} // namespace vel::test
