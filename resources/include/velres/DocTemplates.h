// The built-in document templates compiled into the program: "Normal.rtf" for new documents and
// "Plain.rtf" for new plain-text documents; and the built-in List Gallery, whose list table holds the
// ready-made bulleted, numbered and outline lists.
#pragma once

#include <string_view>

namespace vel::res {

extern const std::string_view kNormalTemplateRtf;
extern const std::string_view kPlainTemplateRtf;
extern const std::string_view kListGalleryTemplateRtf;
// The envelope fonts: the styles "envelope address" and "envelope return" of new envelopes.
extern const std::string_view kEnvAddrFontTemplateRtf;
// The Index dialog's sample: some thirty pages of text with index entries (subentries, a
// cross-reference and a page range) from which the dialog's preview builds an index.
extern const std::string_view kIndexPreviewTemplateRtf;
// The built-in Format Palette: a style sheet of "Normal" and the 22 ready-made formats.
extern const std::string_view kFormatPaletteTemplateRtf;

} // namespace vel::res
