// doctool convert IN OUT: loads IN through the program's load method and saves it through its save
// method in the format named by OUT's extension (".rtf" RTF, ".txt" plain text, ".htm" or ".html" a web
// page with its pictures in a folder beside it, as Save As Web Page writes it).
#pragma once

namespace vel {

// Runs the command with its two file arguments; 0 on success, 1 when loading or saving failed, 2 for
// an output extension that names no writable format.
int RunConvertCommand(const char* in, const char* out);

} // namespace vel
