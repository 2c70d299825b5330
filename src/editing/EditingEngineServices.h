// The engine services that the editing engine answers: list numbering for the document
// (IListNumbering) and the command executor (ICommandExecutor), told when a document is freed.
#pragma once

namespace vel {

struct TEngineServices;

// Sets the members of the set that this layer implements (and those of the layers below it).
void ProvideEditingServices(TEngineServices& services);

} // namespace vel
