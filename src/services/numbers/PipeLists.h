// Lists of lines kept in one settings value: the lines are joined with "||".
#pragma once

#include <string>
#include <string_view>

namespace vel {

// Every "||" becomes CR LF.
std::string PipesToLines(std::string_view text);
std::u16string PipesToLinesW(std::u16string_view text);

// Every line break becomes "||". CR LF is the break the stored lists were written with; a lone LF
// (what the text controls of this platform hand back) and a lone CR count as one break too.
std::string LinesToPipes(std::string_view text);
std::u16string LinesToPipesW(std::u16string_view text);

} // namespace vel
