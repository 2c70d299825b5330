// A font face with chosen metrics and advances, for tests that need exact layout numbers: every
// character has a known width, the face a known ascent and descent. It draws each glyph as a
// filled box of its advance and the ascent, so pictures of laid-out text stay readable.
#pragma once

#include "platform/graphics/FontFace.h"

#include <map>

namespace vel {

// The family name, metrics, advances, kerning and unmapped characters of a fixed-metrics face.
struct TFixedMetricsFaceDescription {
    std::string family = "Fixed Test";
    int32_t unitsPerEm = 1000;
    int32_t ascent = 800; // both the platform (win) and the Mac ascent
    int32_t descent = 200; // positive; the Mac descent is its negative
    int32_t lineGap = 0; // the Mac line gap
    int32_t defaultAdvance = 500; // of every character not listed below
    std::map<char32_t, int32_t> advances; // per character
    std::vector<TDesignKernPair> kerning; // sorted or not; the face sorts them
    std::u32string missing; // characters the face does not map
    bool isSymbol = false;
};

TFontFacePtr MakeFixedMetricsFace(const TFixedMetricsFaceDescription& desc);

} // namespace vel
