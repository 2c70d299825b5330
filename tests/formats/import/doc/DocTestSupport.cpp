/*
 * Builds small Word binary documents byte by byte in memory, and collects the table rows of a
 * document that has been read. Both builders reserve a zeroed header, append the text, then pages
 * of 512 bytes holding character and paragraph properties, and go back to patch offsets into the
 * header once they are known. The Word 97 builder puts its lookup tables in a separate table
 * stream; the Word 6 one appends them to the main stream. The Put helpers append, while the Set
 * helpers overwrite bytes that must already exist.
 */
#include "DocTestSupport.h"

#include "document/model/ParContent.h"

#include <algorithm>
#include <memory>

namespace vel::test {

std::vector<const TTableRow*> RowsOf(const TDoc& doc)
{
    // Row ends are codes inside the paragraph content, so the rows come out in paragraph order and
    // then in content order. The vector does not own what it points to.
    std::vector<const TTableRow*> rows;
    for (const auto& par : doc.Pars) {
        TContentReader reader(par->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcRowEnd)
                rows.push_back(TableRowOfHandle(item.Entry.Value));
    }
    return rows;
}

void Put16(std::vector<uint8_t>& out, uint16_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    // The low half goes first, so 0x12345678 is stored as 78 56 34 12.
    Put16(out, uint16_t(value));
    Put16(out, uint16_t(value >> 16));
}

namespace {

void Set32(std::vector<uint8_t>& b, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(value >> (8 * i));
}

void Set16(std::vector<uint8_t>& b, size_t at, uint16_t value)
{
    b[at] = uint8_t(value);
    b[at + 1] = uint8_t(value >> 8);
}

// The fc/lcb pair of a FIB field at its Word 97 offset.
void SetPair(std::vector<uint8_t>& fib, size_t offset, uint32_t fc, uint32_t lcb)
{
    Set32(fib, offset, fc);
    Set32(fib, offset + 4, lcb);
}

} // namespace

TDocStreams MakeDocStreams(const TDocFixture& f)
{
    constexpr uint32_t kTextStart = 1536;
    std::vector<uint8_t> main(kTextStart, 0);
    Set16(main, 0, 0xA5EC);
    Set16(main, 2, 193);
    // Bit 9 is set whatever flags the test gives; in a Word 97 FIB it selects 1Table as the table
    // stream.
    Set16(main, 10, uint16_t(f.fibFlags | (1u << 9)));
    Set16(main, 152, 93);
    Set32(main, 76, uint32_t(f.text.size()));
    main.insert(main.end(), f.text.begin(), f.text.end());
    const uint32_t textEnd = uint32_t(main.size());

    // The section's SEPX, then the two FKP pages on 512-byte boundaries.
    uint32_t sepxAt = 0xFFFFFFFFu;
    if (!f.sepx.empty()) {
        sepxAt = uint32_t(main.size());
        Put16(main, uint16_t(f.sepx.size()));
        main.insert(main.end(), f.sepx.begin(), f.sepx.end());
    }
    // Pages are found by number, so the text and SEPX are padded to a multiple of 512. With the
    // default six characters the text ends at 1542, the stream grows to 2048 and the character
    // page is number 4.
    main.resize((main.size() + 511) / 512 * 512, 0);
    const uint32_t chpPage = uint32_t(main.size() / 512);
    std::vector<uint8_t> page(512, 0);
    Set32(page, 0, kTextStart);
    Set32(page, 4, textEnd);
    page[511] = 1;
    if (!f.chpx.empty()) {
        // The offset is stored halved: 0x80 times 2 is 256. Without properties it stays 0, which
        // means the run has none. At most 254 bytes fit between byte 257 and the run count in byte
        // 511.
        page[8] = 0x80; // the CHPX at byte 256
        page[256] = uint8_t(f.chpx.size());
        std::copy(f.chpx.begin(), f.chpx.end(), page.begin() + 257);
    }
    main.insert(main.end(), page.begin(), page.end());
    const uint32_t papPage = uint32_t(main.size() / 512);
    // The page buffer is reused, so character properties left in it would end up in the paragraph
    // page.
    std::fill(page.begin(), page.end(), 0);
    if (f.rowPapx.empty()) {
        Set32(page, 0, kTextStart);
        Set32(page, 4, textEnd);
        page[511] = 1;
        page[8] = 0x80; // the PAPX at byte 256: a count byte 0, then the count of words
        const size_t papxSize = 2 + f.papx.size();
        page[256] = 0;
        // The size includes the two bytes of the style index and is rounded up to words: 3 bytes
        // of SPRMs give 5 bytes, hence 3 words, the last byte being zero padding.
        page[257] = uint8_t((papxSize + 1) / 2);
        Set16(page, 258, f.istd);
        std::copy(f.papx.begin(), f.papx.end(), page.begin() + 260);
    } else {
        // One run per paragraph; the properties stand at the page's end, each once, from the last
        // byte down.
        std::vector<std::pair<uint32_t, size_t>> runs; // limit FC, property index (0 cell, k+1 row k)
        size_t rows = 0;
        for (size_t i = 0; i < f.text.size(); ++i) {
            if (f.text[i] != '\r' && f.text[i] != '\x07')
                continue;
            const bool rowEnd = std::find(f.rowEnds.begin(), f.rowEnds.end(), i) != f.rowEnds.end();
            // A run's limit is the position just after its mark, which is also where the next run
            // starts, so the text should end with a mark. The row counter advances at row ends
            // only: three row ends with two entries in rowPapx get the indices 1, 2 and 2.
            runs.emplace_back(
                kTextStart + uint32_t(i) + 1, rowEnd ? 1 + std::min(rows++, f.rowPapx.size() - 1) : 0);
        }
        std::vector<const std::vector<uint8_t>*> props { &f.papx };
        for (const auto& row : f.rowPapx)
            props.push_back(&row);
        std::vector<uint8_t> wordAt(props.size());
        size_t top = 511;
        for (size_t k = 0; k < props.size(); ++k) {
            const size_t size = 4 + props[k]->size() + 1;
            // Entries start at even positions because their offsets are stored halved. An empty
            // papx takes 5 bytes and lands at 506 (stored as 253); a following row of 3 bytes
            // takes 8 and lands at 498 (249). Runs and properties must fit the page together.
            top = (top - size) & ~size_t(1);
            wordAt[k] = uint8_t(top / 2);
            page[top] = 0;
            page[top + 1] = uint8_t((2 + props[k]->size() + 1) / 2);
            Set16(page, top + 2, f.istd);
            std::copy(props[k]->begin(), props[k]->end(), page.begin() + std::ptrdiff_t(top + 4));
        }
        page[511] = uint8_t(runs.size());
        Set32(page, 0, kTextStart);
        for (size_t r = 0; r < runs.size(); ++r) {
            Set32(page, 4 * (r + 1), runs[r].first);
            // The entries follow the n + 1 limits of 4 bytes each. Each is 13 bytes long, the
            // offset byte first and the other 12 left zero.
            page[4 * (runs.size() + 1) + 13 * r] = wordAt[runs[r].second];
        }
    }
    main.insert(main.end(), page.begin(), page.end());

    std::vector<uint8_t> table;
    // The piece table, with a Prc first when the test gives one.
    const uint32_t clxAt = uint32_t(table.size());
    if (!f.prc.empty()) {
        table.push_back(1);
        Put16(table, uint16_t(f.prc.size()));
        table.insert(table.end(), f.prc.begin(), f.prc.end());
    }
    table.push_back(2);
    // The length covers two character positions of 4 bytes and one piece descriptor of 8.
    Put32(table, 4 + 4 + 8);
    Put32(table, 0);
    Put32(table, uint32_t(f.text.size()));
    Put16(table, 0);
    // Bit 30 marks the piece as 8-bit text, whose file offset is stored doubled.
    Put32(table, (kTextStart * 2) | 0x40000000u);
    Put16(table, f.prm);
    const uint32_t clxSize = uint32_t(table.size()) - clxAt;

    const uint32_t chpBinAt = uint32_t(table.size());
    Put32(table, kTextStart);
    Put32(table, textEnd);
    Put32(table, chpPage);
    const uint32_t papBinAt = uint32_t(table.size());
    Put32(table, kTextStart);
    Put32(table, textEnd);
    Put32(table, papPage);

    uint32_t sedAt = 0, sedSize = 0;
    if (!f.sepx.empty()) {
        sedAt = uint32_t(table.size());
        Put32(table, 0);
        Put32(table, uint32_t(f.text.size()));
        Put16(table, 0);
        Put32(table, sepxAt);
        Put16(table, 0);
        Put32(table, 0);
        sedSize = uint32_t(table.size()) - sedAt;
    }

    // The header is patched last, when the offsets and sizes are known, but before main is moved
    // into the result.
    SetPair(main, 418, clxAt, clxSize);
    SetPair(main, 250, chpBinAt, 12);
    SetPair(main, 258, papBinAt, 12);
    SetPair(main, 202, sedAt, sedSize);

    TDocStreams streams;
    streams.Main = std::move(main);
    streams.Table = std::move(table);
    // The reader function shares ownership of this copy, so it stays usable after the fixture is
    // gone.
    auto data = std::make_shared<std::vector<uint8_t>>(f.data);
    streams.ReadData = [data](uint64_t offset, size_t count, std::vector<uint8_t>& out) {
        // Testing the offset first keeps the subtraction from wrapping. With 10 bytes, offset 8
        // and count 3 fail because only 2 remain, and out is left untouched.
        if (offset > data->size() || count > data->size() - offset)
            return false;
        out.assign(data->begin() + std::ptrdiff_t(offset), data->begin() + std::ptrdiff_t(offset + count));
        return true;
    };
    return streams;
}

TDocStreams MakeWord6Streams(const TWord6Fixture& f)
{
    constexpr uint32_t kTextStart = 1024;
    std::vector<uint8_t> main(kTextStart, 0);
    Set16(main, 0, 0xA5DC);
    Set16(main, 2, 104);
    Set32(main, 24, kTextStart);
    // endnoteChars must not exceed the text length, or the subtraction wraps. Ten characters with
    // 4 of endnotes leave 6 for the main text.
    Set32(main, 52, uint32_t(f.text.size() - f.endnoteChars));
    Set32(main, 72, f.endnoteChars);
    main.insert(main.end(), f.text.begin(), f.text.end());
    const uint32_t textEnd = uint32_t(main.size());
    main.resize((main.size() + 511) / 512 * 512, 0);

    // Appends one property page and returns its number. This needs main to be a multiple of 512
    // long, which the padding above and the whole pages keep true.
    auto addPage = [&](const std::vector<uint8_t>& props, bool paragraph) {
        const uint32_t number = uint32_t(main.size() / 512);
        std::vector<uint8_t> page(512, 0);
        Set32(page, 0, kTextStart);
        Set32(page, 4, textEnd);
        page[511] = 1;
        page[8] = 0x80;
        if (paragraph) {
            // A count of words, then the style index and the SPRMs.
            std::vector<uint8_t> papx { 0, 0 };
            papx.insert(papx.end(), props.begin(), props.end());
            if (papx.size() % 2)
                papx.push_back(0);
            page[256] = uint8_t(papx.size() / 2);
            std::copy(papx.begin(), papx.end(), page.begin() + 257);
        } else if (!props.empty()) {
            page[256] = uint8_t(props.size());
            std::copy(props.begin(), props.end(), page.begin() + 257);
        } else {
            page[8] = 0;
        }
        main.insert(main.end(), page.begin(), page.end());
        return number;
    };
    const uint32_t chpPage = addPage(f.chpx, false);
    const uint32_t papPage = addPage(f.papx, true);
    // Entries here are 10 bytes, with a page number of 16 bits. They break the 512-byte alignment,
    // so both pages must be added before them.
    auto addBin = [&](uint32_t page) {
        const uint32_t at = uint32_t(main.size());
        Put32(main, kTextStart);
        Put32(main, textEnd);
        Put16(main, uint16_t(page));
        return at;
    };
    SetPair(main, 184, addBin(chpPage), 10);
    SetPair(main, 192, addBin(papPage), 10);
    if (!f.fonts.empty()) {
        std::vector<uint8_t> table(2, 0);
        for (const std::string& name : f.fonts) {
            // The length byte does not count itself: "Arial" gives 5 + 5 + 1 = 11 for an entry of
            // 12 bytes.
            table.push_back(uint8_t(5 + name.size() + 1));
            table.insert(table.end(), { 0, 0, 0, 0, 0 });
            table.insert(table.end(), name.begin(), name.end());
            table.push_back(0);
        }
        // The leading size counts its own two bytes, so it is filled in after the last name.
        Set16(table, 0, uint16_t(table.size()));
        SetPair(main, 208, uint32_t(main.size()), uint32_t(table.size()));
        main.insert(main.end(), table.begin(), table.end());
    }
    for (const auto& [fibOffset, block] : f.blocks) {
        // The pair is set before the block is appended, while the stream's size is still the
        // block's offset.
        SetPair(main, fibOffset, uint32_t(main.size()), uint32_t(block.size()));
        main.insert(main.end(), block.begin(), block.end());
    }
    TDocStreams streams;
    // The tables lie in the main stream, so both streams hold the same bytes and the offsets fit
    // either. The copy has to come before the move empties main.
    streams.Table = main;
    streams.Main = std::move(main);
    return streams;
}

} // namespace vel::test
