/*
 * Reads, writes and merges paragraph properties held as packed bytes. Access by value goes through
 * Get and Set, which find a property's width and offset in kParPropLayout and translate between
 * that width's unset marker and kUnset32. The shared base records are built on first request and
 * then handed out by reference. The merge routines walk the property indexes; where they take over
 * a property, CopyParAttr moves its raw bytes.
 */
#include "document/model/ParFormat.h"

namespace vel {

namespace {

TParFormat MakeUnsetParFormat()
{
    // Needs no initialiser: the layout has no gaps, so clearing all 24 properties writes every one
    // of the 40 bytes.
    TParFormat f;
    for (int i = 0; i < kParPropCount; ++i)
        ClearParAttr(f, i);
    return f;
}

TParFormat MakeDefaultParFormat()
{
    TParFormat f {};
    SetParAttr(f, ppLineSpacing, 240);
    SetParAttr(f, ppLineRule, 1);
    SetParAttr(f, ppOutlineLevel, 9);
    SetParAttr(f, ppShading, kAutoColor);
    return f;
}

TParFormat MakeWriterBaseParFormat(int32_t widowControl)
{
    // Zero-filling makes the properties not named below explicit zeros, not unset; only the three
    // indents and the alignment end up unset.
    TParFormat f {};
    ClearParAttr(f, ppFirstIndent);
    ClearParAttr(f, ppLeftIndent);
    ClearParAttr(f, ppRightIndent);
    ClearParAttr(f, ppAlignment);
    SetParAttr(f, ppLineSpacing, 240);
    SetParAttr(f, ppLineRule, 1);
    SetParAttr(f, ppWidowControl, widowControl);
    SetParAttr(f, ppOutlineLevel, 9);
    return f;
}

TParFormat MakeTableParFormat()
{
    TParFormat f = DefaultParFormat();
    SetParAttr(f, ppInTable, 1);
    return f;
}

} // namespace

int32_t TParFormat::Get(int prop) const
{
    const TParPropLayout l = kParPropLayout[prop];
    const uint8_t* p = Bytes + l.offset;
    switch (l.width) {
    case 1: {
        const int8_t v = int8_t(p[0]);
        return v == kUnset8 ? kUnset32 : int32_t(v);
    }
    case 2: {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v == kUnset16 ? kUnset32 : int32_t(v);
    }
    default: {
        int32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

void TParFormat::Set(int prop, int32_t value)
{
    const TParPropLayout l = kParPropLayout[prop];
    uint8_t* p = Bytes + l.offset;
    switch (l.width) {
    case 1:
        p[0] = value == kUnset32 ? uint8_t(kUnset8) : uint8_t(value);
        break;
    case 2: {
        // Only the low 16 bits survive: 40000 is stored as 0x9C40, and Get returns -25536. A value
        // whose low bits match the marker reads back as unset.
        const int16_t v = value == kUnset32 ? kUnset16 : int16_t(uint16_t(uint32_t(value)));
        std::memcpy(p, &v, 2);
        break;
    }
    default:
        std::memcpy(p, &value, 4);
        break;
    }
}

bool TParFormat::IsUnset(int prop) const
{
    return Get(prop) == kUnset32;
}

const TParFormat& DefaultParFormat()
{
    static const TParFormat record = MakeDefaultParFormat();
    return record;
}

const TParFormat& UnsetParFormat()
{
    static const TParFormat record = MakeUnsetParFormat();
    return record;
}

const TParFormat& DocWriterBaseParFormat()
{
    static const TParFormat record = MakeWriterBaseParFormat(1);
    return record;
}

const TParFormat& RtfWriterBaseParFormat()
{
    static const TParFormat record = MakeWriterBaseParFormat(0);
    return record;
}

const TParFormat& TableParFormat()
{
    static const TParFormat record = MakeTableParFormat();
    return record;
}

int32_t GetParAttr(const TParFormat& record, int prop)
{
    return record.Get(prop);
}

bool IsParAttrUnset(const TParFormat& record, int prop)
{
    return record.IsUnset(prop);
}

void SetParAttr(TParFormat& record, int prop, int32_t value)
{
    record.Set(prop, value);
}

void CopyParAttr(TParFormat& target, int prop, const TParFormat& source)
{
    const TParPropLayout l = kParPropLayout[prop];
    std::memcpy(target.Bytes + l.offset, source.Bytes + l.offset, l.width);
}

void ClearParAttr(TParFormat& record, int prop)
{
    record.Set(prop, kUnset32);
}

void ClearParFormat(TParFormat& record)
{
    record = UnsetParFormat();
}

void GetDefaultParFormat(TParFormat& record)
{
    record = DefaultParFormat();
}

// A byte compare is enough because the record has no padding and each width has a single unset
// marker.
bool IsParFormatEmpty(const TParFormat& record)
{
    return ParFormatsEqual(record, UnsetParFormat());
}

// The target wins: its left indent of 720 stays even if the source has 360, while an unset one
// becomes 360.
void FillUnsetParProps(TParFormat& target, const TParFormat& source)
{
    for (int i = 0; i < kParPropCount; ++i)
        if (target.IsUnset(i))
            CopyParAttr(target, i, source);
}

// The source wins wherever it is set; its unset properties leave the target as it was.
void OverlayParFormat(TParFormat& target, const TParFormat& source)
{
    for (int i = 0; i < kParPropCount; ++i)
        if (!source.IsUnset(i))
            CopyParAttr(target, i, source);
}

// Unset against a set value counts as a difference, so over a series of records a property
// survives only when all of them agree on it.
void IntersectParFormats(TParFormat& target, const TParFormat& other)
{
    for (int i = 0; i < kParPropCount; ++i)
        if (target.Get(i) != other.Get(i))
            ClearParAttr(target, i);
}

// Leaves in the target what differs from the other record; FillUnsetParProps with that same record
// puts the dropped values back. With a left indent of 720 on both sides but first-line indents of
// -360 and 0, both indents stay.
void RemoveEqualParProps(TParFormat& target, const TParFormat& other)
{
    // The first-line indent is relative to the left indent, so the two only drop out together;
    // a first-line indent of 0 on both sides says nothing either way and is dropped alone.
    if (target.Get(ppFirstIndent) == other.Get(ppFirstIndent)
        && target.Get(ppLeftIndent) == other.Get(ppLeftIndent)) {
        ClearParAttr(target, ppFirstIndent);
        ClearParAttr(target, ppLeftIndent);
    } else if (target.Get(ppFirstIndent) == 0 && other.Get(ppFirstIndent) == 0) {
        ClearParAttr(target, ppFirstIndent);
    }
    // A line-spacing value means nothing without its rule.
    if (target.Get(ppLineSpacing) == other.Get(ppLineSpacing)
        && target.Get(ppLineRule) == other.Get(ppLineRule)) {
        ClearParAttr(target, ppLineSpacing);
        ClearParAttr(target, ppLineRule);
    }
    // Starts at index 4, since 0 to 3 were settled as pairs above.
    for (int i = ppRightIndent; i < kParPropCount; ++i)
        if (target.Get(i) == other.Get(i))
            ClearParAttr(target, i);
}

} // namespace vel
