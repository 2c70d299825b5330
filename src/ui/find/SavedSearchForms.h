// The saved-search and batch dialogs of the find window: Save Search As, the list of saved searches
// (rename, delete, description; or choosing one), the batch editor, and running a batch over the open
// documents.
#pragma once

#include <cstddef>

class QWidget;

namespace vel {

void SaveSearchAs(QWidget* parent);
// Edits the list (choosing = false) or lets the user choose a search: its index, or -1.
int EditSavedSearches(QWidget* parent, bool choosing);
void EditBatches(QWidget* parent);
void RunBatch(QWidget* parent, size_t batchIndex);

} // namespace vel
