// The stories the Word binary writer puts after the main text: the header story, which holds the
// note separators and every section's six header and footer slots one after the other, and its
// table of where each of them starts.
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/layout/sections/SectionLookup.h"
#include "document/sections/Section.h"
#include "formats/export/doc/DocWriterCore.h"
#include "formats/export/save/DocSaveState.h"

#include <algorithm>

namespace vel::docwrite {

namespace {

constexpr size_t kFibCcpHdd = 84;
constexpr size_t kFibPlcfHdd = 242;
constexpr char16_t kParagraphMark = 0x0D;
// The footnote and endnote separators, their continuation separators and notices.
constexpr int kSeparatorStories = 6;

// A header or footer of nothing but its paragraph mark.
bool IsEmptyStory(TDoc& doc, const TField& mark)
{
    return mark.Range.Start.Par == mark.Range.End.Par && doc.ParAt(mark.Range.Start.Par)->CharCount <= 1;
}

} // namespace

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
        for (const TField* mark : { section->EvenHeader, section->Header, section->EvenFooter, section->Footer,
                 section->FirstHeader, section->FirstFooter })
            any = any || writes(*section, mark);
    if (!any)
        return;

    const uint32_t storyStart = CpCount();
    const TTextRange mainRange = range_;
    TByteBuffer plc;
    // The separator stories stay empty: readers draw their default separator lines.
    for (int i = 0; i <= kSeparatorStories; ++i)
        plc.Put32(0);
    const TParFormat* lastFormat = nullptr;
    for (const TSection* section : sections) {
        for (const TField* mark : { section->EvenHeader, section->Header, section->EvenFooter, section->Footer,
                 section->FirstHeader, section->FirstFooter }) {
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
    const uint32_t ccpHdd = CpCount() - storyStart;
    plc.Put32(ccpHdd);
    subDocumentCps_ += ccpHdd;
    SetFib32(kFibCcpHdd, ccpHdd);
    headerPlc_ = plc.Bytes();
}

void TDocWriter::WriteHeaderTable()
{
    if (!headerPlc_.empty())
        PutTableBlock(kFibPlcfHdd, headerPlc_);
}

} // namespace vel::docwrite
