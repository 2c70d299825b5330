// Comparing our paragraph texts with LibreOffice's plain-text export of the same document: both
// sides are normalised by the same rules (TextAgreement.cpp) and matched line by line, in order.
#pragma once

#include "document/doc/Doc.h"

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace vel::test {

// Stands for the number of a note in our text: LibreOffice prints the number where the note is
// referenced, and that number is the one thing the document itself does not hold.
inline constexpr char kNoteNumber = '\x01';

// One line made comparable: blanks collapsed, a leading list label dropped, look-alike characters
// folded (the rules are at the top of TextAgreement.cpp).
std::string NormalizeLine(std::string_view line);

// The non-empty normalised lines of LibreOffice's text export (UTF-8, with or without a BOM).
std::vector<std::string> LibreOfficeLines(std::string_view text);

// The text of one of our paragraphs as a line of a text export would show it (UTF-8, not yet
// normalised): tabs kept, a line break as '\n', other breaks as blanks, a note's number as
// kNoteNumber, pictures left out.
std::string OurParagraphLine(const TPar& par);

// The non-empty normalised lines of the main text of `doc` (notes, headers and footers left out,
// as LibreOffice's text export leaves them out).
std::vector<std::string> OurLines(const TDoc& doc);

// Whether our normalised line says what LibreOffice's does; each kNoteNumber in ours stands for
// a short label (or none) in theirs.
bool LinesAgree(std::string_view ours, std::string_view theirs);

// How far two documents' lines agree.
struct TAgreement {
    size_t agreeing = 0; // lines of theirs matched by lines of ours, in order (longest common run)
    size_t theirs = 0;
    size_t ours = 0;
    bool whole = false; // the same lines, all agreeing
    std::string firstDifference; // the first line that differs, as "ours | theirs", for the log
};

TAgreement CompareLines(const std::vector<std::string>& ours, const std::vector<std::string>& theirs);

// The figures of a check over many documents.
struct TAgreementTally {
    size_t files = 0;
    size_t wholeFiles = 0;
    size_t agreeingLines = 0;
    size_t lines = 0; // LibreOffice's lines
    std::vector<std::string> notes; // one per file that does not agree whole

    void Add(const std::string& name, const TAgreement& agreement);
    // Prints the figures (and the first difference of each file that disagrees) to `out`.
    void Print(std::ostream& out, const std::string& check) const;
};

} // namespace vel::test
