// The state of one load, shared by the load method, format detection and every reader.
#pragma once

#include "document/interfaces/ImportServices.h"
#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "formats/import/load/LoadInput.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TDoc;
class TPar;
class TField;
class TUnpackedZip;

// What the caller tells about the document being loaded (beyond the options record).
struct TLoadFlags {
    bool Preview = false; // a file preview: no format question, nothing asked
    bool WorkDocument = false; // no user interaction: no question when the file is in use
    bool CompleteDocument = false; // must end with a paragraph mark
    bool Fragment = false; // may end with a cell end
    bool RecoveryCopy = false; // restoring a safeguard copy
    bool Utf16Block = false; // the memory block holds UTF-16 text (a Unicode paste)
    bool NoText = false; // a preview that shows no text
};

// The flags of a document: documents with a window must end with a paragraph mark.
TLoadFlags DefaultLoadFlags(const TDoc& doc);

// Damaged: the compound file's signature is there, but its tables, its directory or its "WordDocument"
// stream cannot be read.
enum class TCompoundTest : uint8_t { NotTested, IsDoc, NotDoc, Damaged };

// Damage a reader met while reading what was there: parts nested too deeply (left out), input that
// ends before the document does, a picture whose data ends early, binary data longer than the rest
// of the input, parts of a package that could not be read or broke the reader's limits (left out).
enum TLoadDamage : uint8_t {
    ldNestedTooDeeply = 1,
    ldEndsEarly = 2,
    ldPictureCutOff = 4,
    ldBinaryBeyondEnd = 8,
    ldPartsLeftOut = 16,
};

struct TDocLoadState {
    TDocLoadState(TDoc& doc, TDocOpeningOptions& options, const TLoadFlags& flags);
    ~TDocLoadState();
    TDocLoadState(const TDocLoadState&) = delete;
    TDocLoadState& operator=(const TDocLoadState&) = delete;

    TDoc& Doc;
    TDocOpeningOptions& Options;
    TLoadFlags Flags;

    TLoadInput In;
    // What the input passes every block through (the password-protected format's cipher), or null.
    std::unique_ptr<ILoadInputFilter> InputFilter;
    bool Detecting = false;
    bool FromFile = false;

    // The opened file: the source or its temporary copy.
    int Fd = -1;
    std::filesystem::path OpenedName;
    std::filesystem::path TempCopy;
    bool DeleteTempCopy = false;

    // Detection.
    TCompoundTest Compound = TCompoundTest::NotTested;
    std::vector<uint8_t> DocHeader; // the first 1536 bytes of the "WordDocument" stream
    bool EncryptedPackage = false; // the compound file holds a password-encrypted package
    std::unique_ptr<TUnpackedZip> Package;
    bool PackageTried = false;
    std::vector<uint8_t> MappedSource; // a memory source's bytes kept for the package

    TCharFormat DefaultChar {};
    TParFormat DefaultPar {};
    // The template of the format while a text or Write file is read (its style sheet and page setup are
    // the document's already), or null.
    const TDoc* Template = nullptr;

    TPar* CurPar = nullptr;
    int32_t CaretPar = 0;
    int32_t CaretOffset = 0;
    // The writing target a reader found in the file: amount (0 none), unit (0 characters without
    // spaces, 1 with spaces, 2 words) and the count it was set against.
    int32_t TargetAmount = 0;
    int32_t TargetUnit = 0;
    int32_t TargetBase = 0;
    // Paragraphs of stories 1 (footnotes), 2 (endnotes) and 3 (headers and footers), appended after
    // the main text when reading is done.
    std::array<std::vector<std::unique_ptr<TPar>>, 4> StoryPars;
    // The paragraph list a note, header or footer is being read into; null while the main text is
    // read (new paragraphs then go to the document's main story).
    std::vector<std::unique_ptr<TPar>>* ReadingStory = nullptr;
    std::vector<TField*> OpenMarks;
    std::vector<TField*> MarksToDelete;
    int32_t RestoreFormat = kUnset32;
    bool ListsRead = false;
    // The reader gave each paragraph its list already (its own or its style's); see TAfterLoadContext.
    bool ParListsComplete = false;
    std::vector<std::pair<int32_t, class TAutoList*>> ListAliases;
    std::unique_ptr<class TStyleList> ImportedStyles;

    // The address of the page pasted HTML came from; relative links of the paste are made absolute
    // against it after reading.
    std::u16string PasteSourceAddress;

    // The kinds of damage the readers met (TLoadDamage bits); the user is told once, after reading.
    uint8_t Damage = 0;
    int32_t LineBreakStyle = 2; // LF unless a text file says otherwise
};

} // namespace vel
