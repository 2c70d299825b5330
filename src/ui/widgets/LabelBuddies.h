// A label whose text marks an access key ("&Width:") shows the "&" as it stands and its key does
// nothing until it has a buddy. Dialogs that lay each label out just before the control it names
// give every such label that control as its buddy in one pass.
#pragma once

class QString;
class QWidget;

namespace vel {

// Every label below `root` with an access key and no buddy gets the control laid out after it: the
// next cell of its grid row, else the next item of its box layout. A label with no such control
// (a unit after a field) shows its text without the marks: "&&" as one ampersand, no underline.
void BuddyLabels(QWidget& root);

// The text as a label without a buddy should show it: "&&" as "&", the mark before a letter dropped.
QString WithoutAccessKeyMarks(const QString& text);

} // namespace vel
