// List numbering: every listed paragraph's number computed from its list and level, its label text
// built from the level's template, and its label paragraph filled (TDoc::RenumberLists and the list
// number formats; the TDoc methods are declared with the document).
#pragma once

namespace vel {

class TDoc;

// Set whenever renumbering changed a label; the list panels read and clear it to refresh themselves.
bool& ListsChanged();

// Installs TDoc::RenumberLists as the model's renumbering hook (the engine's set-up does it).
void InstallListNumbering();

} // namespace vel
