/*
 * Turns a tree of drawing records into bytes, low byte first, and packs dates and page-number
 * codes into the file's integers. AddChild and AddProperty only gather content; WriteTo then walks
 * the tree depth first, taking each length from TotalSize just before the header goes out. The
 * content must therefore be complete before the root is written. The date and number functions
 * keep no state.
 */
#include "formats/export/doc/DocRecords.h"

#include <chrono>
#include <cmath>

namespace vel {

namespace {

constexpr uint16_t kContainerVersion = 0xF;

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, uint16_t(value));
    Put16(out, uint16_t(value >> 16));
}

} // namespace

TEscherRecord::TEscherRecord(uint16_t verInstance, uint16_t recordType)
    : VerInstance(verInstance)
    , RecordType(recordType)
{
}

TEscherRecord& TEscherRecord::AddChild(uint16_t verInstance, uint16_t recordType)
{
    Children.push_back(std::make_unique<TEscherRecord>(verInstance, recordType));
    // The reference stays valid when more children are added, because the vector moves only the
    // owning pointers.
    return *Children.back();
}

void TEscherRecord::AddProperty(uint16_t propertyId, uint32_t value)
{
    Put16(Data, propertyId);
    Put32(Data, value);
    // The count lives in the upper 12 bits, so the record must start with instance 0: 0x0003
    // becomes 0x0013, then 0x0023.
    const uint16_t instance = uint16_t(VerInstance >> 4);
    VerInstance = uint16_t(((instance + 1) << 4) | 3);
}

uint64_t TEscherRecord::TotalSize() const
{
    uint64_t size = 8 + Data.size();
    for (const auto& child : Children)
        size += child->TotalSize();
    return size;
}

void TEscherRecord::WriteTo(std::vector<uint8_t>& out)
{
    // The length leaves out the record's own header but counts those of its children. Data is
    // counted whatever the version, so a container's must stay empty.
    Length = uint32_t(TotalSize() - 8);
    Put16(out, VerInstance);
    Put16(out, RecordType);
    Put32(out, Length);
    // A container (version 15) has no bytes of its own.
    if ((VerInstance & 0xF) != kContainerVersion)
        out.insert(out.end(), Data.begin(), Data.end());
    for (const auto& child : Children)
        child->WriteTo(out);
}

uint32_t DateTimeToDttm(double dateTime)
{
    if (dateTime == 0 || !std::isfinite(dateTime))
        return 0;
    using namespace std::chrono;
    constexpr sys_days kEpoch = year(1899) / 12 / 30;
    // Whole minutes, rounded to the nearest so that a time stored as a binary fraction does not
    // lose a minute.
    const double minutes = std::floor(dateTime * 1440.0 + 1e-6);
    const int64_t allMinutes = int64_t(minutes);
    // Rounds down for times before the epoch as well: -1 minute gives day -1 and minute 1439, not
    // a negative time.
    const int64_t days = allMinutes >= 0 ? allMinutes / 1440 : -((-allMinutes + 1439) / 1440);
    const int64_t minuteOfDay = allMinutes - days * 1440;
    const year_month_day date { kEpoch + std::chrono::days(days) };
    const int years = int(date.year()) - 1900;
    // The year has nine bits, so the range ends at 511, the year 2411.
    if (years < 0 || years > 511)
        return 0;
    // 2.5 is noon on 1 January 1900 and packs to 0x10B00.
    return (uint32_t(years) << 20) | (unsigned(date.month()) << 16) | (unsigned(date.day()) << 11)
        | (uint32_t(minuteOfDay / 60) << 6) | uint32_t(minuteOfDay % 60);
}

int32_t PageNumberFormatToNfc(int32_t code)
{
    // Subtracting from 5 swaps 1 with 4 and 2 with 3, so the function is its own inverse for these
    // codes.
    return code >= 1 && code <= 4 ? 5 - code : 0;
}

int32_t NfcToPageNumberFormat(int32_t code)
{
    return PageNumberFormatToNfc(code);
}

} // namespace vel
