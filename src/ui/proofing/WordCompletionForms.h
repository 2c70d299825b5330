// The word-completion commands: the options and word list of the typing language (863) and adding
// the selection to the word list (864).
#pragma once

class QWidget;

namespace vel {

class TDoc;

// The options dialog: the string-list editor over the language's typed words and phrases, with the
// word-completion switches above it. True on OK.
bool EditWordCompletion(TDoc& doc, QWidget* parent);
void InstallWordCompletionCommandUi(QWidget& mainWindow);

} // namespace vel
