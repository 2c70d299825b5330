// The names of the built-in styles: the canonical English name of each built-in style id, its
// localised display name, the names French-language documents use, and case-insensitive look-ups.
#pragma once

#include <string>
#include <string_view>

namespace vel {

// Built-in style ids 0-90 are those of the Word binary format; 91 is our own "TOC Title".
inline constexpr int kBuiltInStyleCount = 92;
inline constexpr int kNoBuiltInStyle = -1;

namespace bs {
inline constexpr int kNormal = 0;
inline constexpr int kHeading1 = 1;
inline constexpr int kHeading9 = 9;
inline constexpr int kIndex1 = 10;
inline constexpr int kToc1 = 19;
inline constexpr int kToc9 = 27;
inline constexpr int kNormalIndent = 28;
inline constexpr int kFootnoteText = 29;
inline constexpr int kHeader = 31;
inline constexpr int kFooter = 32;
inline constexpr int kIndexHeading = 33;
inline constexpr int kEndnoteText = 43;
inline constexpr int kMacroText = 45;
inline constexpr int kTocTitle = 91;
} // namespace bs

// The canonical English name of a built-in style id; empty for an id out of range.
const std::u16string& CanonicalStyleName(int builtInId);

// The name shown to the user: the interface text of the id (1151 + id).
std::u16string LocalizedStyleName(int builtInId);

// The name French-language documents give the style, or empty when they have none for it.
const std::u16string& FrenchStyleName(int builtInId);

// The canonical name of the built-in style whose French name this is (letter case ignored), or empty.
std::u16string GetBuiltInStyleName(std::u16string_view name);

// The id whose canonical name is `name` (letter case ignored), or -1.
int FindCanonicalStyleId(std::u16string_view name);

// Case-insensitive comparison of document texts (full Unicode case folding, so "É" matches "é").
bool SameTextIgnoringCase(std::u16string_view a, std::u16string_view b);
std::u16string FoldCase(std::u16string_view text);
// The text compared with an already folded one; plain ASCII texts are compared without folding them.
bool EqualsFolded(std::u16string_view text, std::u16string_view folded);

} // namespace vel
