#include "formats/import/load/FormatDetection.h"

#include "containers/ooxml/OoxmlNames.h"
#include "containers/zip/ZipReader.h"
#include "document/interfaces/ImportServices.h"
#include "formats/import/doc/DocStorage.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/html/HtmlReader.h"
#include "formats/import/load/DocLoadState.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace vel {

namespace {

constexpr uint8_t kCompoundSignature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };
constexpr std::string_view kProtectedTag = "987D Pzqvw";
constexpr std::string_view kOdtMimeType = "application/vnd.oasis.opendocument.text";

int64_t SourceSize(const TDocLoadState& state)
{
    return state.In.SourceSize();
}

bool StartsWith(const TDocLoadState& state, const void* bytes, size_t n)
{
    return state.In.Available() >= n && std::memcmp(state.In.pos, bytes, n) == 0;
}

uint16_t WordAt(const TDocLoadState& state, size_t offset)
{
    if (state.In.Available() < offset + 2)
        return 0;
    return uint16_t(state.In.pos[offset] | state.In.pos[offset + 1] << 8);
}

bool IsRtf(const TDocLoadState& state)
{
    return SourceSize(state) >= 6 && StartsWith(state, "{\\rtf", 5);
}

bool IsProtected(const TDocLoadState& state)
{
    return SourceSize(state) >= 59 && StartsWith(state, kProtectedTag.data(), kProtectedTag.size());
}

// Word for Windows 1.x and 2.0 wrote their documents as plain files that start with the header's
// identifier (0xA59B, 0xA5DB) and a format version below that of the compound-file documents.
bool IsOldWord(const TDocLoadState& state)
{
    const uint16_t ident = WordAt(state, 0);
    return SourceSize(state) >= 128 && (ident == 0xA59B || ident == 0xA5DB) && WordAt(state, 2) < 101;
}

// Documents of other word processors that are not text, however they are named: WordPerfect 5.0 and
// later ("\xFFWPC" and a header that names the product, the kind of file and its version), a
// WordPerfect 4.2 document that starts with its font code (0xCB, the old and new pitch and font,
// 0xCB) or that its writer locked
// with a password (0xFE 0xFF 'a' 'a'), a DisplayWrite 4 or 5 document (its fixed opening bytes), and
// a Word 2003 XML document (a processing instruction or a root element in that program's namespace).
std::string ForeignWordProcessor(const TDocLoadState& state)
{
    static constexpr uint8_t kWordPerfect[4] = { 0xFF, 'W', 'P', 'C' };
    if (StartsWith(state, kWordPerfect, 4) && state.In.Available() >= 12) {
        const uint8_t* head = state.In.pos;
        if (head[8] != 1) // the product: 1 for WordPerfect itself
            return {};
        if (head[10] == 0)
            return head[11] == 0 ? "WordPerfect 5.0" : "WordPerfect 5.1";
        return head[10] >= 2 ? "WordPerfect 6 or later" : "WordPerfect";
    }
    static constexpr uint8_t kLockedWordPerfect4[4] = { 0xFE, 0xFF, 'a', 'a' };
    if (StartsWith(state, kLockedWordPerfect4, 4)
        || (state.In.Available() >= 6 && state.In.pos[0] == 0xCB && state.In.pos[5] == 0xCB
            && std::all_of(state.In.pos + 1, state.In.pos + 5, [](uint8_t b) { return b < 0x40; })))
        return "WordPerfect 4.2";
    static constexpr uint8_t kDisplayWrite[8] = { 0x80, 0x00, 0x00, 0x09, 0x20, 0x00, 0x4F, 0x7B };
    if (StartsWith(state, kDisplayWrite, sizeof kDisplayWrite))
        return "DisplayWrite";
    const std::string_view head(
        reinterpret_cast<const char*>(state.In.pos), std::min<size_t>(state.In.Available(), 4096));
    const size_t start = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start != std::string_view::npos && head[start] == '<'
        && (head.find("progid=\"Word.Document\"") != std::string_view::npos
            || (head.find("wordDocument") != std::string_view::npos
                && head.find("schemas.microsoft.com/office/word/2003/wordml") != std::string_view::npos)))
        return "Word 2003 XML";
    return {};
}

bool IsWri(const TDocLoadState& state)
{
    const int64_t size = SourceSize(state);
    if (size <= 0 || size % 128 != 0)
        return false;
    const uint16_t magic = WordAt(state, 0);
    // DOS-era files of the same layout leave the page count at offset 96 empty; the reader takes it
    // from the size.
    return (magic == 0xBE31 || magic == 0xBE32) && WordAt(state, 4) == 0xAB00;
}

// Reads the start of the "WordDocument" stream (its name in any letter case), and notes a
// password-protected package (an "EncryptedPackage" stream instead of a document) and a compound
// file too damaged to give that stream.
bool ReadWordDocumentHeader(TDocLoadState& state, bool& damaged)
{
    TDocStorage storage;
    const bool opened = state.FromFile ? storage.OpenFile(state.OpenedName)
                                       : storage.OpenMemory(state.In.pos, state.In.Available());
    damaged = storage.Damaged();
    if (!opened)
        return false;
    state.EncryptedPackage = storage.StreamSize("EncryptedPackage") >= 0;
    const bool read
        = storage.ReadStream("WordDocument", state.DocHeader, 1536) && state.DocHeader.size() >= 4;
    damaged = storage.Damaged();
    return read;
}

bool PackageEntryText(TDocLoadState& state, std::string_view name, std::string& text)
{
    if (!state.Package)
        return false;
    const TZipEntry* entry = state.Package->Find(state.Package->KeyOf(name));
    if (!entry || entry->size > (8u << 20))
        return false;
    std::vector<uint8_t> bytes;
    if (!state.Package->ReadEntry(*entry, bytes))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

bool IsCompoundFile(TDocLoadState& state)
{
    if (state.Compound == TCompoundTest::NotTested) {
        state.Compound = TCompoundTest::NotDoc;
        bool damaged = false;
        if (StartsWith(state, kCompoundSignature, sizeof kCompoundSignature)
            && ReadWordDocumentHeader(state, damaged)) {
            const uint16_t ident = uint16_t(state.DocHeader[0] | state.DocHeader[1] << 8);
            const uint16_t version = uint16_t(state.DocHeader[2] | state.DocHeader[3] << 8);
            // Word 97-2003, Word 6.0/95, and the East Asian editions of Word 6.0/95 (their own
            // signatures, the same layout).
            const bool word6 = ident == 0xA5DC || (ident >= 0xA697 && ident <= 0xA699);
            if ((word6 || ident == 0xA5EC) && version > 100)
                state.Compound = TCompoundTest::IsDoc;
        } else if (damaged) {
            state.Compound = TCompoundTest::Damaged;
        }
    }
    return state.Compound == TCompoundTest::IsDoc;
}

std::string ForeignFormatName(const TDocLoadState& state)
{
    return ForeignWordProcessor(state);
}

bool OpenZipPackage(TDocLoadState& state)
{
    if (!state.Package && !state.PackageTried) {
        state.PackageTried = true;
        static constexpr uint8_t kLocalHeader[4] = { 0x50, 0x4B, 0x03, 0x04 };
        if (StartsWith(state, kLocalHeader, 4)) {
            if (state.FromFile)
                state.Package = std::make_unique<TUnpackedZip>(state.Fd, std::filesystem::path());
            else
                state.Package = std::make_unique<TUnpackedZip>(
                    std::span<const uint8_t>(state.In.pos, state.In.Available()), std::filesystem::path());
            if (state.Package->Count() == 0)
                state.Package.reset();
        }
    }
    return state.Package != nullptr;
}

bool IsDocxPackage(TDocLoadState& state)
{
    std::string types;
    if (!OpenZipPackage(state) || !PackageEntryText(state, "[Content_Types].xml", types))
        return false;
    return std::any_of(std::begin(kDocxMainContentTypes), std::end(kDocxMainContentTypes),
        [&](std::string_view type) { return types.find(type) != std::string::npos; });
}

bool IsOdtPackage(TDocLoadState& state)
{
    std::string mime;
    return OpenZipPackage(state) && PackageEntryText(state, "mimetype", mime) && mime == kOdtMimeType;
}

bool CheckFormat(TDocLoadState& state, int32_t code)
{
    switch (code) {
    case dfRtf:
        return IsRtf(state);
    case dfDoc:
        return IsCompoundFile(state);
    case dfDocx:
        return IsDocxPackage(state);
    case dfOdt:
        return IsOdtPackage(state);
    case dfProtected:
        return IsProtected(state);
    case dfWri:
        return IsWri(state);
    default:
        return true;
    }
}

int32_t DetectFormat(TDocLoadState& state)
{
    for (int32_t code : { dfRtf, dfDocx, dfProtected, dfDoc, dfOdt, dfWri }) {
        if (CheckFormat(state, code))
            return code;
    }
    if (state.EncryptedPackage)
        return kEncryptedPackage;
    if (state.Compound == TCompoundTest::Damaged)
        return kDamagedCompoundFile;
    if (IsOldWord(state))
        return kOldWordFormat;
    if (!ForeignWordProcessor(state).empty())
        return kForeignWordProcessor;
    static constexpr uint8_t kLocalHeader[4] = { 0x50, 0x4B, 0x03, 0x04 };
    if (OpenZipPackage(state) || StartsWith(state, kLocalHeader, 4)
        || StartsWith(state, kCompoundSignature, sizeof kCompoundSignature))
        return kUnreadableContainer;
    // A web page the user opens is read as HTML, as a paste of it would be.
    if (state.FromFile && HasHtmlExtension(state.Options.FileName))
        return dfClipboardHtml;
    return dfText;
}

} // namespace vel
