#include "document/measurement/RulerGrid.h"

#include "document/descriptions/FormatServices.h"
#include "document/measurement/MeasureUnits.h"
#include "document/model/CharFormat.h"
#include "platform/Rounding.h"

#include <cstdlib>

namespace vel {

namespace {

// Snap distance below which a target edge beats the grid.
constexpr int64_t kTargetReach = 96;

// Half a ruler division in hundredths of each unit: cm 1 in 4 divisions, inch 1 in 8, points 36 in
// 6, picas 6 in 6, mm 20 in 10.
constexpr double kStepHundredths[kMeasureUnitCount] = { 12.5, 6.25, 300.0, 50.0, 100.0 };

// Twips per hundredth of each unit (the inverse of the unit converters' ratios).
constexpr double kTwipsPerHundredth[kMeasureUnitCount]
    = { 720.0 / 127, 72.0 / 5, 1.0 / 5, 12.0 / 5, 72.0 / 127 };

} // namespace

double RulerGridStep(int unit)
{
    if (unit < 0 || unit >= kMeasureUnitCount)
        unit = 0;
    return kStepHundredths[unit] * kTwipsPerHundredth[unit];
}

int32_t SnapToRulerGrid(
    int32_t position, int32_t extraTarget, const std::vector<int32_t>& targets, bool altAllowed)
{
    if (altAllowed && FormatServices().AltKeyHeld())
        return position;
    const int unit = int(CurrentMeasureUnit());
    // Rounded in hundredths of the unit and converted back, so that the result is a length the ruler
    // shows exactly (90 twips for a sixteenth of an inch, 71 for an eighth of a centimetre).
    const double hundredths = position / kTwipsPerHundredth[unit];
    const double steps = double(RoundHalfEven64(hundredths / kStepHundredths[unit]));
    const int32_t rounded = RoundHalfEven(steps * kStepHundredths[unit] * kTwipsPerHundredth[unit]);

    int64_t reach = std::llabs(int64_t(rounded) - position);
    if (reach < kTargetReach)
        reach = kTargetReach;
    int32_t best = rounded;
    int64_t bestDistance = reach;
    auto consider = [&](int32_t target) {
        if (target == kUnset32)
            return;
        const int64_t d = std::llabs(int64_t(target) - position);
        if (d < bestDistance) {
            bestDistance = d;
            best = target;
        }
    };
    consider(extraTarget);
    for (int32_t t : targets)
        consider(t);
    return best;
}

} // namespace vel
