#pragma once

namespace vel {

// doctool batch SRC DEST FORMAT [--subfolders]: the batch conversion of the File menu without a
// window. Every document type is converted; the password of a COD target comes from standard input.
// Exit status 0 when every file was converted, 1 when some were not (listed on standard error), 2 for
// a refused request.
int RunBatchCommand(int argc, char** argv);

} // namespace vel
