/*
 * List commands work on the list of the caret's paragraph: they remove it, restart it, turn it
 * into text, or apply a gallery list to the selection. Applying takes two steps, first building a
 * definition of the wanted list and then either continuing an equal list found in the document or
 * adding the definition as a new one. The table of contents and index commands build an
 * instruction from the settings or from the existing field and run one command with it. Automatic
 * index marking reads a table of pairs from another document and marks their entries in the
 * target.
 */
#include "commands/handlers/ReferenceHandlers.h"

#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/lists/AutoList.h"
#include "document/model/Par.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/lists/ListCommands.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/references/Concordance.h"
#include "editing/references/Index.h"
#include "editing/references/TableOfContents.h"
#include "editing/selection/SelectionQueries.h"
#include "formats/import/load/DocLoad.h"
#include "formats/lists/ListGallery.h"
#include "platform/TextConv.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <string>

namespace vel {

namespace {

constexpr int kTocTitleText = 1798;

// Indents of default list levels: each level 360 twips further in, the label hanging by 360.

TAutoList* CaretList(TDoc& doc)
{
    // A null result covers both a caret without a valid paragraph and a paragraph without a list,
    // so callers need only one check.
    const TPar* par = doc.ParAt(doc.Caret.Par);
    return par ? ListOfHandle(par->Format.List()) : nullptr;
}

int CaretLevel(TDoc& doc)
{
    const TPar* par = doc.ParAt(doc.Caret.Par);
    const int32_t level = par ? par->Format.Get(ppListLevel) : 0;
    // A stored level outside 0 to kListLevelCount - 1 is read as level 0, so the result can always
    // be used to ask a list about that level.
    return level >= 0 && level < kListLevelCount ? level : 0;
}

// Bullets, Numbering and Outline list switch the list off where the caret's paragraph already has
// that kind; otherwise the selection continues an equal list nearby or starts the default one.
void ToggleList(TCommandManager& commands, int id)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc || !CheckStyleListNumbering(*doc))
        return;
    // The kind is the distance from cmBullets: 0 for bullets, 1 for numbering, 2 for an outline
    // list. The gallery is indexed by the same numbers.
    const int kind = id - cmBullets;
    if (TAutoList* current = CaretList(*doc)) {
        // Any list with several levels counts as an outline list, whatever the caret's level looks
        // like. Bullets and numbering need a single-level list whose label at the caret's level is
        // of that kind, so pressing Bullets inside an outline list applies bullets instead of
        // removing the list.
        const bool sameKind = kind == 2 ? !current->IsSingleLevel()
                                        : current->IsSingleLevel()
                && (kind == 0 ? current->IsBulletLevel(CaretLevel(*doc))
                              : current->IsNumberedLevel(CaretLevel(*doc)));
        if (sameKind) {
            ExecuteCommand<dcRemoveListFormatting>(*doc);
            return;
        }
    }
    // The kind's default List Gallery entry; the program's plain default when the gallery has none.
    const TAutoList* gallery = LoadListGallery().DefaultList(kind);
    // The gallery's list is copied, since the gallery keeps its own lists and the document needs
    // one of its own.
    std::unique_ptr<TAutoList> definition
        = gallery ? CopyListWithPictures(*gallery, *doc) : DefaultListDefinition(kind);
    // An equal list nearby is used as it is, and the definition is then discarded on return. Only
    // without such a list does the definition's ownership pass on to ApplyNewList.
    if (TAutoList* list = FindListToContinue(*doc, *definition, nullptr))
        ExecuteCommand<dcApplyList>(*doc, { .List = list });
    else
        ApplyNewList(*doc, std::move(definition));
}

// Restarts the caret's list, or turns its labels into typed text.
template <TDocCommand Code> void RunOnCaretList(TCommandManager& commands)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // A caret outside a list makes the command do nothing, so no undo step arises.
    if (TAutoList* list = CaretList(*doc))
        ExecuteCommand<Code>(*doc, { .List = list });
}

void GenerateToc(TCommandManager& commands, bool update)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // The table a user last confirmed (setting "TOC") is the one a new table gets.
    TTOC_Options options;
    const std::u16string& stored = GetConfigMan().General().toc;
    // This is the path without a dialog: the stored instruction, or the built-in default when none
    // was saved, is parsed straight into the options.
    ParseTocInstruction(stored.empty() ? DefaultTocInstruction() : stored, options);
    options.UpdateExisting = update ? 1 : 0;
    ExecuteCommand<dcGenerateToc>(*doc, { .Options = &options });
}

void GenerateIndex(TCommandManager& commands, bool update)
{
    TDoc* doc = commands.GetTargetDoc();
    if (!doc)
        return;
    // A new index takes the instruction a user last confirmed (setting "INDEX_Instr"); an update keeps
    // the index's own instruction.
    std::u16string instruction = GetConfigMan().General().indexInstr;
    if (instruction.empty())
        instruction = u"INDEX";
    if (update) {
        // An update has to start from an existing index. Without one at the caret it stops, rather
        // than inserting a new index there.
        TField* index = FindFieldAtCaret(*doc, nullptr, ftIndex);
        if (!index)
            return;
        instruction = index->Text;
    }
    ExecuteCommand<dcGenerateIndex>(*doc, { .Instruction = &instruction });
}

} // namespace

// Uses the same continue-or-add steps as ToggleList, but for one chosen entry, and choosing the
// entry the caret already has does not switch the list off.
void ApplyListGalleryEntry(TDoc& doc, int kind, int32_t entry)
{
    if (kind < 0 || kind >= kListKindCount || doc.IsReadOnly() || !CheckStyleListNumbering(doc))
        return;
    // A negative entry stands for "no list". Removal runs only when the caret is in a list, so
    // that choosing it on plain text makes no undo step.
    if (entry < 0) {
        if (CaretList(doc))
            ExecuteCommand<dcRemoveListFormatting>(doc);
        return;
    }
    const std::vector<TAutoList*>& lists = LoadListGallery().Kind(kind);
    // An index past the end of the kind's entries is ignored.
    if (size_t(entry) >= lists.size())
        return;
    std::unique_ptr<TAutoList> definition = CopyListWithPictures(*lists[size_t(entry)], doc);
    if (TAutoList* list = FindListToContinue(doc, *definition, nullptr))
        ExecuteCommand<dcApplyList>(doc, { .List = list });
    else
        ApplyNewList(doc, std::move(definition));
}

// Two negative answers are kept apart: -1 when the caret is in no list, so "none" is the matching
// choice, and -2 when it is in a list that this kind of the gallery does not show.
int32_t ListGalleryEntryAtCaret(TDoc& doc, int kind)
{
    const TAutoList* current = CaretList(doc);
    if (!current)
        return -1;
    if (kind < 0 || kind >= kListKindCount || (kind == 0 && !current->IsBulletLevel(CaretLevel(doc))))
        return -2;
    const std::vector<TAutoList*>& lists = LoadListGallery().Kind(kind);
    // The first equal entry wins. Start numbers are left out of the comparison, so a list that
    // begins at 5 still matches an entry that begins at 1 if the rest agrees.
    for (size_t i = 0; i < lists.size(); ++i)
        if (lists[i]->Equals(*current, leIgnoreStartNumbers))
            return int32_t(i);
    return -2;
}

void RegisterReferenceHandlers(TCommandManager& commands)
{
    const TRegistrarScope scope(commands, TRegistrar::References);
    TCommandManager* manager = &commands;
    // The range registration relies on the ids from cmBullets to cmOutlineList being consecutive,
    // as ToggleList derives the kind from the distance.
    commands.RegisterHandler(cmBullets, cmOutlineList, [manager](int id) { ToggleList(*manager, id); });
    for (const int id : { cmRemoveBullets, cmRemoveNumbering })
        commands.RegisterHandler(id, [manager](int) {
            TDoc* doc = manager->GetTargetDoc();
            if (doc && CheckStyleListNumbering(*doc))
                ExecuteCommand<dcRemoveListFormatting>(*doc);
        });
    // The lists panel's commands, which take its highlighted list, are the panel's.
    commands.RegisterHandler(cmStartNewList, [manager](int) { RunOnCaretList<dcRestartList>(*manager); });
    // This runs the same command as starting a new list; the Resume flag is what makes it go on
    // from the previous one.
    commands.RegisterHandler(cmResumePreviousList, [manager](int) {
        TDoc* doc = manager->GetTargetDoc();
        if (TAutoList* list = doc ? CaretList(*doc) : nullptr)
            ExecuteCommand<dcRestartList>(*doc, { .List = list, .Resume = true });
    });
    for (const int id : { cmConvertBulletedToManualList, cmConvertNumberedToManualList })
        commands.RegisterHandler(id, [manager](int) { RunOnCaretList<dcConvertToManualList>(*manager); });
    commands.RegisterHandler(cmDecreaseBulletSize, cmIncreaseNumberSize, [manager](int id) {
        // Smaller and larger alternate within the id range: an even distance from the first id,
        // such as 0, shrinks the label, and an odd one, such as 1, enlarges it.
        if (TDoc* doc = manager->GetTargetDoc())
            ExecuteCommand<dcChangeListLabelSize>(*doc, { .Larger = (id - cmDecreaseBulletSize) % 2 != 0 });
    });
    // RegisterReferenceDialogHandlers registers this id too, with a dialog in front; this handler
    // inserts the table without asking.
    commands.RegisterHandler(cmTableOfContents, [manager](int) { GenerateToc(*manager, false); });
    commands.RegisterHandler(cmUpdateEntireTableOfContents, [manager](int) { GenerateToc(*manager, true); });
    commands.RegisterHandler(cmIndexDialog, [manager](int) { GenerateIndex(*manager, false); });
    commands.RegisterHandler(cmUpdateIndex, [manager](int) { GenerateIndex(*manager, true); });
    // The argument is the outline level, 0-8 for levels 1-9 and 9 for body text.
    commands.RegisterArgHandler<cmOutlineLevel>([manager](int, int32_t level) {
        if (TDoc* doc = manager->GetTargetDoc())
            RunSetHeadingLevel(*doc, level);
    });
}

// Returns the number of entries added, or -1 after an error the user has already been shown. A
// result of 0 therefore means that the table was read but added no entry.
int AutoMarkIndexEntries(TDoc& target, const std::filesystem::path& file, const std::vector<TDoc*>& openDocs)
{
    std::error_code ec;
    const TDoc* source = nullptr;
    // An open document is preferred to the file, so its unsaved changes count. The target itself
    // and documents without a file name are passed over. With `ec`, a path that cannot be compared
    // makes the comparison false instead of throwing.
    for (const TDoc* doc : openDocs)
        if (doc && doc != &target && !doc->GetFileName().empty()
            && std::filesystem::equivalent(doc->GetFileName(), file, ec))
            source = doc;
    // Owns the loaded document for the rest of the function, because `source` only points to it.
    // It stays null when an open document is used.
    std::unique_ptr<TDoc> scratch;
    if (!source) {
        scratch = NewDocWithoutForm();
        TDocOpeningOptions options;
        options.Format = dfDetect;
        options.FileName = file;
        TLoadFlags flags = DefaultLoadFlags(*scratch);
        flags.CompleteDocument = true;
        flags.WorkDocument = true;
        if (!LoadDocument(*scratch, options, flags)) {
            ShowMessageBoxFmtW(UiText(kTextCannotOpenFile), file.u16string(), TMessageKind::Error, mbOK);
            return -1;
        }
        source = scratch.get();
    }
    TConcordance pairs;
    if (!ReadConcordance(*source, pairs)) {
        ShowMessageBoxFmtW("The \"%s\" document doesn't contain a two-column table.",
            file.filename().u16string(), TMessageKind::Error, mbOK);
        return -1;
    }
    // The entries are counted before and after the command, and the difference is the result.
    const size_t before = UpdateIndexEntryList(target, false).size();
    ExecuteCommand<dcMarkAllIndexEntries>(
        target, { .Texts = &pairs.Texts, .Instructions = &pairs.Instructions });
    const size_t after = UpdateIndexEntryList(target, false).size();
    // The counts are unsigned, so the smaller one is subtracted to avoid wrapping around: 4 before
    // and 9 after gives 5, while 5 before and 3 after gives 3 - 3 = 0.
    return int(after - std::min(after, before));
}

} // namespace vel
