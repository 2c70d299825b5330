#include "commands/manager/CommandManager.h"

#include "commands/enabling/Enabling.h"
#include "commands/handlers/EditingHandlers.h"
#include "commands/handlers/FormatHandlers.h"
#include "commands/handlers/NavigationHandlers.h"
#include "commands/handlers/PasteHandlers.h"
#include "commands/handlers/PictureHandlers.h"
#include "commands/handlers/ReferenceHandlers.h"
#include "commands/handlers/SectionHandlers.h"
#include "commands/handlers/SpellingHandlers.h"
#include "commands/handlers/StyleHandlers.h"
#include "commands/handlers/TableHandlers.h"
#include "document/doc/Doc.h"
#include "document/doc/DocBeingRead.h"
#include "document/paint/view/SplitView.h"
#include "document/paint/view/TypingAnimation.h"
#include "editing/typing/WritingTime.h"
#include "editing/undo/Operation.h"
#include "editing/undo/UndoStack.h"
#include "find/SavedSearches.h"
#include "formats/clips/ClipboardCommands.h"
#include "formats/filecommands/FileCommandHandlers.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/Engine.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

namespace vel {

namespace {

std::unique_ptr<TCommandManager> gCommandManager;

// A command ends the typing animation, drawing or waiting for its paint: what the command changes
// may move the character or the view.
void EndTypingAnimations(TDoc* target)
{
    EndRunningTypingAnimation();
    if (target)
        CancelTypingAnimation(*target);
}

void SetUpCommandManager()
{
    gCommandManager = std::make_unique<TCommandManager>();
    RegisterEditingHandlers(*gCommandManager);
    RegisterTableHandlers(*gCommandManager);
    RegisterSectionHandlers(*gCommandManager);
    RegisterPictureHandlers(*gCommandManager);
    RegisterPasteHandlers(*gCommandManager);
    RegisterFormatHandlers(*gCommandManager);
    RegisterReferenceHandlers(*gCommandManager);
    RegisterStyleHandlers(*gCommandManager);
    RegisterNavigationHandlers(*gCommandManager);
    RegisterSpellingHandlers(*gCommandManager);
    TCommandManager* manager = gCommandManager.get();
    {
        const TRegistrarScope scope(*manager, TRegistrar::FileCommands);
        RegisterFileCommands(
            [manager](int id, TCommandHandler handler) { manager->RegisterHandler(id, std::move(handler)); },
            [manager] { return manager->GetTargetDoc(); });
    }
    {
        const TRegistrarScope scope(*manager, TRegistrar::ClipCommands);
        RegisterClipCommands(
            [manager](int id, TCommandHandler handler) { manager->RegisterHandler(id, std::move(handler)); },
            [manager] { return manager->GetTargetDoc(); }, [manager](int id) { manager->Execute(id); });
    }
    // Close split: the double click on the split bar runs it too.
    const TRegistrarScope scope(*manager, TRegistrar::SplitView);
    manager->RegisterHandler(cmCloseSplit, [manager](int) {
        if (TDoc* doc = manager->GetTargetDoc(); doc && DocSplitState(*doc).SplitOn)
            ToggleSplitView(*doc);
    });
}

void FreeCommandManager()
{
    gCommandManager.reset();
}

} // namespace

VEL_ENGINE_UNIT(TEngineUnitOrder::CommandTable, "command manager", SetUpCommandManager, FreeCommandManager);

TCommandFamily CommandFamily(int id)
{
    if (kFileFamily.Holds(id))
        return TCommandFamily::File;
    if (kEditFamily.Holds(id))
        return TCommandFamily::Edit;
    if (kViewFamily.Holds(id))
        return TCommandFamily::View;
    if (kParagraphFamily.Holds(id))
        return TCommandFamily::Paragraph;
    if (kFontFamily.Holds(id))
        return TCommandFamily::Font;
    if (kObjectFamily.Holds(id))
        return TCommandFamily::Object;
    if (kWindowFamily.Holds(id))
        return TCommandFamily::Window;
    if (kHelpFamily.Holds(id))
        return TCommandFamily::Help;
    if (kArgCommands.Holds(id))
        return TCommandFamily::WithArg;
    return TCommandFamily::None;
}

bool IsLayoutItemId(int id)
{
    return kLayoutItems.Holds(id);
}

bool TFormatBrush::HasFormat() const
{
    return !IsCharFormatEmpty(charFormat) || !IsParFormatEmpty(parFormat);
}

TCommandManager::TCommandManager()
    : defaultHost_(std::make_unique<TNoWindowsHost>())
{
    host_ = defaultHost_.get();
    ClearCharFormat(formatBrush.charFormat);
    ClearParFormat(formatBrush.parFormat);
}

TCommandManager::~TCommandManager() = default;

void TCommandManager::SetHost(ICommandHost* host)
{
    host_ = host ? host : defaultHost_.get();
}

void TCommandManager::StampActivity()
{
    lastActivity_ = Clock().TickMs();
}

bool TCommandManager::IdleFor(uint32_t ms) const
{
    const uint64_t now = Clock().TickMs();
    return now >= lastActivity_ && now - lastActivity_ >= ms;
}

ICommandTarget* TCommandManager::GetTarget() const
{
    TDoc* doc = GetTargetDoc();
    return doc ? dynamic_cast<ICommandTarget*>(doc->Form.get()) : nullptr;
}

void TCommandManager::Execute(int id)
{
    EndTypingAnimations(GetTargetDoc());
    if (ICommandTarget* target = GetTarget()) {
        target->HideTypingPopups();
        target->EndSelectionPreview();
    }
    // Ids with an argument run only through ExecuteWithArg, with their record.
    if (IsCommandEnabled(id)) {
        if (CommandFamily(id) != TCommandFamily::WithArg)
            Dispatch(id);
    } else if (LastReason() == kReasonBeingRead) {
        // Whatever road the command came by, the user learns why nothing was written or put out.
        ShowInfoBox(DocBeingReadMessage());
    }
    StampActivity();
}

void TCommandManager::ExecuteArg(int id, const TCommandArg& arg)
{
    EndTypingAnimations(GetTargetDoc());
    if (ICommandTarget* target = GetTarget()) {
        target->HideTypingPopups();
        target->EndSelectionPreview();
    }
    if (CommandFamily(id) == TCommandFamily::WithArg && IsCommandEnabled(id)) {
        const auto it = argHandlers_.find(id);
        if (it != argHandlers_.end()) {
            // A command with an argument belongs to the family of its id less 200000: the editing
            // ones count towards the writing time as every editing command does.
            if (CommandFamily(id - kArgCommandOffset) == TCommandFamily::Edit)
                if (TDoc* doc = GetTargetDoc())
                    AddEditingTime(*doc);
            it->second(id, arg);
        }
    }
    StampActivity();
}

void TCommandManager::CommandClick(int id, bool fromPopupMenu)
{
    // Commands acting on a multiple selection read the flag: from a context menu they act on the
    // range under the point where the menu was opened.
    const bool saved = contextMenu_;
    contextMenu_ = fromPopupMenu;
    try {
        Execute(id);
    } catch (...) {
        contextMenu_ = saved;
        throw;
    }
    contextMenu_ = saved;
}

void TCommandManager::Dispatch(int id)
{
    if (CommandFamily(id) == TCommandFamily::None) {
        // Outside the families only the control board's panel buttons run (a toolbar button or a key
        // may carry them too), and only through a handler made for that very id.
        if (id >= cmHeadings && id <= cmClipLibrary)
            if (const auto it = handlers_.find(id); it != handlers_.end())
                it->second(id);
        return;
    }
    if (const TCommandHandler* handler = FindHandler(id)) {
        // Every editing command counts towards the target document's writing time.
        if (CommandFamily(id) == TCommandFamily::Edit)
            if (TDoc* doc = GetTargetDoc())
                AddEditingTime(*doc);
        (*handler)(id);
    }
}

void TCommandManager::RegisterHandler(int id, TCommandHandler handler)
{
    handlers_[id] = std::move(handler);
    registeredBy_[id] = registrar_;
}

void TCommandManager::RegisterHandler(int firstId, int lastId, TCommandHandler handler)
{
    rangeHandlers_.push_back({ firstId, lastId, std::move(handler), registrar_ });
}

void TCommandManager::RegisterAnyArgHandler(int id, TArgKind kind, TAnyArgHandler handler)
{
    if (ArgKindOf(id) != kind)
        throw std::logic_error("the command table names another argument for command " + std::to_string(id));
    argHandlers_[id] = std::move(handler);
    registeredBy_[id] = registrar_;
}

void TCommandManager::UnregisterHandler(int id)
{
    handlers_.erase(id);
    argHandlers_.erase(id);
    registeredBy_.erase(id);
    std::erase_if(rangeHandlers_, [id](const TRangeHandler& r) { return r.first == id; });
}

TRegistrar TCommandManager::RegistrarOf(int id) const
{
    if (const auto it = registeredBy_.find(id); it != registeredBy_.end())
        return it->second;
    if (CommandFamily(id) != TCommandFamily::WithArg) {
        for (const TRangeHandler& r : rangeHandlers_)
            if (id >= r.first && id <= r.last)
                return r.registrar;
    }
    return TRegistrar::None;
}

void TCommandManager::CheckHandlersAgainstTable() const
{
    std::string wrong;
    auto note = [&wrong](int id, TRegistrar named, TRegistrar actual) {
        wrong += "\n  command " + std::to_string(id) + ": the table names "
            + std::string(RegistrarName(named)) + ", its handler is " + std::string(RegistrarName(actual));
    };
    for (const TCommandRow& row : CommandRows()) {
        if (const TRegistrar actual = RegistrarOf(row.id); actual != row.handler)
            note(row.id, row.handler, actual);
    }
    // A command registered by id needs a row; the ranges may cover ids of lists the program fills
    // in at run time, which have none, and so do the panels placed on the control board's second
    // board (each panel's id moved by a fixed step).
    for (const auto& [id, registrar] : registeredBy_)
        if (!FindCommandRow(id) && !kSecondBoardPanelCommands.Holds(id))
            note(id, TRegistrar::None, registrar);
    if (!wrong.empty())
        throw std::logic_error("the command handlers disagree with the command table:" + wrong);
}

const TCommandHandler* TCommandManager::FindHandler(int id) const
{
    if (const auto it = handlers_.find(id); it != handlers_.end())
        return &it->second;
    for (const TRangeHandler& r : rangeHandlers_) {
        if (id >= r.first && id <= r.last)
            return &r.handler;
    }
    return nullptr;
}

bool TCommandManager::HasHandler(int id) const
{
    if (CommandFamily(id) == TCommandFamily::WithArg)
        return argHandlers_.contains(id);
    return FindHandler(id) != nullptr;
}

TDoc* TCommandManager::GetTargetDoc() const
{
    return hasOverride_ ? targetOverride_ : host_->ActiveDoc();
}

void TCommandManager::PushTargetDoc(TDoc* doc)
{
    // The stack keeps the previous override (null with no override) so that Pop restores it.
    targetStack_.push_back(hasOverride_ ? targetOverride_ : nullptr);
    overrideFlags_.push_back(hasOverride_);
    targetOverride_ = doc;
    hasOverride_ = true;
}

void TCommandManager::PopTargetDoc()
{
    if (targetStack_.empty())
        return;
    targetOverride_ = targetStack_.back();
    hasOverride_ = overrideFlags_.back();
    targetStack_.pop_back();
    overrideFlags_.pop_back();
}

void TCommandManager::LeaveHeaderFooterEditing()
{
    TDoc* doc = GetTargetDoc();
    if (doc && doc->EditedHeaderFooter)
        Execute(cmHeaderFooter);
}

void TCommandManager::MarkStatesForRefresh()
{
    propsCacheValid_ = false;
}

TCommandManager* GetCommandManager()
{
    return gCommandManager.get();
}

void RunCommand(int id)
{
    if (TCommandManager* manager = GetCommandManager())
        manager->Execute(id);
}

bool IsCommandEnabled(int id)
{
    TCommandManager* manager = GetCommandManager();
    return manager && manager->IsCommandEnabled(id);
}

int TNoWindowsHost::Fact(THostFact fact, int)
{
    switch (fact) {
    case THostFact::AcceptsInput:
        return 1;
    case THostFact::ClipboardTableLayout:
        return 255;
    // The browse object is a setting of the program, not of a window.
    case THostFact::BrowseObject:
        return CurrentBrowseObject();
    // The kept searches, saved searches and batches are the program's, not a window's.
    case THostFact::FindHistoryNotEmpty: {
        const TFindReplaceOptions& options = GetConfigMan().findReplace;
        return options.findHistory.empty() && options.replaceHistory.empty() ? 0 : 1;
    }
    case THostFact::SavedSearchesNotEmpty:
        return SavedSearches().empty() ? 0 : 1;
    case THostFact::BatchListNotEmpty:
        return GetConfigMan().General().bfr.empty() ? 0 : 1;
    default:
        return 0;
    }
}

bool TNoWindowsHost::OpenDocument(const std::filesystem::path& path)
{
    ShowMessageBoxFmtW(UiText(kTextCannotOpenFile), path.u16string(), TMessageKind::Error, mbOK);
    return false;
}

int TNoWindowsHost::UndoKind(TDoc& doc, bool redo)
{
    const TOperation* op = redo ? OperationToRedo(doc) : OperationAtUndoIndex(doc);
    return op ? op->Kind : -1;
}

std::string TNoWindowsHost::WindowCaption(TDoc& doc)
{
    return doc.GetFileName().filename().string();
}

} // namespace vel
