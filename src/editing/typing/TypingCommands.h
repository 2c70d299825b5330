// The executor's workers of the typing and deleting work: typing text and content, deleting and
// replacing text, joining, splitting and sorting paragraphs, the overtyping of a multi-range
// selection and the fast-navigation slots.
#pragma once

namespace vel {

void RegisterTypingCommands();

} // namespace vel
