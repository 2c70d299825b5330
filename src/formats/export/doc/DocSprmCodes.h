// The property operators (sprms) the Word 97 binary writer emits, by name. The opcode carries the
// operand's size in its top three bits, which the reader relies on to skip what it does not know.
#pragma once

#include <cstdint>

namespace vel::docsprm {

// Character properties.
inline constexpr uint16_t kCFSpec = 0x0855;
inline constexpr uint16_t kCFFldVanish = 0x0802;
inline constexpr uint16_t kCIstd = 0x4A30;
inline constexpr uint16_t kCRgFtc0 = 0x4A4F;
inline constexpr uint16_t kCRgFtc2 = 0x4A51;
inline constexpr uint16_t kCHps = 0x4A43;
inline constexpr uint16_t kCFBold = 0x0835;
inline constexpr uint16_t kCFItalic = 0x0836;
inline constexpr uint16_t kCFStrike = 0x0837;
inline constexpr uint16_t kCFDStrike = 0x2A53;
inline constexpr uint16_t kCKul = 0x2A3E;
// 0x6877 >> 13 is 3, a four-byte operand: room for a full RGB colour, where kCIco has a one-byte
// index.
inline constexpr uint16_t kCCvUl = 0x6877;
inline constexpr uint16_t kCFSmallCaps = 0x083A;
inline constexpr uint16_t kCFCaps = 0x083B;
inline constexpr uint16_t kCFShadow = 0x0839;
inline constexpr uint16_t kCFOutline = 0x0838;
inline constexpr uint16_t kCFEmboss = 0x0858;
inline constexpr uint16_t kCFImprint = 0x0854;
// Takes the index NearestColorIndex returns: 0 for automatic, 1 to 16 for the standard colours. A
// colour for which ColorNeeds24Bits is true is only approximated by it and needs kCCv to survive.
inline constexpr uint16_t kCIco = 0x2A42;
inline constexpr uint16_t kCCv = 0x6870;
inline constexpr uint16_t kCHighlight = 0x2A0C;
// 0xCA71 >> 13 is 6: the operand varies in length and starts with its own count byte, without
// which a reader loses its place in the list.
inline constexpr uint16_t kCShd = 0xCA71;
inline constexpr uint16_t kCIss = 0x2A48;
inline constexpr uint16_t kCCharScale = 0x4852;
inline constexpr uint16_t kCDxaSpace = 0x8840;
inline constexpr uint16_t kCHpsPos = 0x4845;
inline constexpr uint16_t kCHpsKern = 0x484B;
inline constexpr uint16_t kCRgLid0_80 = 0x486D;
inline constexpr uint16_t kCRgLid0 = 0x4873;

// Paragraph properties.
inline constexpr uint16_t kPIlvl = 0x260A;
inline constexpr uint16_t kPIlfo = 0x460B;
inline constexpr uint16_t kPDxaLeft1_80 = 0x8411;
inline constexpr uint16_t kPDxaLeft1 = 0x8460;
inline constexpr uint16_t kPDxaLeft80 = 0x840F;
inline constexpr uint16_t kPDxaLeft = 0x845E;
// One four-byte operand holds both the line distance and the way to read it, so WriteStyleSheet
// restores ppLineSpacing and ppLineRule together when either differs from the base.
inline constexpr uint16_t kPDyaLine = 0x6412;
inline constexpr uint16_t kPDxaRight80 = 0x840E;
inline constexpr uint16_t kPDxaRight = 0x845D;
inline constexpr uint16_t kPJc80 = 0x2403;
inline constexpr uint16_t kPJc = 0x2461;
inline constexpr uint16_t kPFKeepFollow = 0x2406;
inline constexpr uint16_t kPFKeep = 0x2405;
inline constexpr uint16_t kPFPageBreakBefore = 0x2407;
inline constexpr uint16_t kPFWidowControl = 0x2431;
inline constexpr uint16_t kPFNoAutoHyph = 0x242A;
inline constexpr uint16_t kPDyaBefore = 0xA413;
inline constexpr uint16_t kPFDyaBeforeAuto = 0x245B;
inline constexpr uint16_t kPDyaAfter = 0xA414;
inline constexpr uint16_t kPFDyaAfterAuto = 0x245C;
inline constexpr uint16_t kPFContextualSpacing = 0x246D;
inline constexpr uint16_t kPFNoLineNumb = 0x240C;
inline constexpr uint16_t kPOutLvl = 0x2640;
inline constexpr uint16_t kPChgTabsPapx = 0xC60D;
inline constexpr uint16_t kPFInTable = 0x2416;
inline constexpr uint16_t kPShd = 0xC64D;
inline constexpr uint16_t kPBrcTop80 = 0x6424;
inline constexpr uint16_t kPBrcLeft80 = 0x6425;
inline constexpr uint16_t kPBrcBottom80 = 0x6426;
inline constexpr uint16_t kPBrcRight80 = 0x6427;
inline constexpr uint16_t kPBrcBetween80 = 0x6428;
// Not interchangeable with kPBrcTop80: that one has a fixed four-byte operand, this one a count
// byte and a longer border record with a full RGB colour.
inline constexpr uint16_t kPBrcTop = 0xC64E;
inline constexpr uint16_t kPBrcLeft = 0xC64F;
inline constexpr uint16_t kPBrcBottom = 0xC650;
inline constexpr uint16_t kPBrcRight = 0xC651;
inline constexpr uint16_t kPBrcBetween = 0xC652;
inline constexpr uint16_t kPPc = 0x261B;
inline constexpr uint16_t kPDcs = 0x442C;
inline constexpr uint16_t kPDxaFromText = 0x842F;
// Its four-byte operand is a position in the data stream, for property lists too long for a run
// page. TryPlace fits at most 486 bytes: one run's entries take 21, and the padded 488-byte block
// then starts at 22.
inline constexpr uint16_t kPHugePapx = 0x6646;
inline constexpr uint16_t kPFTtp = 0x2417;

// Table row properties.
inline constexpr uint16_t kTDxaGapHalf = 0x9602;
// An exception among the variable-length operators: its count takes two bytes and is one more than
// the number of bytes after it.
inline constexpr uint16_t kTDefTable = 0xD608;
// The sign matters: a positive height is a minimum, a negative one is exact.
inline constexpr uint16_t kTDyaRowHeight = 0x9407;
// 0xF614 >> 13 is 7, a three-byte operand: a unit byte, then a two-byte width.
inline constexpr uint16_t kTTableWidth = 0xF614;
inline constexpr uint16_t kTFCantSplit90 = 0x3403;
inline constexpr uint16_t kTTableHeader = 0x3404;
inline constexpr uint16_t kTJc90 = 0x5400;
inline constexpr uint16_t kTJc = 0x548A;
inline constexpr uint16_t kTDefTableShd80 = 0xD609;
inline constexpr uint16_t kTSetShdTable = 0xD660;
inline constexpr uint16_t kTCellPadding = 0xD632;
inline constexpr uint16_t kTCellPaddingDefault = 0xD634;
inline constexpr uint16_t kTWidthIndent = 0xF661;
inline constexpr uint16_t kTCellBrcType = 0xD662;
inline constexpr uint16_t kTBrcTopCv = 0xD61A;
// A count byte ends at 255 and each cell's shading takes 10 bytes, so a wide row is split: 22
// cells (220 bytes) here, the following ones in the 2nd and 3rd operators.
inline constexpr uint16_t kTDefTableShd = 0xD612;
inline constexpr uint16_t kTDefTableShd2nd = 0xD616;
inline constexpr uint16_t kTDefTableShd3rd = 0xD617;
inline constexpr uint16_t kTDefTableShdRaw = 0xD670;
inline constexpr uint16_t kTDefTableShdRaw2nd = 0xD671;
inline constexpr uint16_t kTDefTableShdRaw3rd = 0xD672;

} // namespace vel::docsprm
