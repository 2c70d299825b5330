// Small documents with index entries that the tests of the Index panel read through the load method.
#pragma once

namespace vel::test {

// Four entries: plain, with a subentry, an identifier and bold numbers, a page range over a bookmark
// with italic numbers, and a cross-reference.
inline constexpr const char* kIndexEntriesRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24\n"
      "\\pard Apples{\\field{\\*\\fldinst XE \"Apples\"}{\\fldrslt }} grow on trees.\\par\n"
      "\\pard Bears{\\field{\\*\\fldinst XE \"mammals:bears\" \\\\f \"zoo\" \\\\b}{\\fldrslt }} "
      "sleep.\\par\n"
      "\\pard {\\*\\bkmkstart range}Cherries{\\*\\bkmkend range}{\\field{\\*\\fldinst XE "
      "\"Cherries\" \\\\r \"range\" \\\\i}{\\fldrslt }} and dates{\\field{\\*\\fldinst XE "
      "\"Dates\" \\\\t \"See Fruit\"}{\\fldrslt }}.\\par\n"
      "}";

} // namespace vel::test
