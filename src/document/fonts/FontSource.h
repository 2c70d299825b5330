// The system's fonts through fontconfig: enumeration of the installed families, matching a face
// name and style to a font file (with the system's aliases, so "Arial" finds its metric-compatible
// face), finding a font for a character, and fonts added for this process only.
#pragma once

#include "platform/Charsets.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel {

struct TEnumeratedFace {
    std::u16string family;
    int32_t charSet = kAnsiCharSet; // ANSI covers Latin; symbol fonts; default for neither
    int32_t pitchAndFamily = 0;
};

// Every scalable (outline) family the system knows, each family name once, in the order fontconfig
// lists them. Names starting with "@" (vertical variants) and empty names are left out.
std::vector<TEnumeratedFace> EnumerateSystemFaces();
// Loads the system's font configuration now (its files take several milliseconds to read), so that
// the first match, the toolkit's or the program's, finds it loaded. Safe on any thread.
void LoadFontConfiguration();

struct TMatchedFace {
    std::filesystem::path file;
    int32_t index = 0;
    std::string family;
    bool bold = false; // the face itself is bold
    bool italic = false; // the face itself is italic or oblique
};
// The font file that draws the name in the style; none when the system has no fonts at all.
// Answers are kept by requested name and style until the installed fonts change (the calls below
// that add, clear or rescan fonts forget them).
std::optional<TMatchedFace> MatchSystemFace(const std::u16string& family, bool bold, bool italic);

// The family of an installed font that has a glyph for the character, preferring fonts like
// `preferred`; empty when none has.
std::u16string SystemFamilyForChar(char32_t ch, const std::u16string& preferred);

// Fonts private to this process (a portable copy's own fonts). False when the file was refused.
bool AddProcessFontFile(const std::filesystem::path& file);
void ClearProcessFonts();
// Re-reads the system's font folders when they changed.
void RescanSystemFonts();

} // namespace vel
