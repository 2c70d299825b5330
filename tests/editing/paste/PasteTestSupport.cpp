/*
 * Runs each paste test against a fake clipboard and a folder of its own. Documents are written to
 * that folder as RTF and read back through the load fixture, and pastes go through the command
 * executor. The results are flattened into short strings, so one comparison covers both the text
 * and the table structure.
 */
#include "editing/paste/PasteTestSupport.h"

#include "document/interfaces/UiPresenters.h"
#include "document/layout/pages/Paginate.h"
#include "document/paint/caret/Caret.h"
#include "document/tables/TableRow.h"
#include "editing/executor/CommandTable.h"
#include "editing/paste/Paste.h"
#include "formats/import/ImportTestSupport.h"
#include "formats/import/load/DocLoad.h"
#include "services/EngineServices.h"
#include "support/TestFolders.h"

#include <fstream>

namespace vel::test {

void PasteTest::SetUp()
{
    EngineTest::SetUp();
    savedClipboard_ = UiPresenters().Clipboard;
    UiPresenters().Clipboard = &clipboard;
    folder = NewDocumentFolder("paste");
}

void PasteTest::TearDown()
{
    UiPresenters().Clipboard = savedClipboard_;
    // With an error code, a folder that can't be deleted doesn't throw out of the teardown.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    EngineTest::TearDown();
}

std::filesystem::path PasteTest::WriteFile(const std::string& name, const std::string& bytes)
{
    const std::filesystem::path file = folder / name;
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
}

std::unique_ptr<TDoc> PasteTest::LoadFile(const std::filesystem::path& file)
{
    auto doc = test::LoadFixture(file);
    return doc;
}

std::unique_ptr<TDoc> PasteTest::LoadRtf(const std::string& rtf)
{
    // The counter gives each document its own file, in1.rtf then in2.rtf, so a second load doesn't
    // overwrite the first.
    return LoadFile(WriteFile("in" + std::to_string(++files_) + ".rtf", rtf));
}

void PasteTest::RunPaste(TDoc& doc, TPasteData data)
{
    // The command gets a pointer to this by-value copy, which lives only until the call returns.
    ExecuteCommand<dcPaste>(doc, { .Data = &data });
}

void PasteTest::SetCaret(TDoc& doc, int32_t par, int32_t offset)
{
    vel::SetCaret(doc, par, offset, mcDropSelection, 0);
}

void PasteTest::Select(TDoc& doc, TTextRange range)
{
    doc.Selection->SetRange(range);
    doc.Caret = range.End;
}

std::string PasteTest::MainText(const TDoc& doc)
{
    // Marks become visible: a row of cells a1 and a2 reads "a1|a2|#".
    std::string text;
    for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p) {
        const TPar& par = *doc.ParAt(p);
        for (int32_t k = 0; k < par.CharCount; ++k) {
            const char16_t c = par.GetChar(k);
            if (c == 2)
                text += '/';
            else if (c == 4)
                text += '|';
            else if (c == 5)
                text += '#';
            else if (c == 9)
                text += '\t';
            else if (c == 10)
                text += '@';
            else if (c >= 32 && c < 128)
                text += char(c);
            else
                text += '?';
        }
    }
    return text;
}

std::string PasteTest::RowShape(TDoc& doc)
{
    std::string shape;
    for (int32_t p = 0; p < doc.StoryCounts[stMain]; ++p)
        if (doc.IsRowEndPar(p)) {
            if (!shape.empty())
                shape += ',';
            shape += std::to_string(UsableCellCount(doc.GetRowOfPar(p)->Format));
        }
    return shape;
}

} // namespace vel::test
