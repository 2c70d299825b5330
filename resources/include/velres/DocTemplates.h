// The built-in document templates compiled into the program: "Normal.rtf" for new documents and
// "Plain.rtf" for new plain-text documents.
#pragma once

#include <string_view>

namespace vel::res {

extern const std::string_view kNormalTemplateRtf;
extern const std::string_view kPlainTemplateRtf;

} // namespace vel::res
