// Reading attribute values of WordprocessingML elements: on/off values, numbers, colours and the
// fixed element positions the body walker dispatches on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

class TXML;

// Positions of WordprocessingML elements in the name table (LookupWmlElement); the reader
// dispatches on them. Their order is the table's, checked against it by the tests.
enum TWml : int {
    wAutoHyphenation = 1,
    wB,
    wBookmarkEnd,
    wBookmarkStart,
    wBr,
    wCaps,
    wCol,
    wColor,
    wCols,
    wConsecutiveHyphenLimit,
    wContextualSpacing,
    wDefaultTabStop,
    wDoNotHyphenateCaps,
    wDocDefaults,
    wDrawing,
    wDstrike,
    wEmboss,
    wEndnotePr,
    wEndnoteRef,
    wEndnoteReference,
    wEvenAndOddHeaders,
    wFldChar,
    wFldSimple,
    wFooterReference,
    wFootnotePr,
    wFootnoteRef,
    wFootnoteReference,
    wFramePr,
    wHeaderReference,
    wHighlight,
    wHyperlink,
    wHyphenationZone,
    wI,
    wImprint,
    wInd,
    wInstrText,
    wIsLgl,
    wJc,
    wKeepLines,
    wKeepNext,
    wKern,
    wKerning,
    wLang,
    wLnNumType,
    wLvl,
    wLvlJc,
    wLvlPicBulletId,
    wLvlRestart,
    wLvlText,
    wMirrorMargins,
    wNoBreakHyphen,
    wNoEndnote,
    wNoProof,
    wNumFmt,
    wNumPr,
    wNumRestart,
    wNumStart,
    wNumStyleLink,
    wObject,
    wOutline,
    wOutlineLvl,
    wP,
    wPBdr,
    wPPr,
    wPStyle,
    wPageBreakBefore,
    wPgMar,
    wPgNum,
    wPgNumType,
    wPgSz,
    wPict,
    wPos,
    wPosition,
    wPtab,
    wR,
    wRFonts,
    wRPr,
    wRStyle,
    wSectPr,
    wShadow,
    wShd,
    wSmallCaps,
    wSoftHyphen,
    wSpacing,
    wStart,
    wStrike,
    wStyle,
    wSuff,
    wSuppressAutoHyphens,
    wSuppressLineNumbers,
    wSym,
    wSz,
    wT,
    wTab,
    wTabs,
    wTbl,
    wTc,
    wTitlePg,
    wTr,
    wTrPr,
    wType,
    wU,
    wVertAlign,
    wW,
    wWidowControl,
    wZoom,
};

// The value of an attribute by its qualified name ("w:val"); false when it is missing.
bool FindDocxAttr(const TXML* node, std::string_view name, std::u16string_view& value);
bool HasDocxAttr(const TXML* node, std::string_view name);
// The value as ASCII text (other characters become '?'), empty when missing.
std::string DocxAttrAscii(const TXML* node, std::string_view name);
std::u16string DocxAttrText(const TXML* node, std::string_view name);
bool DocxAttrIs(const TXML* node, std::string_view name, std::string_view value);

// A decimal integer at the start of the text (an optional sign, then digits; what follows, such as
// a fraction or a unit, is ignored); nothing without digits. Limited to the 32-bit range.
std::optional<int32_t> ParseDocxInt(std::u16string_view text);
// The attribute as an integer, or the default when it is missing or not a number.
int32_t DocxAttrInt(const TXML* node, std::string_view name, int32_t defaultValue);

// An on/off element: true when it has no "w:val" or its value is "1", "on" or "true".
bool ReadBoolVal(const TXML* element);
// An on/off attribute: 1 for "1", "on" and "true", 0 for any other value; untouched when missing.
void ReadBoolAttr(const TXML* node, std::string_view name, uint8_t& target);
// "auto" or anything that is not six hexadecimal digits RRGGBB gives the automatic colour
// (0xFF000000); otherwise the colour as 0x00BBGGRR.
int32_t ParseOoxmlColor(std::u16string_view text);
// A VML colour: "#RRGGBB" (what follows is passed over) or a colour name, as 0x00BBGGRR; nothing for
// anything else.
std::optional<int32_t> ParseVmlColor(const std::string& value);

// ASCII text compared exactly.
bool EqualsAscii(std::u16string_view text, std::string_view ascii);

} // namespace vel
