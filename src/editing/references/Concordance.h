// The pairs of a concordance document for Index AutoMark: the words to find and the index entries
// they get, read from the document's first two-column table.
#pragma once

#include <string>
#include <vector>

namespace vel {

class TDoc;

struct TConcordance {
    std::vector<std::u16string> Texts; // the words to find
    std::vector<std::u16string> Instructions; // the XE instruction each gets
};

// Reads the first table whose first row has two cells: each row of two cells holding one paragraph
// each gives a pair (first column the text to find, second the entry), both trimmed; rows with an
// empty text and repeated texts to find are skipped. False when the document has no such table.
bool ReadConcordance(const TDoc& doc, TConcordance& out);

} // namespace vel
