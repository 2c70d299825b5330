// Lengths in the user's measurement unit. Documents keep twips; the user sees centimetres, inches,
// points, picas or millimetres, and edit fields handle them as hundredths of the unit.
#pragma once

#include <cstdint>
#include <string>

namespace vel {

enum class TMeasureUnit : uint8_t { Centimeter = 0, Inch = 1, Point = 2, Pica = 3, Millimeter = 4 };
inline constexpr int kMeasureUnitCount = 5;

// The unit lengths are shown in. It is a user setting; the settings record pushes it here when loaded.
TMeasureUnit CurrentMeasureUnit();
void SetCurrentMeasureUnit(TMeasureUnit unit);

// The decimal separator of the system's number notation (the user's locale until set), used when a
// length is written as text. UTF-8.
const std::string& DecimalSeparator();
void SetDecimalSeparator(std::string separator);

// Twips -> hundredths of a unit and back, rounded to the nearest integer with halves away from zero.
int32_t TwipsToCentimeters(int32_t twips);
int32_t TwipsToInches(int32_t twips);
int32_t TwipsToPoints(int32_t twips); // exact: one twip is five hundredths of a point
int32_t TwipsToPicas(int32_t twips);
int32_t TwipsToMillimeters(int32_t twips);
int32_t CentimetersToTwips(int32_t hundredths);
int32_t InchesToTwips(int32_t hundredths);
int32_t PointsToTwips(int32_t hundredths);
int32_t PicasToTwips(int32_t hundredths);
int32_t MillimetersToTwips(int32_t hundredths);

// The same for a given unit and for the current one.
int32_t TwipsToUnits(int32_t twips, TMeasureUnit unit);
int32_t UnitsToTwips(int32_t hundredths, TMeasureUnit unit);
int32_t TwipsToUnits(int32_t twips);
int32_t UnitsToTwips(int32_t hundredths);

// The unit's name as it follows a number (" cm", the inch mark, " pt", " pi", " mm").
std::string GetUnitName(TMeasureUnit unit);
std::string GetUnitName();

// Hundredths written in the shortest decimal form with at most two decimals ("2.54", "1.5", "3").
std::string FormatHundredths(int32_t hundredths);

// A length in the current unit followed by its name: centimetres, inches and picas with up to two
// decimals, points and millimetres as whole numbers.
std::string FormatMeasure(int32_t twips, TMeasureUnit unit);
std::string FormatMeasure(int32_t twips);

} // namespace vel
