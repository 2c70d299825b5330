/*
 * Loads RTF given as a string or a file, runs the session's find over it and turns the results
 * into plain UTF-8 strings that tests can compare. Text passed in is written to a numbered file
 * under the temp directory and then read back through the normal load path. Saving for a round
 * trip draws on the same counter, so no file name repeats within a test.
 */
#include "FindTestSupport.h"

#include "document/layout/pages/Paginate.h"
#include "document/model/Par.h"
#include "editing/selection/DocRanges.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "platform/TextConv.h"

#include <fstream>

namespace vel::test {

void FindFileTest::SetUp()
{
    EngineTest::SetUp();
    session.SetUi(&ui);
}

std::unique_ptr<TDoc> FindFileTest::LoadPath(const std::filesystem::path& file)
{
    auto doc = test::LoadFixture(file);
    return doc;
}

std::unique_ptr<TDoc> FindFileTest::LoadRtf(const std::string& rtf)
{
    const std::filesystem::path file = temp / ("in" + std::to_string(++files_) + ".rtf");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(file, std::ios::binary) << rtf;
    return LoadPath(file);
}

std::unique_ptr<TDoc> FindFileTest::LoadRtfBody(const std::string& body)
{
    return LoadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n" + body + "}");
}

std::unique_ptr<TDoc> FindFileTest::SaveAndReload(TDoc& doc)
{
    const std::filesystem::path file = temp / ("out" + std::to_string(++files_) + ".rtf");
    TDocSavingOptions options;
    options.Format = 0;
    options.FileName = file;
    options.Range = MainTextRange(doc);
    // A failed save is recorded but does not stop the helper; the load is still tried.
    EXPECT_EQ(SaveDocument(doc, options), srOk);
    return LoadPath(file);
}

std::string FindFileTest::RangeText(TDoc& doc, const TTextRange& range)
{
    std::u16string out;
    for (TTextPos p = range.Start; ComparePositions(p, range.End) < 0;) {
        const TPar* par = doc.ParAt(p.Par);
        if (!par)
            break;
        // Past a paragraph's last character the walk goes on at offset 0 of the next, adding no
        // separator.
        if (p.Offset >= par->CharCount) {
            p = TTextPos { p.Par + 1, 0, 0, 0 };
            continue;
        }
        const char16_t c = par->GetChar(p.Offset);
        // Special characters as the text they stand for.
        out += c == 2 ? u'|' : c == 11 ? u'\u00A0' : c == 15 ? u'\u00AD' : c == 12 ? u'\u2011' : c;
        ++p.Offset;
    }
    return Utf16ToUtf8(out);
}

std::string FindFileTest::MainText(TDoc& doc)
{
    std::string text;
    for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p) {
        const TPar* par = doc.ParAt(p);
        // CharCount - 1 leaves out the paragraph's last character; the slash marks its end, so "a"
        // and "b" give "a/b/".
        text += RangeText(doc, TTextRange { { p, 0, 0, 0 }, { p, par->CharCount - 1, 0, 0 } }) + "/";
    }
    return text;
}

std::vector<std::string> FindFileTest::FindAllTexts(TDoc& doc, const std::u16string& pattern, uint8_t options)
{
    session.FindText = pattern;
    session.Options = options;
    std::vector<std::string> texts;
    // A pattern that does not compile gives one marker entry, distinct from the empty list of no
    // matches.
    if (!session.CompileFindPattern(false))
        return { "<invalid>" };
    const bool backward = (options & foBackward) != 0;
    TTextRange editable;
    GetEditableTextRange(doc, editable);
    TTextPos from = backward ? editable.End : editable.Start;
    TTextRange found;
    // The cap ends the loop if a match, such as an empty one, leaves the position where it was.
    while (texts.size() < 1000 && session.FindFrom(doc, from, found)) {
        texts.push_back(RangeText(doc, found));
        from = backward ? found.Start : found.End;
    }
    return texts;
}

} // namespace vel::test
