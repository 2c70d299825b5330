// Helpers shared by the tests of format descriptions, measurement, fields and styles: a guard that sets
// the measurement unit and a "." decimal separator and restores both, and fake format services with a
// few fonts and colour names.
#pragma once

#include "document/descriptions/FormatServices.h"
#include "document/measurement/MeasureUnits.h"
#include "services/EngineServices.h"

#include <map>
#include <string>

namespace vel::test {

class TUnitGuard {
public:
    explicit TUnitGuard(TMeasureUnit unit)
        : savedUnit_(CurrentMeasureUnit())
        , savedSeparator_(DecimalSeparator())
    {
        SetCurrentMeasureUnit(unit);
        SetDecimalSeparator(".");
    }
    ~TUnitGuard()
    {
        SetCurrentMeasureUnit(savedUnit_);
        SetDecimalSeparator(savedSeparator_);
    }
    TUnitGuard(const TUnitGuard&) = delete;
    TUnitGuard& operator=(const TUnitGuard&) = delete;

private:
    TMeasureUnit savedUnit_;
    std::string savedSeparator_;
};

class TFakeFormatServices : public IFormatServices {
public:
    std::u16string FontFaceName(TFontHandle font) const override
    {
        const auto it = fonts.find(font);
        return it == fonts.end() ? std::u16string() : it->second;
    }
    bool IsSymbolFontName(const std::u16string& face) const override { return face == u"Wingdings"; }
    std::string ColorName(int32_t color) const override
    {
        const auto it = colors.find(color);
        return it == colors.end() ? IFormatServices::ColorName(color) : it->second;
    }
    std::string HotKeyToText(uint32_t hotKey) const override { return hotKey == 0x31 ? "Ctrl+1" : "?"; }
    bool AltKeyHeld() const override { return altHeld; }

    std::map<TFontHandle, std::u16string> fonts;
    std::map<int32_t, std::string> colors { { 0x0000FF, "Red" }, { int32_t(0xFF000000u), "Auto" } };
    bool altHeld = false;
};

// Installs the fake services over the current ones for the lifetime of the object.
class TFormatServicesScope {
public:
    explicit TFormatServicesScope(IFormatServices& services)
        : scope_(With(services))
    {
    }

private:
    static TEngineServices With(IFormatServices& services)
    {
        TEngineServices all = InstalledEngineServices();
        all.FormatNames = &services;
        return all;
    }
    TEngineServicesScope scope_;
};

} // namespace vel::test
