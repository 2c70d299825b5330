#include "formats/export/doc/DocWriter.h"

#include "document/doc/Doc.h"
#include "editing/marks/MarkList.h"
#include "formats/export/doc/DocCompoundFile.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"

namespace vel {

namespace docwrite {

namespace {

constexpr uint32_t kFibSize = 1536;
constexpr uint16_t kWord97Ident = 0xA5EC;
constexpr uint16_t kFibVersion = 0x00C1;
// The oldest version that can read the file. Word writes 0x00BF; older readers and ours take 101,
// the value this writer has always put here.
constexpr uint16_t kFibBackVersion = 101;
constexpr uint16_t kEnglishUs = 1033;
constexpr uint16_t kFlagWhichTable = 1u << 9; // the table stream is "1Table"
constexpr uint16_t kFlagExtChar = 1u << 12; // the text may hold characters beyond 8 bits
constexpr uint16_t kFlagHasPictures = 1u << 3;
constexpr uint16_t kShorts = 14;
constexpr uint16_t kLongs = 22;
constexpr uint16_t kFcLcbPairs = 164; // the pairs of the FIB of format version 0x010C
constexpr size_t kFcLcbStart = 154;
// Where a 108-pair table would end, the writer's earlier versions put a version block of their own;
// readers that take 164 pairs see an empty pair there.
constexpr size_t kOldVersionBlock = 1018;
constexpr uint32_t kOldVersionWord = 0x00D90002;
constexpr uint16_t kCswNew = 2;
constexpr uint16_t kFibNew = 0x010C;

constexpr size_t kFibCbMac = 64;

} // namespace

TDocWriter::TDocWriter(TDocSaveState& state)
    : out_(state)
    , doc_(state.Doc)
{
}

void TDocWriter::SetFibPair(size_t offset, uint32_t fc, uint32_t lcb)
{
    SetFib32(offset, fc);
    SetFib32(offset + 4, lcb);
}

void TDocWriter::PutTableBlock(size_t fibOffset, std::span<const uint8_t> bytes)
{
    SetFibPair(fibOffset, uint32_t(table_.Size()), uint32_t(bytes.size()));
    table_.PutBytes(bytes);
}

void TDocWriter::Prepare()
{
    NumberFonts();
    NumberStyles();
}

int TDocWriter::Run()
{
    main_.Clear();
    main_.PutZeros(kFibSize);
    // Fields are written by their ranges: the mark list brings them up to date.
    MarkList(doc_);
    Prepare();
    SetFib16(0, kWord97Ident);
    SetFib16(2, kFibVersion);
    SetFib16(6, kEnglishUs);
    SetFib16(10, kFlagWhichTable | kFlagExtChar);
    SetFib16(12, kFibBackVersion);
    SetFib16(32, kShorts);
    SetFib16(62, kLongs);
    SetFib16(kFcLcbStart - 2, kFcLcbPairs);
    SetFib32(kOldVersionBlock, kOldVersionWord);
    const size_t cswNew = kFcLcbStart + 8 * size_t(kFcLcbPairs);
    SetFib16(cswNew, kCswNew);
    SetFib16(cswNew + 2, kFibNew);

    // Paragraphs and styles name their lists by number once the list tables are written.
    listsWritten_ = !out_.UsedLists.empty();
    WriteStyleSheet();
    WriteBody();
    if (HasPictures())
        SetFib16(10, kFlagWhichTable | kFlagExtChar | kFlagHasPictures);
    WriteListTables();
    WritePieceTable();
    WriteFontTable();
    WriteDop();
    WriteAssociatedStrings();
    BuildPropertySets();
    SetFib32(kFibCbMac, uint32_t(main_.Size()));

    std::vector<TCompoundStream> streams = { { "WordDocument", main_.Span() }, { "1Table", table_.Span() } };
    if (!data_.Empty())
        streams.push_back({ "Data", data_.Span() });
    streams.push_back({ "\005SummaryInformation", summary_.Span() });
    streams.push_back({ "\005DocumentSummaryInformation", docSummary_.Span() });
    std::vector<uint8_t> file;
    if (!BuildCompoundFile(streams, file))
        return 2;
    out_.WriteBytes(file.data(), file.size());
    return 0;
}

} // namespace docwrite

int WriteDocFile(TDocSaveState& state)
{
    docwrite::TDocWriter writer(state);
    return writer.Run();
}

} // namespace vel
