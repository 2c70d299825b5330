// Support of the paste tests: the engine as the program sets it up, a fake clipboard installed as the
// desktop's, documents read from small RTF files through the load method (in a folder of their own,
// never a temporary one), and the paste run as the user runs it, through the executor.
#pragma once

#include "document/doc/Doc.h"
#include "editing/paste/Paste.h"
#include "support/EngineFixture.h"
#include "support/FakeClipboard.h"

#include <filesystem>
#include <memory>
#include <string>

namespace vel::test {

class PasteTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A document with a window read from RTF text through the load method and laid out.
    std::unique_ptr<TDoc> LoadRtf(const std::string& rtf);
    std::unique_ptr<TDoc> LoadFile(const std::filesystem::path& file);
    std::filesystem::path WriteFile(const std::string& name, const std::string& bytes);
    // Runs dcPaste with the request (the clipboard paste by default).
    static void RunPaste(TDoc& doc, TPasteData data = {});
    static void SetCaret(TDoc& doc, int32_t par, int32_t offset);
    static void Select(TDoc& doc, TTextRange range);
    // The main text, paragraphs ended by "/", cell ends as "|" and row ends as "#".
    static std::string MainText(const TDoc& doc);
    // The cell count of each row of the main text's tables, "2,2,3".
    static std::string RowShape(TDoc& doc);

    TFakeClipboard clipboard;
    std::filesystem::path folder;

private:
    IClipboard* savedClipboard_ = nullptr;
    int files_ = 0;
};

} // namespace vel::test
