// doctool find FILE PATTERN [--wildcards] [--case] [--whole] [--replace TEXT OUT]: loads FILE through
// the program's load method and runs the program's search over it as the find window does: prints
// the number of occurrences and the first ones with their story, paragraph and offset; with
// --replace, replaces every occurrence in one pass of Replace All and saves OUT in the format of its
// extension (".rtf", ".docx", ".txt").
#pragma once

namespace vel {

// 0 on success (also when nothing was found), 1 when loading or saving failed or a replace changed
// none of the occurrences found (OUT is then not written), 2 for bad arguments or an invalid pattern
// or replacement.
int RunFindCommand(int argc, char** argv);

} // namespace vel
