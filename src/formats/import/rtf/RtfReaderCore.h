// What the RTF reader's core offers the readers of its larger destinations (fields, notes, headers,
// table rows, pictures and shapes): the input, the load state, the property state, the current
// character format, and reading or skipping groups the way the core does, so that those readers
// never walk groups of their own that hold ordinary content.
#pragma once

#include <cstdint>

namespace vel {

class TLoadInput;
class TPar;
struct TDocLoadState;
struct TRtfProps;

class IRtfReaderCore {
public:
    virtual ~IRtfReaderCore() = default;

    virtual TLoadInput& Input() = 0;
    virtual TDocLoadState& LoadState() = 0;
    virtual TRtfProps& Props() = 0;

    // Reads the group the position is in to its closing brace (consumed) as ordinary content; with
    // `push` its group state is saved first and restored at the brace.
    virtual void ReadGroup(bool push) = 0;
    // Saves and restores the group state around work of the caller's own.
    virtual void PushGroup() = 0;
    virtual void PopGroup() = 0;
    // Skips a group: from its opening brace, or (`inside`) from anywhere inside it.
    virtual void SkipGroup(bool inside) = 0;
    // Appends the text gathered so far to the current paragraph, so codes can follow it.
    virtual void FlushText() = 0;
    virtual bool SkipText() const = 0;
    virtual bool InFieldInstruction() const = 0;
    // Passes over the fallback characters of a "u" escape just read.
    virtual void SkipUnicodeFallback() = 0;
    virtual int32_t UnicodeSkip() const = 0;
    // The code page of document text in the current font.
    virtual int TextCodePage() const = 0;
    virtual int32_t CharSlot(int slot) const = 0;
    // Sets a slot of the current character format and codes the change into the current paragraph.
    virtual void SetCharSlot(int slot, int32_t value) = 0;
    // Appends codes for every slot that differs from the default format, as a new paragraph does.
    virtual void RestateCharFormat(TPar& par) = 0;
    // Ends the current paragraph with the code (special character, cell end or row end) and starts
    // the next one.
    virtual void EndParagraph(uint8_t code, uint32_t value) = 0;
};

} // namespace vel
