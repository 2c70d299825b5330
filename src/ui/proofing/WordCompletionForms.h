// The word-completion dialog: the options and word list of the typing language.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vel {

class TSpellchecker;

// The options dialog: the string-list editor over the language's typed words and phrases, with the
// word-completion switches above it (put back on Cancel). The words kept on OK, nullopt on Cancel.
std::optional<std::vector<std::u16string>> EditWordCompletion(
    TSpellchecker& checker, const std::vector<std::u16string>& words, QWidget* parent);

} // namespace vel
