/*
 * Answers font questions through a replaceable pointer that starts at a neutral object, so a
 * caller gets usable defaults before any service is set.
 */
#include "document/model/ModelFontServices.h"

namespace vel {

namespace {

class TNeutralFontServices final : public IModelFontServices {
public:
    TFontHandle DefaultFont() const override { return kNilHandle; }
    bool IsSymbolFont(TFontHandle) const override { return false; }
    bool IsInstalledFont(TFontHandle) const override { return true; }
    void AddFontUser(TFontHandle, int32_t) override {}
    TFontHandle FindFontForChar(char32_t, TFontHandle font) override { return font; }
};

TNeutralFontServices gNeutral;
IModelFontServices* gServices = &gNeutral;

} // namespace

IModelFontServices& ModelFontServices() { return *gServices; }

// Null brings back the neutral object; the service is not owned and must outlive its use.
void SetModelFontServices(IModelFontServices* services) { gServices = services ? services : &gNeutral; }

} // namespace vel
