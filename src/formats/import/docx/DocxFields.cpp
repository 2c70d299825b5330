// Fields and bookmarks of DOCX: simple fields, hyperlinks, complex fields built from field
// characters and instruction text (nested), and bookmarks matched by their ids.
#include "containers/xml/Xml.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/ParContent.h"
#include "formats/import/docx/DocxAttributes.h"
#include "formats/import/docx/DocxReader.h"
#include "formats/import/docx/DocxReaderCore.h"
#include "formats/import/load/DocLoadState.h"
#include "formats/import/load/ReaderRoutines.h"

#include <algorithm>

namespace vel {

namespace {

constexpr uint8_t kHyperlinkField = 88;

// The place where a field's result begins. EndField compares all three values with the position at
// the field's end: if none has changed, nothing was read in between and the result is empty.
struct TResultStart {
    const TPar* Par;
    int32_t StoryPars;
    int32_t Chars;
};

TResultStart ResultStartOf(const TDocLoadState& state)
{
    return { state.CurPar, LoadStoryParCount(state), state.CurPar->CharCount };
}

} // namespace

// Writes the end mark of a field; a null field, for which none was created, is ignored. A null
// resultPar means that no result was ever started and counts as empty. Only ReadFieldChar sets
// moveBack, because only there can the closing element stand in a later paragraph than the opening
// one.
void TDocxReader::EndField(TField* field, const TPar* startPar, const TPar* resultPar,
    int32_t resultStoryPars, int32_t resultChars, bool moveBack)
{
    if (!field)
        return;
    EraseMarkFrom(state_.OpenMarks, field);
    if (field->FieldType == ftToc && contentsFields_ > 0)
        --contentsFields_;
    TPar* target = state_.CurPar;
    // The end stands before anything else in its paragraph, so the mark goes to the end of the
    // paragraph before. A field begun in this same paragraph is excepted, since its end would
    // otherwise come before its start.
    if (moveBack && target->CharCount == 0 && startPar != target) {
        if (TPar* previous = LoadPreviousPar(state_)) {
            previous->AppendCode(pcMarkEnd, uint32_t(field->Handle()));
            return;
        }
    }
    const bool empty = !resultPar
        || (state_.CurPar == resultPar && LoadStoryParCount(state_) == resultStoryPars
            && state_.CurPar->CharCount == resultChars);
    // One blank stands in for an empty result, so that there is something between the field's
    // start and end; an index entry goes without it.
    if (empty && field->FieldType != ftIndexEntry)
        LoadAppendChar(state_, u' ');
    target->AppendCode(pcMarkEnd, uint32_t(field->Handle()));
}

void TDocxReader::ReadSimpleField(const TXML* node)
{
    TField* field = BeginField(state_, DocxAttrText(node, "w:instr"), kFieldTypeFromKeyword, inHeaderFooter_);
    // Counted before the children are read, so that the count covers the whole result; EndField
    // takes it back.
    if (field && field->FieldType == ftToc)
        ++contentsFields_;
    const TResultStart start = ResultStartOf(state_);
    ReadChildren(node);
    EndField(field, start.Par, start.Par, start.StoryPars, start.Chars, false);
}

void TDocxReader::ReadHyperlink(const TXML* node)
{
    std::u16string address;
    const TXML* relationship = FindRelationship(*currentPart_, DocxAttrText(node, "r:id"));
    if (relationship->Exists())
        address = DocxAttrText(relationship, "Target");
    const std::u16string anchor = DocxAttrText(node, "w:anchor");
    TField* field = nullptr;
    // With neither an address nor an anchor no field is begun: the children are read as ordinary
    // text and EndField gets a null field.
    if (!address.empty() || !anchor.empty()) {
        const std::u16string instruction
            = BuildHyperlinkInstruction(address, anchor, DocxAttrText(node, "w:tooltip"));
        field = BeginField(state_, instruction, kHyperlinkField, inHeaderFooter_);
    }
    const TResultStart start = ResultStartOf(state_);
    ReadChildren(node);
    EndField(field, start.Par, start.Par, start.StoryPars, start.Chars, false);
}

// Moves the innermost field through its stages: "begin" opens a level that collects instruction
// text, "separate" creates the field and starts its result, "end" closes it. A field without
// "separate" is created at its "end".
void TDocxReader::ReadFieldChar(const TXML* node)
{
    const std::string type = DocxAttrAscii(node, "w:fldCharType");
    if (type == "begin") {
        // Fields nested deeper than the limit are read as their result text.
        if (fields_.size() >= kMaxDocxFieldNesting || droppedFieldLevels_ > 0) {
            // Dropped levels are only counted, to pair each "end" with its "begin": two dropped
            // begins raise the count to 2, two ends bring it back to 0, and the next end closes
            // the last level kept.
            ++droppedFieldLevels_;
            return;
        }
        TDocxFieldLevel level;
        level.Collecting = true;
        // Asked before the push, while the last level is still the one around this field.
        level.Nested = NestedFieldHost() != nullptr;
        level.StartPar = state_.CurPar;
        fields_.push_back(std::move(level));
        return;
    }
    if (droppedFieldLevels_ > 0) {
        if (type == "end")
            --droppedFieldLevels_;
        return;
    }
    if (fields_.empty() || (type != "separate" && type != "end"))
        return;
    TDocxFieldLevel& level = fields_.back();
    if (level.Nested) {
        // A field inside an instruction: kept in the outer instruction as a nested field.
        level.Collecting = false;
        level.NestedResult = type == "separate";
        if (type == "end") {
            // Moved out first, because the reference to the level dies with pop_back and the host
            // is found only once this level is gone.
            TDocxFieldLevel nested = std::move(level);
            fields_.pop_back();
            if (TDocxFieldLevel* host = NestedFieldHost()) {
                std::u16string& into = host->NestedResult ? host->Result : host->Instruction;
                into += kNestedFieldBegin;
                into += nested.Instruction;
                into += kNestedFieldSeparator;
                into += nested.Result;
                into += kNestedFieldEnd;
            }
        }
        return;
    }
    level.Collecting = false;
    const bool outerCollects = std::any_of(
        fields_.begin(), fields_.end() - 1, [](const TDocxFieldLevel& outer) { return outer.Collecting; });
    // Created keeps the "end" after a "separate" from beginning the field a second time.
    if (!outerCollects && !level.Created) {
        level.Created = true;
        level.Field = BeginFieldOrEmpty(state_, level.Instruction, kFieldTypeFromKeyword, inHeaderFooter_);
        if (level.Field && level.Field->FieldType == ftToc)
            ++contentsFields_;
        // Taken after the field is begun, so that what beginning it adds to the paragraph is not
        // mistaken for result text.
        if (type == "separate") {
            level.ResultPar = state_.CurPar;
            level.ResultStoryPars = LoadStoryParCount(state_);
            level.ResultChars = state_.CurPar->CharCount;
        }
    }
    if (type == "end") {
        if (!outerCollects)
            EndField(
                level.Field, level.StartPar, level.ResultPar, level.ResultStoryPars, level.ResultChars, true);
        fields_.pop_back();
    }
}

void TDocxReader::ReadInstructionText(const TXML* node)
{
    if (droppedFieldLevels_ > 0 || fields_.empty())
        return;
    // Instruction text after the separator of a field in the document's text belongs to no
    // instruction and is skipped.
    if (std::none_of(
            fields_.begin(), fields_.end(), [](const TDocxFieldLevel& level) { return level.Collecting; }))
        return;
    std::u16string& instruction = fields_.back().Instruction;
    // A nested field is added to its host's instruction whole, so the size can already be past the
    // limit; the inner min then makes the room 0 instead of letting the unsigned difference wrap.
    const size_t room = kMaxDocxInstructionUnits - std::min(instruction.size(), kMaxDocxInstructionUnits);
    instruction.append(node->text, 0, std::min(room, node->text.size()));
}

// The level whose instruction (or nested result) a field beginning now is part of; none when the
// field begins in the document's text.
TDocxFieldLevel* TDocxReader::NestedFieldHost()
{
    if (fields_.empty())
        return nullptr;
    TDocxFieldLevel& last = fields_.back();
    return last.Collecting || (last.Nested && last.NestedResult) ? &last : nullptr;
}

// The text of a nested field's result belongs to the instruction that holds the field, not to the
// document. True when the text was taken.
bool TDocxReader::TakeNestedResultText(std::u16string_view text)
{
    if (fields_.empty() || !fields_.back().Nested || !fields_.back().NestedResult)
        return false;
    std::u16string& result = fields_.back().Result;
    result.append(
        text.substr(0, kMaxDocxInstructionUnits - std::min(result.size(), kMaxDocxInstructionUnits)));
    return true;
}

// Fields still open when their story ends are closed there.
void TDocxReader::CloseOpenFields()
{
    while (!fields_.empty()) {
        TDocxFieldLevel& level = fields_.back();
        // Levels go innermost first, so inner marks end before outer ones. Nested levels and
        // levels still collecting have no field yet and are just dropped.
        if (level.Field) {
            EraseMarkFrom(state_.OpenMarks, level.Field);
            state_.CurPar->AppendCode(pcMarkEnd, uint32_t(level.Field->Handle()));
        }
        fields_.pop_back();
    }
    // The counters are cleared too, so that the next story starts without levels left over from
    // this one.
    droppedFieldLevels_ = 0;
    contentsFields_ = 0;
}

void TDocxReader::ReadBookmarkStart(const TXML* node)
{
    if (inHeaderFooter_)
        return;
    const std::u16string name = DocxAttrText(node, "w:name");
    if (name.empty())
        return;
    // A second bookmark of a name is left out, and so is its end.
    if (!bookmarkNames_.insert(FoldBookmarkName(name)).second)
        return;
    TField* mark = doc_.AddMark(NewBookmark(name));
    state_.CurPar->AppendCode(pcMarkStart, uint32_t(mark->Handle()));
    // The id pairs this start with its end; the map holds only bookmarks that are still open.
    const auto [at, added] = openBookmarks_.try_emplace(DocxAttrText(node, "w:id"), mark);
    if (!added) {
        // Two open bookmarks with one id: the earlier one ends here.
        state_.CurPar->AppendCode(pcMarkEnd, uint32_t(at->second->Handle()));
        at->second = mark;
    }
}

void TDocxReader::ReadBookmarkEnd(const TXML* node)
{
    const auto found = openBookmarks_.find(DocxAttrText(node, "w:id"));
    if (found == openBookmarks_.end())
        return;
    TField* mark = found->second;
    openBookmarks_.erase(found);
    // An end read before anything of the next paragraph belongs to the end of the previous one.
    TPar* target = state_.CurPar;
    // A bookmark that starts in this empty paragraph must also end here, or its end would come
    // before its start.
    if (target->CharCount == 0 && !ParOpensMark(state_, *mark))
        if (TPar* previous = LoadPreviousPar(state_))
            target = previous;
    target->AppendCode(pcMarkEnd, uint32_t(mark->Handle()));
}

void TDocxReader::ClosePendingNoteMark()
{
    if (!pendingNoteMark_)
        return;
    // Clearing the pointer makes a second call do nothing, so the mark is ended once.
    state_.CurPar->AppendCode(pcMarkEnd, uint32_t(pendingNoteMark_->Handle()));
    pendingNoteMark_ = nullptr;
}

} // namespace vel
