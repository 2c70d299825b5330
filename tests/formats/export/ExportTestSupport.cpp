/*
 * Builds small documents straight in the model and saves them, so that export tests can check the
 * output for text they know. A test usually starts from EmptyDoc, adds paragraphs, runs, notes or
 * pictures, then saves to memory or to a file. Marks and shapes are handed to the document before
 * a paragraph refers to them, because the paragraph content holds only their handles.
 */
#include "ExportTestSupport.h"

#include "document/fields/Field.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

namespace vel::test {

std::unique_ptr<TDoc> EmptyDoc()
{
    auto doc = NewDocWithoutForm();
    // No paragraph is added through this builder; it is made only for its effect on the new
    // document.
    TDocBuilder clear(*doc);
    return doc;
}

std::string SaveToMemory(TDoc& doc, int32_t format, int32_t encoding, uint8_t flags,
    const TSaveSettings& settings, const TTextRange* range)
{
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Format = format;
    options.TextEncoding = encoding;
    options.Flags = flags;
    options.Range = range ? *range : MainTextRange(doc);
    options.Output = &out;
    // A nonzero result becomes readable text, so a failed save shows up in the message of a failed
    // comparison.
    if (SaveDocument(doc, options, settings) != 0)
        return "<failed>";
    // The size is passed along because binary formats can hold zero bytes, which would otherwise
    // cut the string short.
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Size());
}

int SaveToFile(TDoc& doc, const std::filesystem::path& file, int32_t format, int32_t encoding, uint8_t flags,
    const TSaveSettings& settings)
{
    TDocSavingOptions options;
    options.Destination = 0;
    options.Format = format;
    options.TextEncoding = encoding;
    options.Flags = flags;
    options.Range = MainTextRange(doc);
    options.FileName = file;
    return SaveDocument(doc, options, settings);
}

std::string ReadAll(const std::filesystem::path& file)
{
    return ReadFileBytes(file);
}

void AppendRun(TPar& par, const TCharFormat& format, std::u16string_view text)
{
    // The slot number doubles as the code number. Codes go in ahead of the text they format, and
    // nothing is put back after it.
    for (int slot = 0; slot < kCharSlotCount; ++slot)
        if (format[slot] != kUnset32)
            par.AppendCode(uint8_t(slot), uint32_t(format[slot]));
    par.AppendText(text);
}

int32_t InternTabStop(int32_t position, uint8_t alignment, uint8_t leader)
{
    TTabTable tabs;
    AddTabStop(tabs, position, alignment, leader);
    return TabManager().InternTable(tabs);
}

TCharFormat Format(std::initializer_list<std::pair<int, int32_t>> slots)
{
    // Slots not listed stay at kUnset32, which AppendRun skips. If a slot is listed twice, the
    // last value wins.
    TCharFormat f = UnsetCharFormat();
    for (auto [slot, value] : slots)
        f[slot] = value;
    return f;
}

TField* AddFootnote(TDoc& doc)
{
    TField* reference = doc.AddMark(NewMark(mkNoteReference));
    TField* text = doc.AddMark(NewMark(mkNoteText));
    reference->Partner = text;
    text->Partner = reference;
    TDocBuilder build(doc);
    // The builder adds no paragraph end here, since the codes, the "b" and the end are appended by
    // hand in order.
    TPar* par = &build.Par(u"a", { .end = TParEnd::None });
    par->AppendCode(pcMarkStart, reference->Handle());
    par->AppendCode(pcSpecialChar, scAutoNoteNumber);
    par->AppendCode(pcMarkEnd, reference->Handle());
    par->AppendText(u"b");
    par->AppendCode(pcSpecialChar, scParEnd);
    TPar* note = &build.Par(u"", { .story = stFootnotes, .end = TParEnd::None });
    note->AppendCode(pcMarkStart, text->Handle());
    note->AppendText(u"note");
    note->AppendCode(pcSpecialChar, scParEnd);
    note->AppendCode(pcMarkEnd, text->Handle());
    // The note must be paragraph 1, right after the "a"/"b" paragraph. The 5 matches the four
    // letters plus the paragraph end, so another text needs another number.
    MakeRange(1, 0, 1, 5, text->Range);
    return reference;
}

void AddSectionHeader(TDoc& doc)
{
    TField* header = doc.AddMark(NewMark(mkHeaderFooter));
    TDocBuilder build(doc);
    build.Par(u"body");
    TPar* par = &build.Par(u"", { .story = stHeadersFooters, .end = TParEnd::None });
    par->AppendCode(pcMarkStart, header->Handle());
    par->AppendText(u"head");
    par->AppendCode(pcSpecialChar, scParEnd);
    par->AppendCode(pcMarkEnd, header->Handle());
    MakeRange(1, 0, 1, 5, header->Range);
    // Needs a document that already has a section.
    doc.Sections.front()->Header = header;
}

TShape* NewPicture(
    TDoc& doc, const std::vector<uint8_t>& bytes, TPictureKind kind, int32_t width, int32_t height)
{
    auto shape = std::make_unique<TShape>(&doc);
    EXPECT_TRUE(shape->Graphic->SetDataFile(nullptr, bytes, false));
    shape->Graphic->SetPictureKind(kind);
    shape->Props.NaturalWidth = width;
    shape->Props.NaturalHeight = height;
    // Ownership moves to the document; the caller gets a plain pointer.
    return doc.AddShape(std::move(shape));
}

void AppendAnchor(TDoc& doc, TPar& par, const TShape& shape)
{
    std::unique_ptr<TField> mark = NewMark(uint8_t(mkShapeAnchor));
    mark->DataValue = shape.Handle();
    TField* added = doc.AddMark(std::move(mark));
    // Start and end carry the same handle with nothing between them; the link to the shape is in
    // DataValue.
    par.AppendCode(pcMarkStart, added->Handle());
    par.AppendCode(pcMarkEnd, added->Handle());
}

} // namespace vel::test
