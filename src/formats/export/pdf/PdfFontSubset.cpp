#include "formats/export/pdf/PdfFontSubset.h"

#include "platform/FileIdentity.h"

#include <algorithm>
#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <mutex>
#include <optional>

namespace vel {

namespace {

// The tables a PDF reader uses to draw a font's glyphs, in tag order.
const std::vector<std::string> kTrueTypeTables
    = { "cmap", "cvt ", "fpgm", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep" };
const std::vector<std::string> kCffTables
    = { "CFF ", "OS/2", "cmap", "head", "hhea", "hmtx", "maxp", "post" };

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}
void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v)
{
    out[at] = uint8_t(v >> 8);
    out[at + 1] = uint8_t(v);
}

struct THbBlob {
    hb_blob_t* blob;
    ~THbBlob() { hb_blob_destroy(blob); }
};
struct THbFace {
    hb_face_t* face;
    ~THbFace() { hb_face_destroy(face); }
};

hb_tag_t Tag(const std::string& tag)
{
    return HB_TAG(tag[0], tag[1], tag[2], tag[3]);
}

std::vector<uint8_t> Table(hb_face_t* face, const std::string& tag)
{
    THbBlob table { hb_face_reference_table(face, Tag(tag)) };
    unsigned length = 0;
    const char* data = hb_blob_get_data(table.blob, &length);
    return data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>();
}

// Whether the face has the table, without copying it (a "glyf" table runs to megabytes).
bool HasTable(hb_face_t* face, const std::string& tag)
{
    THbBlob table { hb_face_reference_table(face, Tag(tag)) };
    return hb_blob_get_length(table.blob) > 0;
}

int16_t TableI16(const std::vector<uint8_t>& table, size_t offset)
{
    return offset + 2 <= table.size() ? int16_t(table[offset] << 8 | table[offset + 1]) : 0;
}

std::string PostScriptName(hb_face_t* face)
{
    char buf[128];
    unsigned size = sizeof buf;
    std::string name;
    if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, buf) > 0)
        name = buf;
    if (name.empty()) {
        size = sizeof buf;
        if (hb_ot_name_get_utf8(face, HB_OT_NAME_ID_FONT_FAMILY, HB_LANGUAGE_INVALID, &size, buf) > 0)
            name = buf;
    }
    // A PDF name of printable ASCII without delimiters, as PostScript names are meant to be.
    std::string clean;
    for (char c : name)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '_')
            clean += c;
    return clean.empty() ? "Font" : clean;
}

std::vector<uint8_t> AssembleFrom(hb_face_t* face, uint32_t version, const std::vector<std::string>& tags)
{
    std::vector<std::string> present;
    std::vector<std::vector<uint8_t>> tables;
    for (const std::string& tag : tags) {
        std::vector<uint8_t> data = Table(face, tag);
        if (data.empty())
            continue;
        present.push_back(tag);
        tables.push_back(std::move(data));
    }
    return AssembleSfnt(version, present, tables);
}

std::vector<hb_tag_t> TableTags(hb_face_t* face)
{
    std::vector<hb_tag_t> tags(hb_face_get_table_tags(face, 0, nullptr, nullptr));
    unsigned count = unsigned(tags.size());
    hb_face_get_table_tags(face, 0, &count, tags.data());
    tags.resize(count);
    return tags;
}

// The faces subset lately, kept open across the documents of a run: opening a face and building
// what the subsetter reads it by (character map, outline index) is most of the work for a
// document that uses a few dozen glyphs. Keyed by the file's identity, so a font file replaced
// or rewritten since is opened again; the oldest goes once there are more than a few.
class TSourceFaces {
public:
    ~TSourceFaces()
    {
        for (TEntry& e : entries_)
            hb_face_destroy(e.face);
    }

    // A new reference (the caller destroys it) or nullptr when the file cannot be read.
    hb_face_t* Open(const std::filesystem::path& file, int32_t faceIndex)
    {
        const std::optional<TFileIdentity> identity = FileIdentityOf(file);
        if (!identity)
            return nullptr;
        const unsigned index = unsigned(std::max(0, faceIndex));
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->file != file || it->index != index)
                continue;
            if (it->identity == *identity) {
                std::rotate(entries_.begin(), it, it + 1); // most recent first
                return hb_face_reference(entries_.front().face);
            }
            hb_face_destroy(it->face);
            entries_.erase(it);
            break;
        }
        THbBlob blob { hb_blob_create_from_file_or_fail(file.c_str()) };
        if (!blob.blob)
            return nullptr;
        hb_face_t* face = hb_face_create(blob.blob, index);
        if (entries_.size() >= kMaxFaces) {
            hb_face_destroy(entries_.back().face);
            entries_.pop_back();
        }
        entries_.insert(entries_.begin(), { file, index, *identity, face });
        return hb_face_reference(face);
    }

private:
    static constexpr size_t kMaxFaces = 16;
    struct TEntry {
        std::filesystem::path file;
        unsigned index;
        TFileIdentity identity;
        hb_face_t* face;
    };
    std::mutex mutex_;
    std::vector<TEntry> entries_;
};

hb_face_t* OpenSourceFace(const std::filesystem::path& file, int32_t faceIndex)
{
    static TSourceFaces faces;
    return faces.Open(file, faceIndex);
}

// The characters the face's character map gives exactly the glyphs for, one per glyph (glyph 0
// aside), from the characters the glyphs were drawn for; nothing when a glyph is not the nominal
// glyph of its character. The subsetter finds glyphs asked for by character in the map directly,
// where glyphs asked for by id make it read the whole character map first.
std::optional<std::vector<hb_codepoint_t>> CharactersOfGlyphs(
    hb_face_t* face, const std::set<uint32_t>& glyphs, const std::map<uint32_t, char32_t>& drawnFor)
{
    hb_font_t* font = hb_font_create(face);
    std::vector<hb_codepoint_t> chars;
    bool all = true;
    for (uint32_t glyph : glyphs) {
        if (glyph == 0)
            continue;
        const auto it = drawnFor.find(glyph);
        const char32_t ch = it != drawnFor.end() ? it->second : 0;
        // Symbol faces map their glyphs at U+F020-U+F0FF; text names them by the low byte.
        const hb_codepoint_t candidates[] = { ch, ch < 0x100 ? 0xF000 + ch : 0 };
        bool found = false;
        for (hb_codepoint_t c : candidates) {
            hb_codepoint_t nominal = 0;
            if (c != 0 && hb_font_get_nominal_glyph(font, c, &nominal) && nominal == glyph) {
                chars.push_back(c);
                found = true;
                break;
            }
        }
        if (!found) {
            all = false;
            break;
        }
    }
    hb_font_destroy(font);
    if (!all)
        return std::nullopt;
    return chars;
}

} // namespace

std::vector<uint8_t> AssembleSfnt(
    uint32_t version, const std::vector<std::string>& tags, const std::vector<std::vector<uint8_t>>& tables)
{
    const size_t n = std::min(tags.size(), tables.size());
    std::vector<uint8_t> out(12 + n * 16, 0);
    PutU32(out, 0, version);
    uint16_t power = 1, log2 = 0;
    while (size_t(power) * 2 <= n) {
        power = uint16_t(power * 2);
        ++log2;
    }
    PutU16(out, 4, uint16_t(n));
    PutU16(out, 6, uint16_t(16 * power));
    PutU16(out, 8, log2);
    PutU16(out, 10, uint16_t(16 * n - 16 * power));
    for (size_t i = 0; i < n; ++i) {
        const std::vector<uint8_t>& data = tables[i];
        uint32_t sum = 0;
        for (size_t k = 0; k < data.size(); k += 4) {
            uint32_t word = 0;
            for (size_t b = 0; b < 4; ++b)
                word = word << 8 | (k + b < data.size() ? data[k + b] : 0);
            sum += word;
        }
        const size_t record = 12 + i * 16;
        for (size_t b = 0; b < 4; ++b)
            out[record + b] = uint8_t(b < tags[i].size() ? tags[i][b] : ' ');
        PutU32(out, record + 4, sum);
        PutU32(out, record + 8, uint32_t(out.size()));
        PutU32(out, record + 12, uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        out.resize((out.size() + 3) & ~size_t(3), 0);
    }
    return out;
}

TFontSubset CreateSubsetFont(
    const std::filesystem::path& file, int32_t faceIndex, const std::set<uint32_t>& glyphs)
{
    return CreateSubsetFont(file, faceIndex, glyphs, {});
}

TFontSubset CreateSubsetFont(const std::filesystem::path& file, int32_t faceIndex,
    const std::set<uint32_t>& glyphs, const std::map<uint32_t, char32_t>& drawnFor)
{
    TFontSubset result;
    THbFace face { OpenSourceFace(file, faceIndex) };
    if (!face.face || hb_face_get_glyph_count(face.face) == 0)
        return result;
    const bool cff = HasTable(face.face, "CFF ");
    if (!cff && !HasTable(face.face, "glyf"))
        return result; // bitmap-only or unknown outlines: nothing a PDF reader could draw
    result.Kind = cff ? TFontProgramKind::OpenTypeCff : TFontProgramKind::TrueType;
    result.PostScriptName = PostScriptName(face.face);
    const int32_t upem = std::max(1, int32_t(hb_face_get_upem(face.face)));
    const std::vector<uint8_t> head = Table(face.face, "head");
    for (int i = 0; i < 4; ++i)
        result.BBox[i] = int32_t(int64_t(TableI16(head, 36 + 2 * size_t(i))) * 1000 / upem);
    const std::vector<uint8_t> post = Table(face.face, "post");
    result.ItalicAngle = TableI16(post, 4) + uint16_t(TableI16(post, 6)) / 65536.0;

    const uint32_t version = cff ? 0x4F54544Fu : 0x00010000u; // 'OTTO' or TrueType
    const std::vector<std::string>& tags = cff ? kCffTables : kTrueTypeTables;
    if (hb_subset_input_t* input = hb_subset_input_create_or_fail()) {
        // Glyph 0 is always kept.
        if (const auto chars = CharactersOfGlyphs(face.face, glyphs, drawnFor)) {
            hb_set_t* set = hb_subset_input_unicode_set(input);
            for (hb_codepoint_t c : *chars)
                hb_set_add(set, c);
        } else {
            hb_set_t* set = hb_subset_input_glyph_set(input);
            hb_set_add(set, 0);
            for (uint32_t g : glyphs)
                hb_set_add(set, g);
        }
        // Keep the ids: the page contents name glyphs by them (CIDToGIDMap Identity).
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
        // Only the tables that go into the file are subset: the layout tables would cost most of the
        // time (their closure adds substitutes no page draws) and are dropped anyway.
        hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (hb_tag_t tag : TableTags(face.face))
            if (std::none_of(tags.begin(), tags.end(), [tag](const std::string& t) { return Tag(t) == tag; }))
                hb_set_add(drop, tag);
        if (hb_face_t* subset = hb_subset_or_fail(face.face, input)) {
            result.Data = AssembleFrom(subset, version, tags);
            result.Subsetted = true;
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    // When the subsetter refuses the face, the whole face is embedded (taken out of its collection).
    if (!result.Subsetted)
        result.Data = AssembleFrom(face.face, version, tags);
    return result;
}

} // namespace vel
