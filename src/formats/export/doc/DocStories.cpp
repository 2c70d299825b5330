// The stories the Word binary writer puts after the main text: the header story, which holds the
// note separators and every section's six header and footer slots one after the other, and its
// table of where each of them starts.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/export/doc/DocSprmCodes.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"

#include <algorithm>

namespace vel::docwrite {

namespace {

constexpr size_t kFibCcpHdd = 84;
constexpr size_t kFibPlcfHdd = 242;
constexpr size_t kFibCcpFtn = 80;
constexpr size_t kFibCcpEdn = 96;
constexpr size_t kFibPlcffndRef = 170;
constexpr size_t kFibPlcffndTxt = 178;
constexpr size_t kFibPlcfendRef = 522;
constexpr size_t kFibPlcfendTxt = 530;
constexpr char16_t kParagraphMark = 0x0D;
// The footnote and endnote separators, their continuation separators and notices.
constexpr int kSeparatorStories = 6;

// A header or footer of nothing but its paragraph mark: no text and no picture (a watermark's header
// holds only the picture's anchor).
bool IsEmptyStory(TDoc& doc, const TField& mark)
{
    if (mark.Range.Start.Par != mark.Range.End.Par)
        return false;
    const TPar& par = *doc.ParAt(mark.Range.Start.Par);
    if (par.CharCount > 1)
        return false;
    TContentReader reader(par.Content);
    TContentItem item;
    while (reader.Next(item)) {
        if (!item.IsCode)
            continue;
        if (item.Entry.Code == pcShape)
            return false;
        if (item.Entry.Code == pcMarkStart)
            if (const TField* anchor = MarkOfHandle(item.Entry.Value);
                anchor && anchor->Kind == mkShapeAnchor)
                return false;
    }
    return true;
}

} // namespace

void TDocWriter::PutSpecialChar(char16_t c)
{
    // A character that stands for something (a note number) is a run of its own marked special.
    CloseCharRun();
    PutChar(c);
    EncodeCharProps(RunProps(runStartFormat_, *groupChars_), grpprl_);
    grpprl_.Put16(docsprm::kCFSpec);
    grpprl_.Put8(1);
    chpx_.AddRun(charStartFc_, fcMac_, grpprl_.Span());
    charStartFc_ = fcMac_;
    runStartFormat_ = runFormat_;
}

void TDocWriter::NoteReferenceAt(const TField& reference)
{
    // Only references of the main text whose note text is known make notes.
    const TField* text = reference.Partner;
    if (!text || text->Kind != mkNoteText || inSubStory_)
        return;
    TNotes& notes = notes_[(text->NoteFlags & 1) ? 1 : 0];
    notes.RefCps.push_back(CpCount());
    notes.Frds.push_back((reference.MarkFlags & mfAutoNumbered) ? 1 : 0);
    notes.Texts.push_back(text);
}

void TDocWriter::WriteNoteStory(bool endnotes)
{
    TNotes& notes = notes_[endnotes ? 1 : 0];
    if (notes.Texts.empty())
        return;
    const uint32_t storyStart = CpCount();
    const TTextRange mainRange = range_;
    inSubStory_ = true;
    storyKind_ = endnotes ? 3 : 2;
    storyStartCp_ = storyStart;
    const TParFormat* lastFormat = nullptr;
    for (const TField* text : notes.Texts) {
        notes.TextCps.push_back(CpCount() - storyStart);
        const int32_t first = text->Range.Start.Par;
        const int32_t last = text->Range.End.Par;
        if (first < 0 || last >= doc_.ParCount() || first > last)
            continue;
        TTextRange story;
        story.Start = { first, 0 };
        story.End = { last, doc_.ParAt(last)->CharCount };
        range_ = story;
        WriteRange(story);
        lastFormat = &doc_.ParAt(last)->Format;
    }
    range_ = mainRange;
    const uint32_t sum = CpCount() - storyStart;
    notes.TextCps.push_back(sum);
    WriteStoryEndMark(lastFormat ? *lastFormat : DefaultParFormat());
    notes.TextCps.push_back(sum + 3);
    inSubStory_ = false;
    notes.StoryCps = sum + 1;
    subDocumentCps_ += sum + 1;
    SetFib32(endnotes ? kFibCcpEdn : kFibCcpFtn, sum + 1);
}

void TDocWriter::WriteNoteTables()
{
    const uint32_t total = ccpText_ + notes_[0].StoryCps + ccpHdd_ + 1;
    for (size_t kind = 0; kind < 2; ++kind) {
        const TNotes& notes = notes_[kind];
        if (notes.Texts.empty())
            continue;
        TByteBuffer refs;
        for (const uint32_t cp : notes.RefCps)
            refs.Put32(cp);
        refs.Put32(total);
        for (const uint16_t frd : notes.Frds)
            refs.Put16(frd);
        PutTableBlock(kind == 0 ? kFibPlcffndRef : kFibPlcfendRef, refs.Span());
        TByteBuffer texts;
        for (const uint32_t cp : notes.TextCps)
            texts.Put32(cp);
        PutTableBlock(kind == 0 ? kFibPlcffndTxt : kFibPlcfendTxt, texts.Span());
    }
}

void TDocWriter::WriteStoryEndMark(const TParFormat& lastFormat)
{
    // Each story ends with a paragraph mark of its own, which readers drop again.
    TParFormat format = lastFormat;
    format.Set(ppInTable, kUnset32);
    if (!groupChars_)
        groupChars_ = &StyleChars(0);
    PutChar(kParagraphMark);
    CloseCharRun();
    CloseParagraph(ParagraphProps(format));
}

void TDocWriter::WriteHeaderStory()
{
    if (out_.Settings.PartialSave && doc_.EditedHeaderFooter)
        return;
    const std::vector<TSection*> sections = SectionsInRange(doc_, range_);
    const TSection* startSection = SectionOfPar(doc_, range_.Start.Par);
    auto writes = [&](const TSection& section, const TField* mark) {
        if (!mark || mark->Range.Start.Par < 0 || mark->Range.End.Par >= doc_.ParCount()
            || mark->Range.Start.Par > mark->Range.End.Par)
            return false;
        // An empty slot of the section the range starts in says nothing a reader would not assume.
        return !(IsEmptyStory(doc_, *mark) && &section == startSection);
    };
    bool any = false;
    for (const TSection* section : sections)
        for (const TField* mark : { section->EvenHeader, section->Header, section->EvenFooter,
                 section->Footer, section->FirstHeader, section->FirstFooter })
            any = any || writes(*section, mark);
    // A separator story of two empty paragraphs asks readers for no separator line.
    const uint8_t separators = doc_.NoteSeparators;
    const bool noFootnoteLine = !(separators & 1);
    const bool noEndnoteLine = !(separators & 2);
    if (!any && !noFootnoteLine && !noEndnoteLine)
        return;

    const uint32_t storyStart = CpCount();
    const TTextRange mainRange = range_;
    inSubStory_ = true;
    storyKind_ = 1;
    storyStartCp_ = storyStart;
    TByteBuffer plc;
    // The separator stories stay empty where readers are to draw their default separator lines.
    for (int i = 0; i < kSeparatorStories; ++i) {
        plc.Put32(CpCount() - storyStart);
        if ((i < 3 && noFootnoteLine) || (i >= 3 && noEndnoteLine)) {
            WriteStoryEndMark(DefaultParFormat());
            WriteStoryEndMark(DefaultParFormat());
        }
    }
    plc.Put32(CpCount() - storyStart);
    const TParFormat* lastFormat = nullptr;
    for (const TSection* section : sections) {
        for (const TField* mark : { section->EvenHeader, section->Header, section->EvenFooter,
                 section->Footer, section->FirstHeader, section->FirstFooter }) {
            if (writes(*section, mark)) {
                TTextRange story;
                story.Start = { mark->Range.Start.Par, 0 };
                story.End = { mark->Range.End.Par, doc_.ParAt(mark->Range.End.Par)->CharCount };
                range_ = story;
                WriteRange(story);
                lastFormat = &doc_.ParAt(story.End.Par)->Format;
                WriteStoryEndMark(*lastFormat);
            }
            plc.Put32(CpCount() - storyStart);
        }
    }
    range_ = mainRange;
    WriteStoryEndMark(lastFormat ? *lastFormat : DefaultParFormat());
    inSubStory_ = false;
    const uint32_t ccpHdd = CpCount() - storyStart;
    plc.Put32(ccpHdd);
    subDocumentCps_ += ccpHdd;
    SetFib32(kFibCcpHdd, ccpHdd);
    headerPlc_ = plc.Bytes();
    ccpHdd_ = ccpHdd;
}

void TDocWriter::WriteHeaderTable()
{
    if (!headerPlc_.empty())
        PutTableBlock(kFibPlcfHdd, headerPlc_);
}

} // namespace vel::docwrite
