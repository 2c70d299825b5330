// Bounds-checked little-endian reading of metafile records, shared by the EMF and WMF players.
#pragma once

#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace vel {

class TRecordReader {
public:
    explicit TRecordReader(std::span<const uint8_t> bytes)
        : b_(bytes)
    {
    }

    size_t Size() const { return b_.size(); }
    bool Has(size_t offset, size_t count) const { return offset <= b_.size() && count <= b_.size() - offset; }
    // Reads answer 0 outside the record, so a short record can never read past its end.
    uint8_t U8(size_t at) const { return Has(at, 1) ? b_[at] : 0; }
    uint16_t U16(size_t at) const { return Has(at, 2) ? uint16_t(b_[at] | (b_[at + 1] << 8)) : 0; }
    int16_t I16(size_t at) const { return int16_t(U16(at)); }
    uint32_t U32(size_t at) const
    {
        return Has(at, 4) ? uint32_t(b_[at]) | (uint32_t(b_[at + 1]) << 8) | (uint32_t(b_[at + 2]) << 16)
                | (uint32_t(b_[at + 3]) << 24)
                          : 0;
    }
    int32_t I32(size_t at) const { return int32_t(U32(at)); }
    float F32(size_t at) const
    {
        const uint32_t v = U32(at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    std::span<const uint8_t> Span(size_t at, size_t count) const
    {
        return Has(at, count) ? b_.subspan(at, count) : std::span<const uint8_t>();
    }
    // `count` points of two int32 (or int16) at an offset; false when they do not fit.
    bool Points32(size_t at, uint64_t count, std::vector<TPoint>& out) const
    {
        if (count > b_.size() / 8 || !Has(at, size_t(count) * 8))
            return false;
        out.resize(size_t(count));
        for (size_t i = 0; i < count; ++i)
            out[i] = { I32(at + i * 8), I32(at + i * 8 + 4) };
        return true;
    }
    bool Points16(size_t at, uint64_t count, std::vector<TPoint>& out) const
    {
        if (count > b_.size() / 4 || !Has(at, size_t(count) * 4))
            return false;
        out.resize(size_t(count));
        for (size_t i = 0; i < count; ++i)
            out[i] = { I16(at + i * 4), I16(at + i * 4 + 2) };
        return true;
    }

private:
    std::span<const uint8_t> b_;
};

} // namespace vel
