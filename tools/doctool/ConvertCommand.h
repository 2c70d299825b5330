// doctool convert IN OUT [OPTIONS]: loads IN through the program's load method and saves it through
// its save method in the format named by OUT's extension (".rtf" RTF, ".docx" DOCX, ".txt" plain
// text, ".cod" the password-protected format, ".htm" or ".html" a web page with its pictures in a
// folder beside it, as Save As Web Page writes it), or exports it through the PDF export (".pdf").
// Passwords come from standard input, one per line: an encrypted input's first, then a ".cod"
// output's. PDF options: "--pdfa" (PDF/A), "--password-stdin" (encrypt with the next line of standard
// input), "--no-outlines".
#pragma once

#include <span>

namespace vel {

// Runs the command with its two file arguments and options; 0 on success, 1 when loading or saving
// failed, 2 for an output extension that names no writable format or an unknown option.
int RunConvertCommand(const char* in, const char* out, std::span<char* const> options = {});

} // namespace vel
