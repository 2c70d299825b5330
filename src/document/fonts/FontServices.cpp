#include "document/fonts/FontServices.h"

#include "document/fonts/FontManager.h"
#include "services/EngineServices.h"

#include <stdexcept>

namespace vel {

namespace {

// The model's font questions, answered by the font manager of the running engine. The manager is
// made at the engine's set-up and freed at its teardown, so it is looked up at each question.
class TFontManagerModelFonts final : public IModelFontServices {
public:
    TFontHandle DefaultFont() const override { return Manager().DefaultFont(); }
    bool IsSymbolFont(TFontHandle font) const override { return Manager().IsSymbolFont(font); }
    bool IsInstalledFont(TFontHandle font) const override { return Manager().IsInstalledFont(font); }
    void AddFontUser(TFontHandle font, int32_t docSerial) override { Manager().AddFontUser(font, docSerial); }
    TFontHandle FindFontForChar(char32_t ch, TFontHandle font) override
    {
        return Manager().FindFontForChar(ch, font);
    }

private:
    static TFontManager& Manager()
    {
        TFontManager* manager = FontManager();
        if (!manager)
            throw std::logic_error("Fonts were asked for while the engine is not set up.");
        return *manager;
    }
};

} // namespace

void ProvideFontServices(TEngineServices& services)
{
    static TFontManagerModelFonts fonts;
    services.ModelFonts = &fonts;
}

} // namespace vel
