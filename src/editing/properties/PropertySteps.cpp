#include "editing/properties/PropertySteps.h"

#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldKeywords.h"
#include "document/pages/Section.h"
#include "editing/EditServices.h"
#include "editing/content/TextPrimitives.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/marks/MarkList.h"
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
    Doc.SetFlag(TModeFlag::OperationMarked, true);
}

void TChangeSectBreakOperation::Undo()
{
    TSection* section = SectionEndingAt(Doc, Par);
    if (!section)
        return;
    std::swap(section->SectionFormat.BreakKind, Kind);
    Doc.SetFlag(TModeFlag::SectionRangesStale, true);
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
    Doc.SetFlag(TModeFlag::ColumnGeometryStale, true);
    RelayoutFromStart(Doc);
}

void TAssignSectOperation::Relayout()
{
    MarkRelayoutFrom(Doc, std::min(Target->FirstPar, Source->FirstPar));
    Doc.SetFlag(TModeFlag::ColumnGeometryStale, true);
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
    Doc.SetFlag(TModeFlag::MarksStale, true);
    const int32_t par = Field->Range.Start.Par;
    if (TPar* p = Doc.ParAt(par))
        p->ContentChanged();
    MarkRelayoutFrom(Doc, par);
}

void RegisterPropertyCommands()
{
    RegisterCommandWorker<dcChangeSectionBreak>([](TDoc& doc, const TChangeSectionBreakArgs& args) {
        const int32_t par = args.Par;
        const uint8_t kind = args.Kind;
        const TSection* section = SectionEndingAt(doc, par);
        if (section && section->SectionFormat.BreakKind != kind)
            ExecuteStep(std::make_unique<TChangeSectBreakOperation>(doc, par, kind));
        return true;
    });
    // Section A takes all the properties of section B, then the break that closes the earlier of
    // the two goes: the later section, which carries on, is the merged one.
    RegisterCommandWorker<dcMergeSections>([](TDoc& doc, const TMergeSectionsArgs& args) {
        TSection* a = args.Target;
        TSection* b = args.Source;
        if (!a || !b || a == b)
            return true;
        ExecuteStep(std::make_unique<TAssignSectOperation>(doc, a, b));
        // The earlier section's break is the first of the two in the text.
        int32_t last = -1;
        for (int32_t i = 0; i < doc.ParCount() && last < 0; ++i) {
            const THandle carried = doc.ParAt(i)->GetSectionBreak();
            if (carried && (carried == a->Handle() || carried == b->Handle()))
                last = i;
        }
        const TPar* par = doc.ParAt(last);
        if (!par)
            return true;
        // A paragraph break before the break's character leaves that character in a paragraph of
        // its own, which then goes as a whole: the text before it keeps its own paragraph.
        InsertTextAt(doc, TTextPos { last, par->CharCount - 1 }, u"\r");
        DeleteRange(doc, TTextRange { { last + 1, 0 }, { last + 2, 0 } });
        return true;
    });
    RegisterCommandWorker<dcSetDocProps>([](TDoc& doc, const TSetDocPropsArgs& args) {
        if (args.Props)
            ExecuteStep(std::make_unique<TChangeDocPropsOperation>(doc, *args.Props));
        return true;
    });
    RegisterCommandWorker<dcChangeFieldProps>([](TDoc& doc, const TChangeFieldPropsArgs& args) {
        const std::vector<TField*>* fields = args.Fields;
        const std::vector<std::u16string>* texts = args.Texts;
        const uint8_t type = args.Type;
        if (!fields)
            return true;
        // The instruction is the type's keyword followed by the text the dialog gives (when there is
        // one); the field then shows the result of its new type.
        const std::string_view keyword = FieldKeyword(type);
        TFieldTypeSet types;
        types.Add(type);
        for (size_t i = fields->size(); i-- > 0;) {
            TField* field = (*fields)[i];
            if (!field)
                continue;
            std::u16string text(keyword.begin(), keyword.end());
            if (texts && i < texts->size() && !(*texts)[i].empty())
                text += u" " + (*texts)[i];
            if (field->FieldType != type || field->Text != text)
                ExecuteStep(std::make_unique<TChangeFieldPropsOperation>(doc, field, type, text));
            UpdateFieldsInRange(doc, MarkRange(doc, *field), types);
        }
        return true;
    });
}

} // namespace vel
