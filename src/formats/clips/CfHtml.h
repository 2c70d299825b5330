// The clipboard's HTML in the form other desktop programs exchange it as "HTML Format": the page
// preceded by a fixed-width header that gives the byte offsets of the whole page and of the fragment
// between the "<!--StartFragment-->" and "<!--EndFragment-->" comments.
#pragma once

#include <string>
#include <string_view>

namespace vel {

// The header's length: every number in it has exactly ten digits, so it never changes.
inline constexpr size_t kCfHtmlHeaderLength = 105;

// The page with its header in front. A page without both fragment comments takes the whole page as
// its fragment; an empty page gives an empty result.
std::string WrapHtmlFragment(std::string_view page);

} // namespace vel
