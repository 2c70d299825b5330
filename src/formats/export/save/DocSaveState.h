// The state of one save, shared by the save method and every writer: the buffered output, the tables
// the pre-save pass collects (colours, fonts with the character sets they are used with, lists) and
// the note presence flags.
#pragma once

#include "document/interfaces/ExportServices.h"
#include "document/model/CharFormat.h"
#include "document/model/HandleRegistry.h"
#include "formats/export/save/DocSave.h"
#include "platform/Charsets.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace vel {

class TDoc;
class TAtomicFileWriter;
class TAutoList;
class TCodCipher;
class TField;

// Thrown by the output when the user cancels after a write error, or stops a long save; writers let
// it pass to the save method, which reports the failure.
class ESaveAbort : public std::exception {
public:
    const char* what() const noexcept override { return "save stopped"; }
};
// Thrown by the output when the user asks to try a failed write again: the save starts over.
class ESaveRetry : public std::exception {
public:
    const char* what() const noexcept override { return "save retried"; }
};

// The character sets of the RTF font table by index (CodePageClassOfChar numbers them alike).
inline constexpr int kRtfCharsetCount = 9;
inline constexpr std::array<int32_t, kRtfCharsetCount> kRtfCharsets
    = { kSymbolCharSet, kEastEuropeCharSet, kRussianCharSet, kAnsiCharSet, kGreekCharSet, kTurkishCharSet,
          kHebrewCharSet, kArabicCharSet, kBalticCharSet };
inline constexpr int kSymbolCharsetIndex = 0;
inline constexpr int kWesternCharsetIndex = 3;

// How a font is used in the saved range.
struct TFontUse {
    uint32_t CharsetMask = 0; // bit i: used with character set index i
    std::array<int32_t, kRtfCharsetCount> Entry {}; // font-table entry number per character set index
    bool Symbol = false;
    std::u16string Name;
};

class TDocSaveState {
public:
    TDocSaveState(TDoc& doc, const TDocSavingOptions& options, const TSaveSettings& settings);
    ~TDocSaveState();
    TDocSaveState(const TDocSaveState&) = delete;
    TDocSaveState& operator=(const TDocSaveState&) = delete;

    TDoc& Doc;
    TDocSavingOptions Options;
    TSaveSettings Settings;

    bool ToFile() const { return Options.Destination == 0; }
    bool HasFlag(uint8_t flag) const { return (Options.Flags & flag) != 0; }

    // --- output
    void PutByte(uint8_t b)
    {
        if (size_ == buffer_.size())
            FlushOutput();
        buffer_[size_++] = b;
    }
    void PutWord(uint16_t w)
    {
        PutByte(uint8_t(w & 0xFF));
        PutByte(uint8_t(w >> 8));
    }
    void WriteBytes(const void* data, size_t count)
    {
        if (count > buffer_.size() - size_) {
            FlushOutput();
            if (count > buffer_.size())
                buffer_.resize(count);
        }
        std::memcpy(buffer_.data() + size_, data, count);
        size_ += count;
    }
    void WriteText(std::string_view text) { WriteBytes(text.data(), text.size()); }
    // Room for `count` more bytes straight in the buffer (flushing first when needed); the caller
    // fills them and calls Commit.
    uint8_t* Reserve(size_t count);
    void Commit(size_t count) { size_ += count; }
    // Writes the buffered bytes to the destination. A failed file write asks Retry or Cancel.
    void FlushOutput();
    // A file the save writes besides its own (a picture of a web page) could not be written: asks
    // Retry or Cancel, as a failed write of the document's file does, and throws ESaveRetry or
    // ESaveAbort.
    [[noreturn]] void FailWrite(const std::filesystem::path& file, const std::error_code& error);
    // Connects the output to the file writer of this attempt (null for memory output).
    void AttachFile(TAtomicFileWriter* file) { file_ = file; }
    // Starts the output over (a retried save): nothing buffered, nothing written.
    void ResetOutput();
    // From now on every flush enciphers what it hands on, except the first `plainPrefix` bytes of the
    // whole output (the password-protected format's plain header); null turns it off.
    void SetOutputCipher(TCodCipher* cipher, uint64_t plainPrefix)
    {
        cipher_ = cipher;
        plainPrefix_ = plainPrefix;
    }

    // One paragraph done: counts it and lets the user stop a long save.
    void EmitProgressStep();
    int32_t ParCounter = 0;

    // --- tables of the pre-save pass
    bool HasFootnotes = false;
    bool HasEndnotes = false;
    std::vector<int32_t> Colors; // sorted; entry 0 the automatic colour
    std::map<TFontHandle, TFontUse> Fonts;
    std::map<const TAutoList*, int32_t> ListNumbers; // used lists and their save numbers, 1...
    std::vector<const TAutoList*> UsedLists; // in number order

    // The colour table index of a colour (0 for automatic and unknown colours).
    int32_t ColorIndex(int32_t colour) const;
    void AddColor(int32_t colour);
    // The font a format slot names: nil stands for the program's default font.
    TFontHandle ResolveFont(int32_t slot) const;
    TFontUse& UseFont(TFontHandle font);
    void MarkListUsed(const TAutoList* list);

private:
    std::vector<uint8_t> buffer_;
    size_t size_ = 0;
    uint64_t written_ = 0;
    TAtomicFileWriter* file_ = nullptr;
    TCodCipher* cipher_ = nullptr;
    uint64_t plainPrefix_ = 0;
};

// True when a mark (a header or footer) covers one paragraph that shows nothing: only its
// paragraph end, with no picture, shape or rule anchored in it. Writers leave such headers out.
bool IsWholeEmptyPar(TDoc& doc, const TField& mark);

// The pre-save pass for the formats below plain text: colours, used fonts and their character sets,
// used lists and their numbers.
void CollectSaveTables(TDocSaveState& state);

} // namespace vel
