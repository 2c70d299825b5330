// doctool spell FILE [--lang TAG]: loads FILE through the program's load method and runs the
// program's background spell check over it without a window. Prints each misspelt word with its
// paragraph and offset and its first suggestions, then a summary line. --lang (en-US, en-GB, fr, de
// or a numeric language id) checks every word in that language instead of its own.
#pragma once

namespace vel {

// 0 on success (also when words are misspelt), 1 when loading failed, 2 for bad arguments.
int RunSpellCommand(int argc, char** argv);

} // namespace vel
