/*
 * Tells which format or picture kind a file name has, builds the file dialogs' filter lists and
 * puts a chosen type's extension on a name. Two constant tables drive nearly all of it, so a
 * changed row affects recognition, filters and extensions together. A save dialog's choice arrives
 * as a filter position, which is turned into a format code and then into an extension. Nothing
 * here keeps state between calls.
 */
#include "shell/dispatcher/DocFormats.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

// DocFormatInfo and IsFormatInSaveList index this table by code, so each row must sit at the
// position of its code. Extensions are lowercase with the dot, the form LowerExtension returns for
// comparison.
constexpr std::array<TDocFormatInfo, kDocFormatCount> kFormats { {
    { 0, "RTF", ".rtf", "Rich Text Format", true },
    { 1, "DOC", ".doc", "Binary Document (97-2003)", true },
    { 2, "DOCX", ".docx", "Office Open XML Document", true },
    { 3, "ODT", ".odt", "OpenDocument Text", false },
    { 4, "COD", ".cod", "Encrypted Document", true },
    { 5, "WRI", ".wri", "WRI Document", false },
    { 6, "TXT", ".txt", "Plain Text", true },
} };

struct TPictureType {
    std::string_view filterName;
    std::string_view extension;
    std::string_view otherExtension;
};
// The row position is the picture kind. SVG has to stay last, because PictureFilters drops the
// last row when SVG is not wanted.
constexpr std::array<TPictureType, 7> kPictureTypes { {
    { "Bitmaps", ".bmp", {} },
    { "Enhanced Metafiles", ".emf", {} },
    { "Metafiles", ".wmf", {} },
    { "JPEG Images", ".jpg", ".jpeg" },
    { "GIF Images", ".gif", {} },
    { "PNG Images", ".png", {} },
    { "SVG Images", ".svg", {} },
} };

std::string LowerExtension(const fs::path& name)
{
    std::string ext = name.extension().string();
    // Folds A to Z only, so the result does not depend on the locale.
    std::transform(
        ext.begin(), ext.end(), ext.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return ext;
}

std::string Pattern(std::string_view extension)
{
    return "*" + std::string(extension);
}

fs::path WithExtension(const fs::path& name, std::string_view extension)
{
    // Without this test an empty name would turn into a bare ".rtf".
    if (name.empty())
        return name;
    fs::path result = name;
    result.replace_extension(std::string(extension));
    return result;
}

} // namespace

const TDocFormatInfo& DocFormatInfo(int32_t code)
{
    // Codes outside the table are clamped, not reported: kUnknownFormat, the lowest int32_t, ends
    // up at 0 and yields the RTF row. Test for it before calling where the difference matters.
    return kFormats[size_t(std::clamp(code, 0, kDocFormatCount - 1))];
}

bool IsFormatInSaveList(int32_t code)
{
    return code >= 0 && code < kDocFormatCount && kFormats[size_t(code)].saveable;
}

int SaveFilterIndexOfFormat(int32_t code)
{
    if (!IsFormatInSaveList(code))
        return 0;
    // Counts the saveable rows up to the code. For COD (4) these are RTF, DOC, DOCX and COD,
    // giving 4; ODT is passed over.
    int index = 0;
    for (const TDocFormatInfo& f : kFormats) {
        if (f.saveable)
            ++index;
        if (f.code == code)
            return index;
    }
    return 0;
}

int32_t FormatOfSaveFilterIndex(int index)
{
    // Counts the index down on saveable rows only: 4 reaches zero at COD, 5 at TXT. Index 0 drops
    // straight to -1 and 6 stops at 1, so both give kUnknownFormat.
    for (const TDocFormatInfo& f : kFormats)
        if (f.saveable && --index == 0)
            return f.code;
    return kUnknownFormat;
}

int32_t FormatOfFileName(const fs::path& name)
{
    const std::string ext = LowerExtension(name);
    for (const TDocFormatInfo& f : kFormats)
        if (f.extension == ext)
            return f.code;
    return kUnknownFormat;
}

bool IsDocumentFileName(const fs::path& name)
{
    return FormatOfFileName(name) != kUnknownFormat;
}

uint8_t PictureKindOfFile(const fs::path& name)
{
    const std::string ext = LowerExtension(name);
    // Rows without a second extension hold an empty one. Without the check on ext, a name with no
    // extension would match the first row and pass for a bitmap.
    for (size_t i = 0; i < kPictureTypes.size(); ++i)
        if (kPictureTypes[i].extension == ext || (!ext.empty() && kPictureTypes[i].otherExtension == ext))
            return uint8_t(i);
    return kNotAPicture;
}

bool IsPictureFile(const fs::path& name)
{
    return PictureKindOfFile(name) != kNotAPicture;
}

bool IsDocProjectFile(const fs::path& name)
{
    return LowerExtension(name) == kDocProjectExtension;
}

std::string FilterText(const TFileFilter& filter)
{
    std::string text = filter.name + " (";
    for (size_t i = 0; i < filter.patterns.size(); ++i)
        text += (i ? " " : "") + filter.patterns[i];
    return text + ")";
}

TFileFilters DocOpenFilters()
{
    TFileFilters filters;
    TFileFilter all { "All Document Types", {} };
    for (const TDocFormatInfo& f : kFormats) {
        filters.push_back({ std::string(f.filterName), { Pattern(f.extension) } });
        all.patterns.push_back(Pattern(f.extension));
        // Templates of the binary Word format open as documents of that format.
        if (f.code == 1)
            all.patterns.push_back("*.dot");
    }
    filters.push_back(all);
    filters.push_back({ "All Files", { "*" } });
    return filters;
}

TFileFilters DocSaveFilters()
{
    TFileFilters filters;
    for (const TDocFormatInfo& f : kFormats)
        if (f.saveable)
            filters.push_back({ std::string(f.filterName), { Pattern(f.extension) } });
    return filters;
}

TFileFilters PictureFilters(bool withSvg, bool withAll)
{
    TFileFilters filters;
    TFileFilter all { "All Picture Types", {} };
    for (size_t i = 0; i < kPictureTypes.size(); ++i) {
        const TPictureType& t = kPictureTypes[i];
        TFileFilter entry { std::string(t.filterName), { Pattern(t.extension) } };
        if (!t.otherExtension.empty())
            entry.patterns.push_back(Pattern(t.otherExtension));
        all.patterns.insert(all.patterns.end(), entry.patterns.begin(), entry.patterns.end());
        // Only the last row, SVG, depends on withSvg, so a filter's 0-based position equals its
        // picture kind.
        if (i + 1 < kPictureTypes.size() || withSvg)
            filters.push_back(entry);
    }
    if (withAll) {
        filters.push_back(all);
        filters.push_back({ "All Files", { "*" } });
    }
    return filters;
}

TFileFilters ZipFilters()
{
    return { { "Zip Archive", { "*.zip" } } };
}

TFileFilters WebPageFilters()
{
    return { { "Web Page", { "*.htm", "*.html" } } };
}

TFileFilters EbookFilters()
{
    return { { "EPUB eBook", { "*.epub" } }, { "Mobipocket eBook", { "*.mobi" } } };
}

TFileFilters PdfFilters()
{
    return { { "PDF Document", { "*.pdf" } } };
}

TFileFilters DocProjectFilters()
{
    return { { "Document Project", { Pattern(kDocProjectExtension) } } };
}

fs::path WithDocSaveExtension(const fs::path& name, int saveFilterIndex)
{
    const int32_t code = FormatOfSaveFilterIndex(saveFilterIndex);
    // Keeps the name for an index without a format; DocFormatInfo would otherwise clamp it to RTF.
    // With index 4, "a.rtf" becomes "a.cod".
    if (code == kUnknownFormat)
        return name;
    return WithExtension(name, DocFormatInfo(code).extension);
}

fs::path WithPictureExtension(const fs::path& name, int pictureKind)
{
    if (pictureKind < 0 || size_t(pictureKind) >= kPictureTypes.size())
        return name;
    return WithExtension(name, kPictureTypes[size_t(pictureKind)].extension);
}

} // namespace vel
