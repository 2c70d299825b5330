/*
 * Turns bytes or files into documents through LoadDocument, and turns paragraphs back into strings
 * that a test can compare. The loaders differ in the kind of document they create, in the flags
 * they pass and in how a failed read comes back: a flag in TLoaded, a null pointer or a failed
 * expectation. ParText and PlainParText walk a paragraph's characters, while Describe reads the
 * content entry by entry, so that marks and pictures show too.
 */
#include "ImportTestSupport.h"

#include "document/fields/Field.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "formats/import/load/DocLoadInfo.h"
#include "platform/TextConv.h"

#include <fstream>

namespace vel::test {

std::string ParText(const TPar& par)
{
    std::string out;
    TParText chars(par);
    for (int32_t i = 0; i < par.CharCount; ++i) {
        const char16_t c = chars[size_t(i)];
        if (c < 0x20)
            out += "<" + std::to_string(int(c)) + ">";
        else
            out += Utf16ToUtf8(std::u16string_view(&c, 1));
    }
    return out;
}

std::vector<std::string> ParTexts(const TDoc& doc)
{
    std::vector<std::string> texts;
    for (const auto& par : doc.Pars)
        texts.push_back(ParText(*par));
    return texts;
}

std::string PlainParText(const TPar& par)
{
    std::u16string out;
    TParText chars(par);
    for (int32_t i = 0; i < par.CharCount; ++i) {
        const char16_t c = chars[size_t(i)];
        // Tabs, line breaks and no-break spaces become a blank and other units below 0x20 are
        // dropped, so a paragraph that ParText gives as "a<9>b<2>" comes out as "a b".
        if (c == scTab || c == scLineBreak || c == scNoBreakSpace)
            out += u' ';
        else if (c >= 0x20)
            out += c;
    }
    return Utf16ToUtf8(out);
}

TLoaded LoadMemory(std::string_view bytes, int32_t format, bool complete)
{
    TLoaded loaded;
    loaded.doc = NewDocWithoutForm();
    TMemory block(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    loaded.options.Source = 1;
    loaded.options.Format = format;
    loaded.options.Block = &block;
    TLoadFlags flags = DefaultLoadFlags(*loaded.doc);
    flags.CompleteDocument = complete;
    loaded.ok = LoadDocument(*loaded.doc, loaded.options, flags);
    // The block ends with this function while the options go back to the caller, so the pointer
    // must be cleared first or it would dangle.
    loaded.options.Block = nullptr;
    return loaded;
}

TLoaded LoadFile(const std::filesystem::path& file, int32_t format, bool complete)
{
    TLoaded loaded;
    loaded.doc = NewDocWithoutForm();
    loaded.options.Source = 0;
    loaded.options.Format = format;
    loaded.options.FileName = file;
    TLoadFlags flags = DefaultLoadFlags(*loaded.doc);
    flags.CompleteDocument = complete;
    loaded.ok = LoadDocument(*loaded.doc, loaded.options, flags);
    return loaded;
}

namespace {

bool ReadFixtureInto(TDoc& doc, const std::filesystem::path& file)
{
    TDocOpeningOptions options;
    options.Format = dfDetect;
    options.FileName = file;
    return LoadDocument(doc, options, DefaultLoadFlags(doc));
}

} // namespace

std::unique_ptr<TDoc> LoadFixture(const std::filesystem::path& file, bool paginate)
{
    auto doc = NewDocWithForm();
    // This is an expectation and not an assertion: after a failed read the function still
    // paginates and returns the document, so the caller gets no null to check.
    EXPECT_TRUE(ReadFixtureInto(*doc, file)) << file;
    if (paginate)
        PaginateToEnd(*doc);
    return doc;
}

std::unique_ptr<TDoc> ReadFixture(const std::filesystem::path& file)
{
    auto doc = NewDocWithForm();
    if (!ReadFixtureInto(*doc, file))
        return nullptr;
    return doc;
}

std::unique_ptr<TDoc> LoadForLayout(const std::filesystem::path& file)
{
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    options.Format = dfDetect;
    options.FileName = file;
    // Called without flags, unlike ReadFixtureInto, which passes DefaultLoadFlags.
    if (!LoadDocument(*doc, options))
        return nullptr;
    return doc;
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes)
{
    // Binary mode keeps the bytes as given; a text stream on Windows would turn each "\n" into
    // "\r\n". The file is closed on return, so a test can load it at once.
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

namespace {

std::string MarkTag(const TField* mark)
{
    // A code whose handle leads to no mark still shows up in the description, as "?".
    if (!mark)
        return "?";
    switch (mark->Kind) {
    case mkField:
        return "F" + std::to_string(mark->FieldType);
    case mkBookmark:
        return "B:" + Utf16ToUtf8(mark->Text);
    case mkNoteReference:
        return "R";
    case mkNoteText:
        return "N";
    case mkNoteNumber:
        return "n";
    case mkHeaderFooter:
        return "H";
    default:
        return "M" + std::to_string(mark->Kind);
    }
}

} // namespace

std::string Describe(const TPar& par)
{
    std::string out;
    std::u16string text;
    // Characters gather as UTF-16 and are converted a run at a time, which keeps a surrogate pair
    // whole. A code must flush before it adds its own text, or it would stand ahead of the
    // characters that precede it.
    auto flush = [&] {
        out += Utf16ToUtf8(text);
        text.clear();
    };
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode) {
            text += item.Unit;
            continue;
        }
        flush();
        switch (item.Entry.Code) {
        case pcSpecialChar:
            // The low byte alone is printed: a value of 0x0102 gives "<2>".
            out += "<" + std::to_string(item.Entry.Value & 0xFF) + ">";
            break;
        case pcSectionBreak:
            out += "<3>";
            break;
        case pcCellEnd:
            out += "<4>";
            break;
        case pcRowEnd:
            out += "<5>";
            break;
        case pcShape:
            out += "<pic>";
            break;
        case pcMarkStart:
            out += "[" + MarkTag(MarkOfHandle(item.Entry.Value));
            break;
        case pcMarkEnd:
            out += "]" + MarkTag(MarkOfHandle(item.Entry.Value));
            break;
        default:
            break;
        }
    }
    flush();
    return out;
}

std::vector<std::string> DescribeStory(const TDoc& doc, int story)
{
    std::vector<std::string> pars;
    // The paragraphs of a story lie together in Pars: a first index of 5 and a count of 3 give
    // paragraphs 5, 6 and 7, and a count of 0 gives an empty list.
    const int32_t first = doc.FirstParOfStory(story);
    for (int32_t i = first; i < first + doc.StoryCounts[size_t(story)]; ++i)
        pars.push_back(Describe(*doc.Pars[size_t(i)]));
    return pars;
}

} // namespace vel::test
