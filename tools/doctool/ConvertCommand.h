// doctool convert IN OUT [OPTIONS]: loads IN through the program's load method and saves it through
// its save method in the format named by OUT's extension (".rtf" RTF, ".docx" DOCX, ".txt" plain
// text, ".htm" or ".html" a web page with its pictures in a folder beside it, as Save As Web Page
// writes it), or exports it through the PDF export (".pdf"). PDF options: "--pdfa" (PDF/A),
// "--password-stdin" (encrypt with the password on the first line of standard input), "--no-outlines".
#pragma once

#include <span>

namespace vel {

// Runs the command with its two file arguments and options; 0 on success, 1 when loading or saving
// failed, 2 for an output extension that names no writable format or an unknown option.
int RunConvertCommand(const char* in, const char* out, std::span<char* const> options = {});

} // namespace vel
