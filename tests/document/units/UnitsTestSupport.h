// Helpers shared by the tests of units, descriptions, instructions and styles: a guard that restores
// the measurement unit and decimal separator, and fake format services with a few fonts, colours,
// tab tables, lists and border sets.
#pragma once

#include "document/units/FormatServices.h"
#include "document/units/MeasureUnits.h"

#include <map>

namespace vel::test {

// Makes formatting tests independent of global settings. One object saves the unit and the decimal
// separator, sets the unit it is given, and writes both back when it dies, so a test may change
// the separator freely in between. The fake services answer from public maps, read at the moment
// of each call, so a test can fill them before or after installing the fake. The scope object
// registers the fake by address, so the fake has to outlive it.
class TUnitGuard {
public:
    explicit TUnitGuard(TMeasureUnit unit)
        : savedUnit_(CurrentMeasureUnit())
        , savedSeparator_(DecimalSeparator())
    {
        SetCurrentMeasureUnit(unit);
    }
    ~TUnitGuard()
    {
        SetCurrentMeasureUnit(savedUnit_);
        SetDecimalSeparator(savedSeparator_);
    }
    // A copy would write the saved values back a second time, at its own end.
    TUnitGuard(const TUnitGuard&) = delete;
    TUnitGuard& operator=(const TUnitGuard&) = delete;

private:
    TMeasureUnit savedUnit_;
    char savedSeparator_;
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
        // A colour not in the map gets the name that the base class works out, not an empty
        // string.
        return it == colors.end() ? IFormatServices::ColorName(color) : it->second;
    }
    std::vector<TTabStopInfo> TabStops(int32_t index) const override
    {
        const auto it = tabs.find(index);
        return it == tabs.end() ? std::vector<TTabStopInfo> {} : it->second;
    }
    TListShape ListShape(TListHandle list) const override
    {
        const auto it = lists.find(list);
        return it == lists.end() ? TListShape::None : it->second;
    }
    // A handle not in the map has shape None, so it counts as single-level too.
    bool IsSingleLevelList(TListHandle list) const override { return ListShape(list) != TListShape::MultiLevel; }
    bool ListLevelIndents(TListHandle list, int level, int32_t& first, int32_t& left) const override
    {
        // For an unknown list both outputs keep the values the caller gave them.
        if (lists.find(list) == lists.end())
            return false;
        first = -360;
        // Level 0 gives 720 and level 2 gives 2160, while the first-line value stays -360 for each
        // level.
        left = 720 * (level + 1);
        return true;
    }
    bool BorderSides(int32_t index, std::array<TBorderSideInfo, kBorderSideCount>& sides) const override
    {
        const auto it = borders.find(index);
        if (it == borders.end())
            return false;
        sides = it->second;
        return true;
    }
    std::string HotKeyToText(uint32_t hotKey) const override { return hotKey == 0x31 ? "Ctrl+1" : "?"; }
    bool AltKeyHeld() const override { return altHeld; }

    std::map<TFontHandle, std::u16string> fonts;
    // The cast is needed because 0xFF000000 does not fit a signed 32-bit key, and braces refuse a
    // narrowing conversion.
    std::map<int32_t, std::string> colors {{0x0000FF, "Red"}, {int32_t(0xFF000000u), "Auto"}};
    std::map<int32_t, std::vector<TTabStopInfo>> tabs;
    std::map<TListHandle, TListShape> lists;
    std::map<int32_t, std::array<TBorderSideInfo, kBorderSideCount>> borders;
    bool altHeld = false;
};

// Installs the fake services for the lifetime of the object.
class TFormatServicesScope {
public:
    explicit TFormatServicesScope(IFormatServices& services) { SetFormatServices(&services); }
    // Puts null back, not the services that were set before, so an outer scope is no longer in
    // effect once an inner one ends.
    ~TFormatServicesScope() { SetFormatServices(nullptr); }
    TFormatServicesScope(const TFormatServicesScope&) = delete;
    TFormatServicesScope& operator=(const TFormatServicesScope&) = delete;
};

} // namespace vel::test
