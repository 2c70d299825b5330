// The model's font questions answered as without a font registry: no default font, no symbol fonts,
// every font installed, no fallback font for any character.
#pragma once

#include "document/model/ModelFontServices.h"

namespace vel::test {

class TNoFontRegistry final : public IModelFontServices {
public:
    TFontHandle DefaultFont() const override { return kNilHandle; }
    bool IsSymbolFont(TFontHandle) const override { return false; }
    bool IsInstalledFont(TFontHandle) const override { return true; }
    void AddFontUser(TFontHandle, int32_t) override { }
    TFontHandle FindFontForChar(char32_t, TFontHandle font) override { return font; }
};

} // namespace vel::test
