// doctool render FILE OUTDIR [--zoom PERCENT]: lays the document out and paints every page to
// OUTDIR/page-NNN.png. FILE "sample" renders a built-in sample (a table, a two-level list, a
// footnote, the underline styles and a selection).
#pragma once

namespace vel {

// Runs the command with the arguments after "render"; 0 on success, 1 when the document could not
// be read or a page not written, 2 for bad arguments.
int RunRenderCommand(int argc, char** argv);

} // namespace vel
