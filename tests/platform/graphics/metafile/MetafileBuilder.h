// Small builders of EMF and WMF records for the player's tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace vel::test {

class TEmfBuilder {
public:
    // A header whose reference device has 10 pixels per millimetre (1000 x 1000 pixels, 100 x 100 mm)
    // and whose frame is given in 0.01 mm.
    TEmfBuilder(int32_t frameRight = 10000, int32_t frameBottom = 5000)
    {
        Put32(1);
        Put32(88);
        for (int32_t v : { 0, 0, frameRight / 10 - 1, frameBottom / 10 - 1 })
            Put32(uint32_t(v));
        for (int32_t v : { 0, 0, frameRight, frameBottom })
            Put32(uint32_t(v));
        Put32(0x464D4520);
        Put32(0x10000);
        Put32(0); // bytes
        Put32(0); // records
        Put32(16); // handles, reserved
        for (int i = 0; i < 3; ++i)
            Put32(0);
        for (uint32_t v : { 1000u, 1000u, 100u, 100u })
            Put32(v);
        records_ = 1;
    }

    TEmfBuilder& Rec(uint32_t type, std::initializer_list<int32_t> params)
    {
        Put32(type);
        Put32(uint32_t(8 + params.size() * 4));
        for (int32_t v : params)
            Put32(uint32_t(v));
        ++records_;
        return *this;
    }

    // A record whose body is given as bytes (padded to 4).
    TEmfBuilder& Raw(uint32_t type, std::vector<uint8_t> body)
    {
        while (body.size() % 4)
            body.push_back(0);
        Put32(type);
        Put32(uint32_t(8 + body.size()));
        out_.insert(out_.end(), body.begin(), body.end());
        ++records_;
        return *this;
    }

    std::vector<uint8_t> Finish()
    {
        Rec(14, { 0, 16, 20 });
        Set32(48, uint32_t(out_.size()));
        Set32(52, records_);
        return out_;
    }

    static void Append32(std::vector<uint8_t>& b, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    }
    static void Append16(std::vector<uint8_t>& b, uint16_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }

private:
    void Put32(uint32_t v) { Append32(out_, v); }
    void Set32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out_[at + i] = uint8_t(v >> (8 * i));
    }
    std::vector<uint8_t> out_;
    uint32_t records_ = 0;
};

// EMR_EXTTEXTOUTW with the string and no advances.
inline std::vector<uint8_t> EmfTextBody(
    int32_t x, int32_t y, const std::u16string& text, uint32_t options = 0)
{
    std::vector<uint8_t> b;
    for (int32_t v : { 0, 0, -1, -1 }) // bounds
        TEmfBuilder::Append32(b, uint32_t(v));
    TEmfBuilder::Append32(b, 1); // graphics mode
    TEmfBuilder::Append32(b, 0);
    TEmfBuilder::Append32(b, 0);
    // EMRTEXT at record offset 36
    TEmfBuilder::Append32(b, uint32_t(x));
    TEmfBuilder::Append32(b, uint32_t(y));
    TEmfBuilder::Append32(b, uint32_t(text.size()));
    TEmfBuilder::Append32(b, 76); // string offset from the record start
    TEmfBuilder::Append32(b, options);
    for (int i = 0; i < 4; ++i)
        TEmfBuilder::Append32(b, 0);
    TEmfBuilder::Append32(b, 0); // no advances
    for (char16_t c : text)
        TEmfBuilder::Append16(b, uint16_t(c));
    return b;
}

// A Windows metafile with a placeable header (units per inch given) and records of 16-bit words.
class TWmfBuilder {
public:
    TWmfBuilder(int16_t right, int16_t bottom, uint16_t inch = 1440)
        : right_(right)
        , bottom_(bottom)
        , inch_(inch)
    {
    }

    TWmfBuilder& Rec(uint16_t function, std::initializer_list<int32_t> words)
    {
        Put32(uint32_t(3 + words.size()));
        Put16(function);
        for (int32_t w : words)
            Put16(uint16_t(w));
        return *this;
    }

    std::vector<uint8_t> Finish()
    {
        Rec(0, {});
        std::vector<uint8_t> out;
        const uint16_t placeable[10]
            = { 0xCDD7, 0x9AC6, 0, 0, 0, uint16_t(right_), uint16_t(bottom_), inch_, 0, 0 };
        uint16_t sum = 0;
        for (uint16_t w : placeable) {
            TEmfBuilder::Append16(out, w);
            sum ^= w;
        }
        TEmfBuilder::Append16(out, sum);
        for (uint16_t w : { uint16_t(1), uint16_t(9), uint16_t(0x300) })
            TEmfBuilder::Append16(out, w);
        TEmfBuilder::Append32(out, uint32_t(9 + body_.size() / 2));
        TEmfBuilder::Append16(out, 8);
        TEmfBuilder::Append32(out, 100);
        TEmfBuilder::Append16(out, 0);
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

private:
    void Put16(uint16_t v) { TEmfBuilder::Append16(body_, v); }
    void Put32(uint32_t v) { TEmfBuilder::Append32(body_, v); }
    int16_t right_, bottom_;
    uint16_t inch_;
    std::vector<uint8_t> body_;
};

} // namespace vel::test
