// What the RTF reader's core offers the readers of its larger destinations (pictures and shapes):
// the input, the load state, the property state, and reading or skipping groups the way the core
// does, so that those readers never walk groups of their own that hold ordinary content.
#pragma once

#include <cstdint>

namespace vel {

class TLoadInput;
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
    // Skips a group: from its opening brace, or (`inside`) from anywhere inside it.
    virtual void SkipGroup(bool inside) = 0;
    // Appends the text gathered so far to the current paragraph, so codes can follow it.
    virtual void FlushText() = 0;
    virtual bool SkipText() const = 0;
    virtual bool InFieldInstruction() const = 0;
    // Passes over the fallback characters of a "u" escape just read.
    virtual void SkipUnicodeFallback() = 0;
};

} // namespace vel
