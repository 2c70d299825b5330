// A label whose text marks an access key ("&Width:") shows the "&" as it stands and its key does
// nothing until it has a buddy. Dialogs that lay each label out just before the control it names
// give every such label that control as its buddy in one pass.
#pragma once

class QWidget;

namespace vel {

// Every label below `root` with an access key and no buddy gets the control laid out after it: the
// next cell of its grid row, else the next item of its box layout. Labels with no such control keep
// none.
void BuddyLabels(QWidget& root);

} // namespace vel
