// The working state of one RTF write and its output primitives, shared by the parts of the writer
// (header and tables, body, pictures and shapes).
#pragma once

#include "document/borders/BorderSet.h"
#include "document/lists/AutoList.h"
#include "document/model/CharFormat.h"
#include "document/model/ParFormat.h"
#include "formats/export/save/DocSaveState.h"
#include "formats/import/rtf/RtfKeywords.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TDoc;
class TPar;
class TField;
class TSection;
class TShape;
class TTableRow;

class TRtfWriter {
public:
    explicit TRtfWriter(TDocSaveState& state);

    int Run();

    // --- output primitives
    void Kw(int keyword)
    {
        out_.PutByte('\\');
        Raw(RtfKeywordName(keyword));
        needsDelimiter_ = true;
    }
    void KwN(int keyword, int32_t value)
    {
        out_.PutByte('\\');
        Raw(RtfKeywordName(keyword));
        Number(value);
        needsDelimiter_ = true;
    }
    void KwOnOff(int keyword, bool on)
    {
        if (on)
            Kw(keyword);
        else
            KwN(keyword, 0);
    }
    void Open()
    {
        out_.PutByte('{');
        needsDelimiter_ = false;
    }
    void Close()
    {
        out_.PutByte('}');
        needsDelimiter_ = false;
    }
    void OpenKw(int keyword)
    {
        Open();
        Kw(keyword);
    }
    void OpenStar(int keyword)
    {
        out_.WriteText("{\\*");
        Kw(keyword);
    }
    // Bytes as they stand; they end no control word.
    void Raw(std::string_view text) { out_.WriteText(text); }
    void RawText(std::string_view text)
    {
        Raw(text);
        needsDelimiter_ = false;
    }
    // Raw text that ends with a control word.
    void RawWord(std::string_view text)
    {
        Raw(text);
        needsDelimiter_ = true;
    }
    void Number(int32_t value)
    {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.WriteBytes(buffer, size_t(result.ptr - buffer));
    }
    void Hex(uint8_t b)
    {
        static constexpr char kDigits[] = "0123456789abcdef";
        const char text[4] = { '\\', '\'', kDigits[b >> 4], kDigits[b & 15] };
        out_.WriteBytes(text, 4);
        needsDelimiter_ = false;
    }
    void Unicode(char16_t c) { KwN(rk_u, int16_t(c)); }
    // One printable character, after the delimiter space when a control word came last.
    void PlainChar(char c)
    {
        if (needsDelimiter_) {
            out_.PutByte(' ');
            needsDelimiter_ = false;
        }
        out_.PutByte(uint8_t(c));
    }
    void Space()
    {
        out_.PutByte(' ');
        needsDelimiter_ = false;
    }
    // Text: "\", "{", "}" escaped, tabs as \tab (an escape in the list table), controls as escapes,
    // characters above 127 as \u.
    void Text(std::u16string_view text);
    // 8-bit text: bytes from 128 as escapes (raw in compact text).
    void Text8(std::string_view text);
    // {\KW TEXT}; with Unicode allowed, a text with characters above 127 becomes the upr pair.
    void InfoString(int keyword, std::u16string_view text, bool unicode);
    // {\*\KW TEXT}; nothing for empty text.
    void StarString(int keyword, std::u16string_view text);
    // Picture bytes: hexadecimal text, or \bin with raw bytes while the binary level is above 0.
    void PictureData(const uint8_t* data, size_t count);

    // --- formats
    void WriteCharProp(int slot, int32_t value);
    void WriteKerningAndHidden(int32_t previous, int32_t value);
    // Every slot of `format` that differs from the writer's current format; taken into the state.
    void WriteCharDiff(const TCharFormat& format, int firstSlot = 0);
    void WriteParFormat(const TParFormat& format);
    void WriteParFormatDiff(const TParFormat& format, const TParFormat& reference);
    void WriteBorder(int selector, const TBorderSide& side, bool paragraph);
    int32_t FontEntry(int32_t fontSlot);
    void Reset();

    // --- body (RtfBody.cpp)
    void WriteBody();

    // --- pictures and shapes (RtfWriterPictures.cpp)
    void WritePicture(TShape& shape);
    void WriteShape(TShape& shape, int32_t anchorPar);

    TDocSaveState& out_;
    TDoc& doc_;

    // Modes.
    bool compact_ = false;
    bool nativePictures_ = false;
    int32_t binaryLevel_ = 0;
    bool inListTable_ = false;
    bool inStyleSheet_ = false;
    bool needsDelimiter_ = false;

    // What the reader has in force at this point of the output.
    TCharFormat cur_ {};
    int charsetIndex_ = kWesternCharsetIndex;
    TParFormat lastPar_ {};

    struct TSavedState {
        TCharFormat chars;
        int charsetIndex;
        TParFormat par;
    };
    std::vector<TSavedState> stack_;
    void PushState() { stack_.push_back({ cur_, charsetIndex_, lastPar_ }); }
    void PopState()
    {
        cur_ = stack_.back().chars;
        charsetIndex_ = stack_.back().charsetIndex;
        lastPar_ = stack_.back().par;
        stack_.pop_back();
    }

    int32_t charStyleBase_ = 0; // number of the first of the three character styles
    bool tableFlag_ = false;
    TField* pendingNote_ = nullptr;
    bool inSymbolResult_ = false;
    bool inListText_ = false;
    std::vector<TField*> openMarks_;

private:
    void WriteFontTable();
    void WriteColorTable();
    void WriteStyleSheet();
    void WriteListTables();
    void WriteInfo();
    void WriteSettings();
    void WriteDateGroup(int keyword, double date);
    void WriteLevel(const TListLevel& level, int32_t pictureIndex);
};

} // namespace vel
