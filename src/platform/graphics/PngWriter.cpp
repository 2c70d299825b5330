#include "platform/graphics/PngWriter.h"

#include "platform/graphics/Bitmap.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace vel {

namespace {

constexpr uint8_t kFilterUp = 2;
constexpr uint8_t kColourRgb = 2;
constexpr uint8_t kColourRgba = 6;

// One row as PNG samples: R, G, B (and A), alpha taken out of the premultiplied pixels.
void RowSamples(const uint32_t* pixels, int32_t width, bool alpha, uint8_t* out)
{
    if (!alpha) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[x];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
            out += 3;
        }
        return;
    }
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t p = pixels[x];
        const uint32_t a = p >> 24;
        uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (a == 0) {
            r = g = b = 0;
        } else if (a < 255) {
            r = (r * 255 + a / 2) / a;
            g = (g * 255 + a / 2) / a;
            b = (b * 255 + a / 2) / a;
        }
        out[0] = uint8_t(r > 255 ? 255 : r);
        out[1] = uint8_t(g > 255 ? 255 : g);
        out[2] = uint8_t(b > 255 ? 255 : b);
        out[3] = uint8_t(a);
        out += 4;
    }
}

} // namespace

void AppendPngNumber(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 24));
    out.push_back(uint8_t(value >> 16));
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void AppendPngChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* data, size_t size)
{
    AppendPngNumber(out, uint32_t(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0)
        out.insert(out.end(), data, data + size);
    AppendPngNumber(out, uint32_t(crc32(0, out.data() + typeAt, uInt(size + 4))));
}

namespace {

constexpr uint8_t kColourGrey = 0;
constexpr uint32_t kAdlerBase = 65521;

// The Up filter: each byte less the byte above it, eight bytes at a time (the bytes of a word
// subtracted apart, no borrow crossing from one into the next).
void UpFilter(const uint8_t* current, const uint8_t* above, uint8_t* out, size_t count)
{
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, current + i, 8);
        std::memcpy(&b, above + i, 8);
        const uint64_t d = ((a | kHigh) - (b & ~kHigh)) ^ ((a ^ ~b) & kHigh);
        std::memcpy(out + i, &d, 8);
    }
    for (; i < count; ++i)
        out[i] = uint8_t(current[i] - above[i]);
}

uint32_t Reversed(uint32_t code, int length)
{
    uint32_t out = 0;
    for (int i = 0; i < length; ++i)
        out |= ((code >> i) & 1u) << (length - 1 - i);
    return out;
}

constexpr size_t kLiteralSymbols = 286; // bytes, the end of a block, the lengths of copies
constexpr size_t kDistanceSymbols = 30;
constexpr size_t kLengthSymbols = 19; // the alphabet the code lengths of a block are written in
constexpr uint32_t kEndOfBlock = 256;
constexpr int kLongestCode = 15;
constexpr int kLongestLengthCode = 7;

// How deflate spells copies: a length of 3 to 258 bytes is a symbol from 257 on and extra bits; a
// distance of 1 to 32768 bytes back a distance symbol and extra bits.
struct TDeflateTables {
    std::array<uint16_t, 259> LengthSymbol {}; // by length
    std::array<uint16_t, 29> LengthBase { 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51,
        59, 67, 83, 99, 115, 131, 163, 195, 227, 258 };
    std::array<uint8_t, 29> LengthExtra { 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4,
        4, 5, 5, 5, 5, 0 };
    std::array<uint8_t, 32768> DistanceSymbol {}; // by distance less one
    std::array<uint16_t, 30> DistanceBase {};
    std::array<uint8_t, 30> DistanceExtra {};

    TDeflateTables()
    {
        for (uint32_t length = 3; length <= 258; ++length) {
            size_t i = LengthBase.size() - 1;
            while (LengthBase[i] > length)
                --i;
            LengthSymbol[length] = uint16_t(257 + i);
        }
        uint32_t base = 1;
        for (uint32_t code = 0; code < kDistanceSymbols; ++code) {
            const uint8_t extra = code < 4 ? 0 : uint8_t(code / 2 - 1);
            DistanceBase[code] = uint16_t(base);
            DistanceExtra[code] = extra;
            for (uint32_t d = base; d < base + (1u << extra); ++d)
                DistanceSymbol[d - 1] = uint8_t(code);
            base += 1u << extra;
        }
    }
};

const TDeflateTables& DeflateTables()
{
    static const TDeflateTables tables;
    return tables;
}

// A prefix code: each symbol's code, bit-reversed as it is written (least significant bit first), and
// its length in bits, 0 for a symbol the code leaves out.
template <size_t N> struct TPrefixCode {
    std::array<uint16_t, N> Code {};
    std::array<uint8_t, N> Bits {};

    // The canonical codes for the lengths in Bits: shorter codes first, and symbol order within a length.
    void AssignCodes()
    {
        std::array<uint16_t, 17> perLength {}, next {};
        for (uint8_t bits : Bits)
            ++perLength[bits];
        perLength[0] = 0;
        uint32_t code = 0;
        for (int bits = 1; bits <= 16; ++bits) {
            code = (code + perLength[bits - 1]) << 1;
            next[bits] = uint16_t(code);
        }
        for (size_t s = 0; s < N; ++s)
            if (Bits[s] > 0)
                Code[s] = uint16_t(Reversed(next[Bits[s]]++, Bits[s]));
    }
};

// Room for the two symbols the fixed code gives lengths to but that are never used.
using TLiteralCode = TPrefixCode<kLiteralSymbols + 2>;
using TDistanceCode = TPrefixCode<kDistanceSymbols>;

struct TFixedCode {
    TLiteralCode Literal;
    TDistanceCode Distance;
    TFixedCode()
    {
        for (size_t s = 0; s < Literal.Bits.size(); ++s)
            Literal.Bits[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        Distance.Bits.fill(5);
        Literal.AssignCodes();
        Distance.AssignCodes();
    }
};

const TFixedCode& FixedCode()
{
    static const TFixedCode code;
    return code;
}

// Code lengths of at most `limit` bits for symbols counted `counts` times (at least two of them
// counted): a Huffman code, whose codes longer than the limit are cut to it and as many shorter ones
// made a bit longer as keeps the code complete; the most frequent symbols keep the shortest codes.
void LimitedLengths(const uint32_t* counts, size_t n, int limit, uint8_t* bits)
{
    std::array<uint16_t, kLiteralSymbols> order {};
    size_t used = 0;
    for (size_t s = 0; s < n; ++s) {
        bits[s] = 0;
        if (counts[s] > 0)
            order[used++] = uint16_t(s);
    }
    std::sort(order.begin(), order.begin() + used,
        [&](uint16_t a, uint16_t b) { return counts[a] != counts[b] ? counts[a] < counts[b] : a < b; });
    // Leaves in order of count and joined nodes in the order they are made (their weights never
    // fall): the two lightest of both are joined until one is left. Parents come after children.
    std::array<uint64_t, 2 * kLiteralSymbols> weight {};
    std::array<uint16_t, 2 * kLiteralSymbols> parent {}, depth {};
    for (size_t i = 0; i < used; ++i)
        weight[i] = counts[order[i]];
    size_t leaf = 0, joined = used, made = used;
    const auto lightest = [&]() {
        if (leaf < used && (joined >= made || weight[leaf] <= weight[joined]))
            return leaf++;
        return joined++;
    };
    while (made < 2 * used - 1) {
        const size_t a = lightest(), b = lightest();
        weight[made] = weight[a] + weight[b];
        parent[a] = parent[b] = uint16_t(made);
        ++made;
    }
    depth[made - 1] = 0;
    for (size_t i = made - 1; i-- > 0;)
        depth[i] = uint16_t(depth[parent[i]] + 1);
    std::array<uint32_t, kLongestCode + 2> perLength {};
    for (size_t i = 0; i < used; ++i)
        ++perLength[std::min<int>(depth[i], limit)];
    uint32_t total = 0; // the code space taken, in units of the longest code
    for (int b = 1; b <= limit; ++b)
        total += perLength[size_t(b)] << (limit - b);
    while (total > (1u << limit)) {
        --perLength[size_t(limit)];
        for (int b = limit - 1; b > 0; --b)
            if (perLength[size_t(b)] > 0) {
                --perLength[size_t(b)];
                perLength[size_t(b) + 1] += 2;
                break;
            }
        --total;
    }
    size_t next = used;
    for (int b = 1; b <= limit; ++b)
        for (uint32_t k = 0; k < perLength[size_t(b)]; ++k)
            bits[order[--next]] = uint8_t(b);
}

// The filtered picture as a zlib stream. Stretches of zeros (the rows and parts of rows that repeat
// the row above: most of a page) are copies of the byte before them, whole blank rows without looking
// at them and the others found a word at a time; the other bytes, the edges of glyphs and lines, are
// looked up by their first three bytes in a table of the places seen last, and copied from there when
// they repeat (the same letter further along a line). The bytes and copies are kept as symbols, a
// bounded number at a time, and each batch goes out as one deflate block with codes made for its own
// counts, or with the fixed codes or as stored bytes when that is smaller.
class TPngDeflate {
public:
    // `rows` rows of `rowLength` bytes each (the filter byte and the row's samples); the rows that
    // `blank` marks are all zeros after their filter byte and are not read.
    TPngDeflate(const uint8_t* data, size_t rows, size_t rowLength, const std::vector<bool>& blank,
        std::vector<uint8_t>& out)
        : data_(data)
        , rows_(rows)
        , rowLength_(rowLength)
        , blank_(blank)
        , out_(out)
        , tables_(DeflateTables())
    {
    }

    // The stream is written into `out` from its start on, `out` growing as needed but never cut back:
    // the number of bytes written is returned.
    size_t Run()
    {
        at_ = 0;
        Reserve(2);
        out_[at_++] = 0x78; // deflate, 32 KiB window
        out_[at_++] = 0x01; // fastest
        std::fill(head_.begin(), head_.end(), 0);
        for (size_t row = 0; row < rows_; ++row) {
            if (blank_[row]) {
                Literal(kFilterUp);
                Literal(0);
                Zeros(rowLength_ - 2);
                continue;
            }
            Row(row * rowLength_, (row + 1) * rowLength_);
        }
        Block(true);
        Put(0, (8 - count_ % 8) % 8);
        FlushBytes();
        Reserve(4);
        for (int shift : { 24, 16, 8, 0 })
            out_[at_++] = uint8_t(((s2_ << 16) | s1_) >> shift);
        return at_;
    }

    // One row that is not blank. Copies neither start nor end outside the row, so that blank rows
    // are never read.
    void Row(size_t start, size_t end)
    {
        size_t i = start;
        while (i < end) {
            if (data_[i] == 0 && i > start && data_[i - 1] == 0) {
                // A stretch of zeros after a zero: one copy from one byte back, 258 at a time.
                size_t stop = i + 1;
                while (stop + 8 <= end && Word(stop) == 0)
                    stop += 8;
                while (stop < end && data_[stop] == 0)
                    ++stop;
                Zeros(stop - i);
                i = stop;
                continue;
            }
            // A place that does not start with a zero is looked up by its first three bytes; a copy
            // from there is taken when it is four bytes or more, or three not far back.
            if (data_[i] != 0 && i + 4 <= end) {
                uint32_t four;
                std::memcpy(&four, data_ + i, 4);
                const uint32_t slot = ((four & 0xFFFFFF) * 2654435761u) >> (32 - kHashBits);
                const size_t seen = head_[slot]; // the place plus one
                head_[slot] = uint32_t(i + 1);
                if (seen > 0 && i - (seen - 1) <= 32768) {
                    const size_t from = seen - 1;
                    const size_t fromEnd = (from / rowLength_ + 1) * rowLength_;
                    const size_t length
                        = MatchLength(from, i, std::min({ size_t(258), end - i, fromEnd - from }));
                    if (length >= 4 || (length == 3 && i - from <= 4096)) {
                        Sum(i, length);
                        Copy(length, i - from);
                        i += length;
                        continue;
                    }
                }
            }
            Literal(data_[i]);
            ++i;
        }
    }

private:
    static constexpr int kHashBits = 14;
    // Symbols kept for one block: a byte as itself, a copy as its length times 65536 plus its distance.
    static constexpr size_t kBlockSymbols = size_t(1) << 15;
    const uint8_t* data_;
    size_t rows_, rowLength_;
    const std::vector<bool>& blank_;
    std::vector<uint8_t>& out_;
    const TDeflateTables& tables_;
    std::array<uint32_t, size_t(1) << kHashBits> head_; // cleared by Run
    uint32_t* symbols_ = SymbolRoom();
    size_t symbolCount_ = 0;
    std::array<uint32_t, kLiteralSymbols> literalCounts_ {};
    std::array<uint32_t, kDistanceSymbols> distanceCounts_ {};
    size_t blockStart_ = 0, bytesIn_ = 0; // where the block starts in the filtered bytes, and how far they go
    size_t at_ = 0; // bytes of out_ written; beyond it out_ is room
    uint64_t bits_ = 0;
    int count_ = 0;
    uint32_t s1_ = 1, s2_ = 0; // the Adler-32 sums

    uint64_t Word(size_t i) const
    {
        uint64_t w;
        std::memcpy(&w, data_ + i, 8);
        return w;
    }
    void Reserve(size_t bytes)
    {
        if (at_ + bytes > out_.size())
            out_.resize(std::max(out_.size() * 2, at_ + bytes + 4096));
    }
    // Codes of up to 32 bits; whole 32-bit words go out as soon as they are full.
    void Put(uint32_t code, int length)
    {
        bits_ |= uint64_t(code) << count_;
        count_ += length;
        if (count_ >= 32) {
            Reserve(4);
            uint8_t* p = out_.data() + at_;
            p[0] = uint8_t(bits_);
            p[1] = uint8_t(bits_ >> 8);
            p[2] = uint8_t(bits_ >> 16);
            p[3] = uint8_t(bits_ >> 24);
            at_ += 4;
            bits_ >>= 32;
            count_ -= 32;
        }
    }
    void FlushBytes()
    {
        while (count_ >= 8) {
            Reserve(1);
            out_[at_++] = uint8_t(bits_);
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    // The room for one block's symbols, kept for the thread's next picture.
    static uint32_t* SymbolRoom()
    {
        thread_local std::vector<uint32_t> room(kBlockSymbols);
        return room.data();
    }
    void Symbol(uint32_t symbol)
    {
        symbols_[symbolCount_] = symbol;
        if (++symbolCount_ == kBlockSymbols)
            Block(false);
    }
    void LiteralSymbol(uint8_t value)
    {
        ++literalCounts_[value];
        ++bytesIn_;
        Symbol(value);
    }
    void CopySymbol(size_t length, size_t distance)
    {
        ++literalCounts_[tables_.LengthSymbol[length]];
        ++distanceCounts_[tables_.DistanceSymbol[distance - 1]];
        bytesIn_ += length;
        Symbol(uint32_t(length << 16 | distance));
    }
    void Literal(uint8_t value)
    {
        s1_ += value;
        if (s1_ >= kAdlerBase)
            s1_ -= kAdlerBase;
        s2_ += s1_;
        if (s2_ >= kAdlerBase)
            s2_ -= kAdlerBase;
        LiteralSymbol(value);
    }
    // A copy of bytes already summed.
    void Copy(size_t length, size_t distance) { CopySymbol(length, distance); }
    // How many bytes from `at` on (at most `most`) repeat those from `from` on.
    size_t MatchLength(size_t from, size_t at, size_t most) const
    {
        size_t length = 0;
        while (length + 8 <= most) {
            const uint64_t diff = Word(from + length) ^ Word(at + length);
            if (diff != 0) {
                if constexpr (std::endian::native == std::endian::little)
                    return length + size_t(std::countr_zero(diff) / 8);
                break;
            }
            length += 8;
        }
        while (length < most && data_[from + length] == data_[at + length])
            ++length;
        return length;
    }
    void Sum(size_t from, size_t count)
    {
        if (count <= 32) {
            // Short copies are summed here: calling zlib costs more than the bytes.
            for (size_t i = from; i < from + count; ++i) {
                s1_ += data_[i];
                s2_ += s1_;
            }
            s1_ %= kAdlerBase;
            s2_ %= kAdlerBase;
            return;
        }
        const uLong sum = adler32((uLong(s2_) << 16) | s1_, data_ + from, uInt(count));
        s1_ = uint32_t(sum & 0xFFFF);
        s2_ = uint32_t(sum >> 16);
    }
    // `count` zeros, the byte before them a zero too.
    void Zeros(size_t count)
    {
        s2_ = uint32_t((s2_ + (count % kAdlerBase) * uint64_t(s1_)) % kAdlerBase);
        while (count >= 3) {
            // Copies are 3 to 258 bytes long: leave at least three for the last one.
            const size_t length = count <= 258 ? count : count - 258 >= 3 ? 258 : count - 3;
            CopySymbol(length, 1);
            count -= length;
        }
        for (; count > 0; --count)
            LiteralSymbol(0);
    }

    // The code lengths of a dynamic block, run-length coded in the code-length alphabet.
    struct TLengthsPlan {
        TLiteralCode Literal;
        TDistanceCode Distance;
        TPrefixCode<kLengthSymbols> Lengths;
        std::array<uint8_t, kLiteralSymbols + kDistanceSymbols> Runs {}, RunExtra {};
        size_t RunCount = 0;
        size_t LiteralsWritten = 257, DistancesWritten = 1, LengthsWritten = 4;
        uint64_t HeaderBits = 0;
    };
    static constexpr std::array<uint8_t, kLengthSymbols> kLengthOrder { 16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11,
        4, 12, 3, 13, 2, 14, 1, 15 };

    void PlanDynamic(TLengthsPlan& plan) const
    {
        // Every code gets at least two symbols, so that it is complete.
        auto literals = literalCounts_;
        auto distances = distanceCounts_;
        for (uint32_t s = 0;
             std::count_if(literals.begin(), literals.end(), [](uint32_t c) { return c > 0; }) < 2; ++s)
            literals[s] = std::max(literals[s], 1u);
        for (uint32_t s = 0;
             std::count_if(distances.begin(), distances.end(), [](uint32_t c) { return c > 0; }) < 2; ++s)
            distances[s] = std::max(distances[s], 1u);
        LimitedLengths(literals.data(), kLiteralSymbols, kLongestCode, plan.Literal.Bits.data());
        LimitedLengths(distances.data(), kDistanceSymbols, kLongestCode, plan.Distance.Bits.data());
        plan.Literal.AssignCodes();
        plan.Distance.AssignCodes();
        for (size_t s = kLiteralSymbols; s-- > 257;)
            if (plan.Literal.Bits[s] > 0) {
                plan.LiteralsWritten = s + 1;
                break;
            }
        for (size_t s = kDistanceSymbols; s-- > 1;)
            if (plan.Distance.Bits[s] > 0) {
                plan.DistancesWritten = s + 1;
                break;
            }
        std::array<uint8_t, kLiteralSymbols + kDistanceSymbols> all {};
        const size_t n = plan.LiteralsWritten + plan.DistancesWritten;
        std::copy_n(plan.Literal.Bits.begin(), plan.LiteralsWritten, all.begin());
        std::copy_n(plan.Distance.Bits.begin(), plan.DistancesWritten, all.begin() + plan.LiteralsWritten);
        std::array<uint32_t, kLengthSymbols> counts {};
        const auto run = [&](uint8_t symbol, uint8_t extra) {
            plan.Runs[plan.RunCount] = symbol;
            plan.RunExtra[plan.RunCount++] = extra;
            ++counts[symbol];
        };
        for (size_t i = 0; i < n;) {
            size_t same = 1;
            while (i + same < n && all[i + same] == all[i])
                ++same;
            i += same;
            if (all[i - same] == 0) {
                for (; same >= 11; same -= std::min<size_t>(same, 138))
                    run(18, uint8_t(std::min<size_t>(same, 138) - 11));
                if (same >= 3) {
                    run(17, uint8_t(same - 3));
                    same = 0;
                }
                for (; same > 0; --same)
                    run(0, 0);
                continue;
            }
            run(all[i - same], 0);
            for (--same; same >= 3; same -= std::min<size_t>(same, 6))
                run(16, uint8_t(std::min<size_t>(same, 6) - 3));
            for (; same > 0; --same)
                run(all[i - same], 0);
        }
        for (uint32_t s = 0;
             std::count_if(counts.begin(), counts.end(), [](uint32_t c) { return c > 0; }) < 2; ++s)
            counts[s] = std::max(counts[s], 1u);
        LimitedLengths(counts.data(), kLengthSymbols, kLongestLengthCode, plan.Lengths.Bits.data());
        plan.Lengths.AssignCodes();
        plan.LengthsWritten = kLengthSymbols;
        while (plan.LengthsWritten > 4 && plan.Lengths.Bits[kLengthOrder[plan.LengthsWritten - 1]] == 0)
            --plan.LengthsWritten;
        plan.HeaderBits = 3 + 5 + 5 + 4 + 3 * plan.LengthsWritten;
        for (size_t r = 0; r < plan.RunCount; ++r) {
            const uint8_t s = plan.Runs[r];
            plan.HeaderBits += plan.Lengths.Bits[s] + (s == 16 ? 2 : s == 17 ? 3 : s == 18 ? 7 : 0);
        }
    }

    // The bits the block's symbols take with these codes, leaving out the extra bits of copies.
    uint64_t CodedBits(const TLiteralCode& literal, const TDistanceCode& distance) const
    {
        uint64_t bits = 0;
        for (size_t s = 0; s < kLiteralSymbols; ++s)
            bits += uint64_t(literalCounts_[s]) * literal.Bits[s];
        for (size_t s = 0; s < kDistanceSymbols; ++s)
            bits += uint64_t(distanceCounts_[s]) * distance.Bits[s];
        return bits;
    }

    // The symbols kept so far as one block, the last one or not.
    void Block(bool last)
    {
        ++literalCounts_[kEndOfBlock];
        uint64_t extraBits = 0;
        for (size_t s = 257; s < kLiteralSymbols; ++s)
            extraBits += uint64_t(literalCounts_[s]) * tables_.LengthExtra[s - 257];
        for (size_t s = 0; s < kDistanceSymbols; ++s)
            extraBits += uint64_t(distanceCounts_[s]) * tables_.DistanceExtra[s];
        const TFixedCode& fixed = FixedCode();
        const uint64_t fixedBits = 3 + CodedBits(fixed.Literal, fixed.Distance) + extraBits;
        auto plan = std::make_unique<TLengthsPlan>();
        PlanDynamic(*plan);
        const uint64_t dynamicBits = plan->HeaderBits + CodedBits(plan->Literal, plan->Distance) + extraBits;
        const size_t bytes = bytesIn_ - blockStart_;
        const uint64_t storedBits = (bytes / 65535 + 1) * (3 + 7 + 32) + uint64_t(bytes) * 8;
        if (storedBits < std::min(fixedBits, dynamicBits)) {
            Stored(last);
        } else if (dynamicBits < fixedBits) {
            Put(last ? 0b101 : 0b100, 3);
            Put(uint32_t(plan->LiteralsWritten - 257), 5);
            Put(uint32_t(plan->DistancesWritten - 1), 5);
            Put(uint32_t(plan->LengthsWritten - 4), 4);
            for (size_t i = 0; i < plan->LengthsWritten; ++i)
                Put(plan->Lengths.Bits[kLengthOrder[i]], 3);
            for (size_t r = 0; r < plan->RunCount; ++r) {
                const uint8_t s = plan->Runs[r];
                Put(plan->Lengths.Code[s], plan->Lengths.Bits[s]);
                if (s >= 16)
                    Put(plan->RunExtra[r], s == 16 ? 2 : s == 17 ? 3 : 7);
            }
            Symbols(plan->Literal, plan->Distance);
        } else {
            Put(last ? 0b011 : 0b010, 3);
            Symbols(fixed.Literal, fixed.Distance);
        }
        symbolCount_ = 0;
        literalCounts_.fill(0);
        distanceCounts_.fill(0);
        blockStart_ = bytesIn_;
    }

    void Symbols(const TLiteralCode& literal, const TDistanceCode& distance)
    {
        for (size_t i = 0; i < symbolCount_; ++i) {
            const uint32_t symbol = symbols_[i];
            if (symbol < 256) {
                Put(literal.Code[symbol], literal.Bits[symbol]);
                continue;
            }
            const uint32_t length = symbol >> 16, back = symbol & 0xFFFF;
            const uint32_t s = tables_.LengthSymbol[length];
            Put(literal.Code[s] | ((length - tables_.LengthBase[s - 257]) << literal.Bits[s]),
                literal.Bits[s] + tables_.LengthExtra[s - 257]);
            const uint32_t d = tables_.DistanceSymbol[back - 1];
            Put(distance.Code[d] | ((back - tables_.DistanceBase[d]) << distance.Bits[d]),
                distance.Bits[d] + tables_.DistanceExtra[d]);
        }
        Put(literal.Code[kEndOfBlock], literal.Bits[kEndOfBlock]);
    }

    // The block's bytes as they are, in pieces of at most 65535.
    void Stored(bool last)
    {
        size_t at = blockStart_;
        do {
            const size_t n = std::min<size_t>(bytesIn_ - at, 65535);
            Put(last && at + n == bytesIn_ ? 1 : 0, 3);
            Put(0, (8 - count_ % 8) % 8);
            Put(uint32_t(n), 16);
            Put(uint32_t(~n & 0xFFFF), 16);
            FlushBytes();
            Reserve(n);
            for (size_t i = at; i < at + n;) {
                const size_t row = i / rowLength_, rowEnd = std::min((row + 1) * rowLength_, at + n);
                if (blank_[row] && i % rowLength_ != 0) {
                    std::memset(out_.data() + at_, 0, rowEnd - i);
                } else if (blank_[row]) {
                    out_[at_] = kFilterUp;
                    std::memset(out_.data() + at_ + 1, 0, rowEnd - i - 1);
                } else {
                    std::memcpy(out_.data() + at_, data_ + i, rowEnd - i);
                }
                at_ += rowEnd - i;
                i = rowEnd;
            }
            at += n;
        } while (at < bytesIn_);
    }
};

// Room for the filtered rows of the pictures a thread writes: grown as needed, never cleared, since
// every byte the encoder reads of a picture's rows is written for that picture first.
struct TFilteredRoom {
    std::unique_ptr<uint8_t[]> Bytes;
    size_t Size = 0;

    uint8_t* Ensure(size_t size)
    {
        if (size > Size) {
            Bytes.reset(new uint8_t[size]);
            Size = size;
        }
        return Bytes.get();
    }
    void Release()
    {
        Bytes.reset();
        Size = 0;
    }
};

// How FilterOpaque takes the pixels apart: as grey, giving up at the first pixel that is not one, or
// as red, green and blue, noting whether every pixel is a grey all the same.
enum class TSamples { Grey, Colour };

// The rows of an opaque picture after the Up filter, straight from its pixels: rows that repeat the
// row above are only marked in `blank` (all zeros, not written out), and in the others pixels equal to the
// one above are found a pair at a time; only the rest are taken apart into samples. The pixels that repeat
// the one above are grey (red, green and blue alike) when that one is, so only the others are looked at
// for whether every pixel is a grey. As grey, one sample per pixel, the first pixel that is not grey ends
// the attempt (false); as colour, answers whether every pixel was a grey.
bool FilterOpaque(const TBitmap& bitmap, TSamples samplesOf, TFilteredRoom& room, std::vector<bool>& blank)
{
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    const bool grey = samplesOf == TSamples::Grey;
    const size_t samples = grey ? 1 : 3;
    const size_t rowBytes = size_t(width) * samples + 1;
    uint8_t* const out = room.Ensure(rowBytes * size_t(height));
    blank.assign(size_t(height), false);
    const std::vector<uint32_t> black(size_t(width), 0);
    const uint32_t* above = black.data();
    constexpr uint32_t kColour = 0xFFFFFF;
    constexpr uint64_t kColourPair = 0x00FFFFFF00FFFFFFull;
    bool allGrey = true;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = bitmap.Row(y);
        uint8_t* o = out + size_t(y) * rowBytes;
        *o++ = kFilterUp;
        if (std::memcmp(row, above, size_t(width) * 4) == 0) {
            blank[size_t(y)] = true; // left as it is: the row is not read
            above = row;
            continue;
        }
        int32_t x = 0;
        while (x < width) {
            const int32_t from = x;
#if defined(__SSE2__)
            // Four pixels at a time where the processor has 128-bit registers.
            const __m128i colour = _mm_set1_epi32(int(kColour)), zero = _mm_setzero_si128();
            for (; x + 4 <= width; x += 4) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + x));
                const __m128i same = _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(a, b), colour), zero);
                if (_mm_movemask_epi8(same) != 0xFFFF)
                    break;
            }
#endif
            for (; x + 2 <= width; x += 2) {
                uint64_t a, b;
                std::memcpy(&a, row + x, 8);
                std::memcpy(&b, above + x, 8);
                if (((a ^ b) & kColourPair) != 0)
                    break;
            }
            while (x < width && ((row[x] ^ above[x]) & kColour) == 0)
                ++x;
            if (x > from) {
                std::memset(o, 0, size_t(x - from) * samples);
                o += size_t(x - from) * samples;
            }
            if (x == width)
                break;
            const uint32_t p = row[x], q = above[x];
            if (allGrey && (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF))) {
                if (grey)
                    return false;
                allGrey = false;
            }
            if (grey) {
                *o++ = uint8_t(p - q);
            } else {
                *o++ = uint8_t((p >> 16) - (q >> 16));
                *o++ = uint8_t((p >> 8) - (q >> 8));
                *o++ = uint8_t(p - q);
            }
            ++x;
        }
        above = row;
    }
    return allGrey;
}

// Colour rows of a picture whose pixels are all grey made grey rows, in place: a grey pixel's three
// samples after the Up filter are alike (the pixel above is grey too), and one of them is the grey
// sample.
void ColourRowsToGrey(uint8_t* rows, int32_t width, int32_t height, const std::vector<bool>& blank)
{
    const size_t colourBytes = size_t(width) * 3 + 1, greyBytes = size_t(width) + 1;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* from = rows + size_t(y) * colourBytes;
        uint8_t* to = rows + size_t(y) * greyBytes;
        to[0] = kFilterUp;
        if (blank[size_t(y)])
            continue;
        for (int32_t x = 0; x < width; ++x)
            to[1 + x] = from[3 + 3 * size_t(x)];
    }
}

// The rows of a picture with alpha as straight samples after the Up filter.
void FilterWithAlpha(const TBitmap& bitmap, TFilteredRoom& room, std::vector<bool>& blank)
{
    blank.assign(size_t(bitmap.Height()), false);
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    const size_t rowBytes = size_t(width) * 4;
    uint8_t* const out = room.Ensure((rowBytes + 1) * size_t(height));
    std::vector<uint8_t> above(rowBytes, 0), current(rowBytes);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* o = out + size_t(y) * (rowBytes + 1);
        RowSamples(bitmap.Row(y), width, true, current.data());
        o[0] = kFilterUp;
        UpFilter(current.data(), above.data(), o + 1, rowBytes);
        above.swap(current);
    }
}

} // namespace

std::vector<uint8_t> EncodePng(const TBitmap& bitmap)
{
    const int32_t width = bitmap.Width(), height = bitmap.Height();
    if (width <= 0 || height <= 0)
        return {};
    const bool alpha = bitmap.HasAlpha();
    bitmap.BeginDirectAccess();
    // The filtered rows of the last picture this thread wrote, their room kept for the next.
    thread_local TFilteredRoom filtered;
    // Whether the thread's last opaque picture had colours: pictures that follow one another (the
    // pages of a document) mostly have them or not alike, and the samples are first taken apart the
    // way the last picture needed.
    thread_local bool lastHadColours = false;
    std::vector<bool> blank;
    bool grey = false;
    if (alpha) {
        FilterWithAlpha(bitmap, filtered, blank);
    } else if (lastHadColours) {
        if ((grey = FilterOpaque(bitmap, TSamples::Colour, filtered, blank)))
            ColourRowsToGrey(filtered.Bytes.get(), width, height, blank);
    } else if (!(grey = FilterOpaque(bitmap, TSamples::Grey, filtered, blank))) {
        FilterOpaque(bitmap, TSamples::Colour, filtered, blank);
    }
    if (!alpha)
        lastHadColours = !grey;
    const size_t rowLength = size_t(width) * (grey ? 1 : alpha ? 4 : 3) + 1;
    // The packed data likewise: room that is only ever grown, and so not cleared again for each picture.
    thread_local std::vector<uint8_t> packed;
    const size_t filteredSize = rowLength * size_t(height);
    if (packed.size() < filteredSize / 8 + 4096)
        packed.resize(filteredSize / 8 + 4096);
    auto deflate
        = std::make_unique<TPngDeflate>(filtered.Bytes.get(), size_t(height), rowLength, blank, packed);
    const size_t packedSize = deflate->Run();
    if (filtered.Size > (size_t(64) << 20))
        filtered.Release(); // a huge picture's room is not kept

    std::vector<uint8_t> file(kPngSignature.begin(), kPngSignature.end());
    file.reserve(kPngSignature.size() + 3 * 12 + 13 + packedSize);
    std::vector<uint8_t> header;
    AppendPngNumber(header, uint32_t(width));
    AppendPngNumber(header, uint32_t(height));
    header.insert(header.end(), { 8, grey ? kColourGrey : alpha ? kColourRgba : kColourRgb, 0, 0, 0 });
    AppendPngChunk(file, "IHDR", header.data(), header.size());
    AppendPngChunk(file, "IDAT", packed.data(), packedSize);
    AppendPngChunk(file, "IEND", nullptr, 0);
    if (packed.size() > (size_t(64) << 20))
        std::vector<uint8_t>().swap(packed);
    return file;
}

} // namespace vel
