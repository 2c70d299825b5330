// A list label's content and layout: the label text of a paragraph turned into the content of its
// label paragraph (attribute entries, the text or picture, the separator), and the label laid out
// with its shift for centred and right-aligned labels.
#pragma once

#include "document/lists/AutoList.h"
#include "platform/Memory.h"

#include <cstdint>
#include <string>

namespace vel {

class TPar;
class TAutoListPar;

// Label content for `owner` showing `text` at level `level`. A picture bullet stands for the whole
// text (one object entry); `bulletSize` receives its scale (0 when there is no picture).
struct TLabelContent {
    TMemory Content;
    int32_t CharCount = 0;
    int32_t BulletSize = 0;
};
TLabelContent BuildLabelContent(
    const TPar& owner, const TListLevel& level, const std::u16string& text, bool pictureBullet);

// True when the label already holds this content, with the owner's indents and tab table and the
// level's alignment: it keeps its lines and nothing needs laying out again.
bool LabelIsCurrent(
    const TAutoListPar& label, const TPar& owner, const TLabelContent& content, uint8_t alignment);

// Puts the content into the label and lays it out; a centred or right-aligned label gets its shift
// (`hasText`: the label shows a number or bullet, not only its separator).
void FillLabel(
    TAutoListPar& label, const TPar& owner, TLabelContent content, const TListLevel& level, bool hasText);

// Empties the label (its paragraph left its list, or shows nothing any more).
void EmptyLabel(TAutoListPar& label);

} // namespace vel
