/*
 * Compares the text a link shows with the target built from its instruction, once to pick links
 * before an edit and again to rewrite them after it. The list from LinksShowingTarget is all that
 * passes between the two calls, so it has to be taken while text and target still agree.
 */
#include "editing/marks/LinkText.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/text/TextExtraction.h"
#include "editing/marks/MarkList.h"
#include "editing/properties/PropertySteps.h"
#include "editing/undo/SubOperation.h"

#include <memory>

namespace vel {

std::u16string HyperlinkTarget(const TField& link)
{
    std::u16string address, location;
    ParseHyperlinkInstruction(link.Text, address, location, nullptr);
    AppendLinkLocation(address, location);
    return address;
}

std::u16string MarkDisplayText(TDoc& doc, const TField& mark)
{
    const TTextRange range = MarkRange(doc, mark);
    return GetRangeTextInPar(doc, range, tfPlain);
}

std::vector<TField*> LinksShowingTarget(TDoc& doc, const TTextRange& range)
{
    std::vector<TField*> links;
    CollectMarks(doc, range, links, ftHyperlink, mkField);
    std::vector<TField*> kept;
    for (TField* link : links) {
        const TTextRange r = link->Range;
        // MarkDisplayText reads one paragraph only, so a link running over several would be
        // compared by part of its text.
        if (r.Start.Par != r.End.Par || RangesEqual(r, range))
            continue;
        if (MarkDisplayText(doc, *link) == HyperlinkTarget(*link))
            kept.push_back(link);
    }
    return kept;
}

void RetargetLinksToText(TDoc& doc, const std::vector<TField*>& links)
{
    for (TField* link : links) {
        // The edit may have taken the link out, so this check comes before the pointer is
        // followed.
        if (!IsMarkInDocument(doc, link))
            continue;
        const std::u16string oldTarget = HyperlinkTarget(*link);
        const std::u16string text = MarkDisplayText(doc, *link);
        if (text == oldTarget)
            continue;
        std::u16string address, location, tip;
        ParseHyperlinkInstruction(link->Text, address, location, &tip);
        // The first "#" splits the text: "a.htm#b#c" gives address "a.htm" and location "b#c".
        // Text without one drops the old location.
        const size_t hash = text.find(u'#');
        const std::u16string newAddress = hash == std::u16string::npos ? text : text.substr(0, hash);
        const std::u16string newLocation
            = hash == std::u16string::npos ? std::u16string() : text.substr(hash + 1);
        // A tip that differs from the old target is written back unchanged.
        if (tip == oldTarget)
            tip = text;
        ExecuteStep(std::make_unique<TChangeFieldPropsOperation>(
            doc, link, link->FieldType, BuildHyperlinkInstruction(newAddress, newLocation, tip)));
    }
}

} // namespace vel
