// Plain-text output of a document or a range of it, in one of the document text encodings and
// line-break styles: paragraph marks, cells, breaks and special characters become plain characters,
// and list labels are written in front of list paragraphs.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

class TDocSaveState;

// Writes the options' range; 0 on success. Output errors pass on as exceptions.
int WritePlainText(TDocSaveState& state);

// The bytes of UTF-16 text in a text encoding (0 UTF-8, 1 UTF-8 (no mark here), 2 UTF-16 LE,
// 3 UTF-16 BE, 4-11 code pages 1250-1257), appended to `out`.
void EncodePlainText(std::u16string_view text, int32_t encoding, std::string& out);

} // namespace vel
