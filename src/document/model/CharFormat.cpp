#include "document/model/CharFormat.h"

#include "document/model/ModelFontServices.h"
#include "services/languages/LanguageIds.h"

#include <unicode/uloc.h>

namespace vel {

namespace {

int32_t QueryDefaultLanguageId()
{
    // The POSIX locale maps to the invariant id 127, which names no language (and no document
    // format reads it back as itself): only a full language id with its sublanguage counts.
    const uint32_t lcid = uloc_getLCID(uloc_getDefault());
    // English (United States) stands in for a default locale ICU has no identifier for.
    return HasSublanguage(int32_t(lcid)) ? int32_t(lcid) : kLanguageEnglishUs;
}

TCharFormat MakeDefaultCharFormat()
{
    TCharFormat f {};
    f[csSize] = 24;
    f[csUnderlineColor] = kAutoColor;
    f[csColor] = kAutoColor;
    f[csHighlight] = kAutoColor;
    f[csCharStyle] = -1;
    f[csScale] = 100;
    f[csLanguage] = DefaultLanguageId();
    return f;
}

TCharFormat MakeUnsetCharFormat()
{
    TCharFormat f;
    for (int32_t& slot : f.Slot)
        slot = kUnset32;
    return f;
}

TCharFormat MakeWriterBaseCharFormat()
{
    TCharFormat f {};
    f[csFont] = kUnset32;
    f[csSize] = kUnset32;
    f[csUnderlineColor] = kAutoColor;
    f[csColor] = kAutoColor;
    f[csHighlight] = kAutoColor;
    f[csCharStyle] = -1;
    f[csScale] = 100;
    return f;
}

} // namespace

int32_t DefaultLanguageId()
{
    // Read once: the records built from it must not change while the program runs.
    static const int32_t id = QueryDefaultLanguageId();
    return id;
}

const TCharFormat& DefaultCharFormat()
{
    static const TCharFormat record = MakeDefaultCharFormat();
    return record;
}

const TCharFormat& UnsetCharFormat()
{
    static const TCharFormat record = MakeUnsetCharFormat();
    return record;
}

const TCharFormat& WriterBaseCharFormat()
{
    static const TCharFormat record = MakeWriterBaseCharFormat();
    return record;
}

void ClearCharFormat(TCharFormat& record)
{
    record = UnsetCharFormat();
}

void GetDefaultCharFormat(TCharFormat& record)
{
    record = DefaultCharFormat();
}

void GetDefaultCharFormatWithFont(TCharFormat& record)
{
    record = DefaultCharFormat();
    record.SetFont(ModelFontServices().DefaultFont());
}

void GetDefaultBoldCharFormat(TCharFormat& record)
{
    GetDefaultCharFormatWithFont(record);
    record[csBold] += 1;
}

bool IsCharFormatEmpty(const TCharFormat& record)
{
    return CharFormatsEqual(record, UnsetCharFormat());
}

bool HasUnsetCharProps(const TCharFormat& record)
{
    for (int32_t slot : record.Slot)
        if (slot == kUnset32)
            return true;
    return false;
}

void FillUnsetCharProps(TCharFormat& target, const TCharFormat& source)
{
    for (int i = 0; i < kCharSlotCount; ++i)
        if (target[i] == kUnset32)
            target[i] = source[i];
}

void OverlayCharFormat(TCharFormat& target, const TCharFormat& source)
{
    for (int i = 0; i < kCharSlotCount; ++i)
        if (source[i] != kUnset32)
            target[i] = source[i];
}

void IntersectCharFormats(TCharFormat& target, const TCharFormat& other)
{
    for (int i = 0; i < kCharSlotCount; ++i)
        if (target[i] != other[i])
            target[i] = kUnset32;
}

void RemoveEqualCharProps(TCharFormat& target, const TCharFormat& other)
{
    for (int i = 0; i < kCharSlotCount; ++i)
        if (target[i] == other[i])
            target[i] = kUnset32;
}

} // namespace vel
