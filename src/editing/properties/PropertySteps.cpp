#include "editing/properties/PropertySteps.h"

#include "document/fields/Field.h"
#include "document/sections/Section.h"
#include "editing/EditFlags.h"
#include "editing/EditServices.h"
#include "editing/executor/CommandTable.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"

#include <algorithm>
#include <vector>

namespace vel {

namespace {

TSection* SectionEndingAt(const TDoc& doc, int32_t par)
{
    const TPar* p = doc.ParAt(par);
    return p ? SectionOfHandle(p->GetSectionBreak()) : nullptr;
}

} // namespace

void TChangeDocPropsOperation::Undo()
{
    std::swap(Doc.Properties, Props);
    Doc.SetFlag(efOperationMarked, true);
}

void TChangeSectBreakOperation::Undo()
{
    TSection* section = SectionEndingAt(Doc, Par);
    if (!section)
        return;
    std::swap(section->SectionFormat.BreakKind, Kind);
    Doc.SetFlag(efParCountsChanged, true);
    // A continuous break joins the section to the page of the one before: the page layout of the
    // whole section changes.
    if (Kind == sbContinuous || section->SectionFormat.BreakKind == sbContinuous)
        MarkRelayoutFrom(Doc, section->FirstPar);
    else
        MarkRelayoutFrom(Doc, Par);
    SetStateMarker(kMarkerSectionsChanged);
}

void TExchangeSectFormattingOperation::Undo()
{
    const TSectionState a = SaveSectionState(*A);
    RestoreSectionState(*A, SaveSectionState(*B));
    RestoreSectionState(*B, a);
    Doc.SetFlag(mfColumnGeometryStale, true);
    RelayoutFromStart(Doc);
}

void TAssignSectOperation::Relayout()
{
    MarkRelayoutFrom(Doc, std::min(Target->FirstPar, Source->FirstPar));
    Doc.SetFlag(mfColumnGeometryStale, true);
}

void TAssignSectOperation::Redo()
{
    Saved = SaveSectionState(*Target);
    RestoreSectionState(*Target, SaveSectionState(*Source));
    Relayout();
}

void TAssignSectOperation::Undo()
{
    RestoreSectionState(*Target, Saved);
    Relayout();
}

void TChangeFieldPropsOperation::Undo()
{
    std::swap(Field->FieldType, FieldType);
    std::swap(Field->Text, Text);
    Doc.SetFlag(efMarksStale, true);
    const int32_t par = Field->Range.Start.Par;
    if (TPar* p = Doc.ParAt(par))
        p->ContentChanged();
    MarkRelayoutFrom(Doc, par);
}

void RegisterPropertyCommands()
{
    RegisterCommandWorker(dcChangeSectionBreak, [](TDoc& doc, TCommandCall& call) {
        const int32_t par = int32_t(call.Args.Data);
        const uint8_t kind = ArgByte(call.Args.A1);
        const TSection* section = SectionEndingAt(doc, par);
        if (section && section->SectionFormat.BreakKind != kind)
            ExecuteStep(std::make_unique<TChangeSectBreakOperation>(doc, par, kind));
        return true;
    });
    RegisterCommandWorker(dcSetDocProps, [](TDoc& doc, TCommandCall& call) {
        if (const TDocProperties* props = ArgPtr<const TDocProperties>(call.Args.Data))
            ExecuteStep(std::make_unique<TChangeDocPropsOperation>(doc, *props));
        return true;
    });
    RegisterCommandWorker(dcChangeFieldProps, [](TDoc& doc, TCommandCall& call) {
        const auto* fields = ArgPtr<const std::vector<TField*>>(call.Args.Data);
        const auto* texts = ArgPtr<const std::vector<std::u16string>>(call.Args.A2);
        const uint8_t type = ArgByte(call.Args.A1);
        if (!fields)
            return true;
        for (size_t i = 0; i < fields->size(); ++i) {
            TField* field = (*fields)[i];
            const std::u16string text = texts && i < texts->size() ? (*texts)[i] : field->Text;
            if (field && (field->FieldType != type || field->Text != text))
                ExecuteStep(std::make_unique<TChangeFieldPropsOperation>(doc, field, type, text));
        }
        return true;
    });
}

} // namespace vel
