/*
 * Takes one command from its table entry to a committed operation. RunCommand sets the mode flags
 * through TCommandFlags, runs the worker inside an operation scope, updates the view, commits what
 * was recorded and calls the entry's optional steps along the way. The CommandRunning flag tells a
 * nested run from the outermost one, and CommandMadeOperation carries the outcome out, so
 * ChainToPreviousOperation has to be called before another command resets it. A kind set by
 * SetForcedOperationKind waits in the edit state until an operation is committed.
 */
#include "editing/executor/Executor.h"
#include "editing/typing/FastNavigation.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/interfaces/EditingServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/model/CompoundFragment.h"
#include "editing/EditServices.h"
#include "editing/EditState.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/fields/PageFieldRefresh.h"
#include "editing/undo/KeyUpdateHold.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "services/EngineServices.h"

namespace vel {

namespace {

// Commands whose change never scrolls the view to the caret.
bool KeepsScrollPosition(uint8_t code)
{
    return code == dcChangePageSettings || code == dcShrinkPageCount || code == dcUpdateStyleFromSelection;
}

void ForgetFastNavigationReturn()
{
    if (TFastNavReturn* slot = EngineService<IDocShell>().FastNavigationReturn())
        *slot = TFastNavReturn {};
}

// The flags a command sets for its run; a command run inside another leaves the outer one's as they
// were.
class TCommandFlags {
public:
    explicit TCommandFlags(TDoc& doc)
        : doc_(doc)
        , outer_(!doc.Flag(TModeFlag::CommandRunning))
        , depth_(doc.FlagStackUsed())
    {
        // The initializer list has already read this flag into outer_; if it were raised earlier,
        // no run would count as the outermost.
        doc.SetFlag(TModeFlag::CommandRunning, true);
        doc.SetFlag(TModeFlag::RepaintsDeferred, true);
        // The destructor leaves this flag and CaretNeedsRecreation alone, because both are read
        // after the run has ended.
        doc.SetFlag(TModeFlag::CommandMadeOperation, false);
        doc.SetFlag(TModeFlag::CaretNeedsRecreation, false);
        if (!doc.Flag(TModeFlag::BuildingListLabelSelection))
            doc.SetFlag(TModeFlag::ListLabelSelection, false);
    }
    ~TCommandFlags()
    {
        doc_.SetFlag(TModeFlag::InteractiveEdit, false);
        // Takes off what a throwing worker left on the flag stack: with a depth of 3 on entry and
        // 5 now, two flags are popped.
        while (doc_.FlagStackUsed() > depth_)
            doc_.PopFlag();
        // A nested run skips this, so repaints stay deferred until the outermost command ends.
        if (outer_) {
            doc_.SetFlag(TModeFlag::CommandRunning, false);
            doc_.SetFlag(TModeFlag::RulersStale, false);
            doc_.SetFlag(TModeFlag::RepaintsDeferred, false);
        }
    }
    TCommandFlags(const TCommandFlags&) = delete;
    TCommandFlags& operator=(const TCommandFlags&) = delete;

private:
    TDoc& doc_;
    bool outer_;
    int32_t depth_;
};

// The worker, with what some commands keep set around it.
void RunWorker(TDoc& doc, TCommandEntry& entry, TCommandCall& call)
{
    const bool deletingShapes = call.Code == dcDeleteText;
    if (deletingShapes)
        doc.PushFlagSet(TModeFlag::DeletingShapes);
    // If the worker throws, the pop below is skipped and the destructor of TCommandFlags removes
    // the pushed flag instead.
    call.Result = entry.Worker(doc, call);
    if (deletingShapes)
        doc.PopFlag();
}

} // namespace

namespace {

class TCommandExecutor final : public ICommandExecutor {
public:
    void DocumentFreed(const TDoc& doc) override { ForgetFastNavDocument(doc); }
};

} // namespace

ICommandExecutor& CommandExecutorService()
{
    static TCommandExecutor executor;
    return executor;
}

void RunCommand(TDoc& doc, TCommandCall& call)
{
    TCommandEntry* entry = CommandEntry(call.Code);
    // A missing entry is accepted and runs as a command without a worker, but an entry that has no
    // worker is an error, thrown before any flag or scope is set up.
    if (entry && !entry->Worker)
        throw ECommandUnavailable(call.Code);
    std::unique_ptr<TOperation> op;
    // Has to be read before TCommandFlags raises the flag below.
    const bool outermost = !doc.Flag(TModeFlag::CommandRunning);
    {
        // Declared before the flags and therefore destroyed after them, so the flags are put back
        // while the guard still holds.
        TGuardedWork guard(doc);
        TCommandFlags flags(doc);
        ForgetFastNavigationReturn();
        try {
            TOperationScope scope(doc, okOperation);
            if (entry) {
                // KindOf works the kind out from the arguments and wins over the fixed kind of the
                // table; a forced kind can still replace either one at commit.
                scope.Operation().Kind = entry->KindOf ? entry->KindOf(call) : kDocCommands[call.Code].Kind;
                if (kDocCommands[call.Code].Interactive)
                    doc.SetFlag(TModeFlag::InteractiveEdit, true);
                // Runs inside the scope and the try block, so a failure here is rolled back like
                // one in the worker.
                if (entry->Before)
                    entry->Before(doc, call);
                RunWorker(doc, *entry, call);
            }
            op = scope.Pop();
        } catch (...) {
            // The scope took the recorded steps back; the view follows what is now the document
            // again before the error goes on to be reported.
            if (doc.Form) {
                // A second failure during this update is swallowed, so that the error passed on is
                // the worker's.
                try {
                    doc.SetFlag(TModeFlag::InteractiveEdit, false);
                    UpdateAfterEdit(doc);
                } catch (...) {
                }
            }
            throw;
        }
        doc.SetFlag(TModeFlag::InteractiveEdit, false);
        // Has to be tested here, since the destructor of TCommandFlags lowers the flag at the end
        // of an outermost run.
        if (doc.Flag(TModeFlag::RulersStale)) {
            if (doc.Form)
                doc.Form->RepaintRulers();
            SetStateMarker(kMarkerRearrangeWindows);
        }
        const bool recorded = op && !op->IsEmpty();
        doc.SetFlag(TModeFlag::CommandMadeOperation, recorded);
        // What changed may move text to other pages: the counts in headers and footers are due.
        if (recorded)
            MarkPageFieldsStale(doc);
        // Without a form a recorded operation is not committed: the update and AfterCommit are
        // skipped too, and op is freed below.
        if (recorded && doc.Form) {
            op->SaveFieldState();
            // A nested command is not asked whether its update can wait; it updates at once in the
            // else branch.
            if (outermost && HoldPostEditUpdate(doc)) {
                // A typed key whose update waits for AutoCorrect's: meanwhile the caret and the
                // selection are those the steps left, as the update would make them.
                doc.Caret = doc.PostActions.NewCaret;
                EnsureFragment(doc.Selection);
                doc.Selection->Assign(*doc.PostActions.NewFragment);
            } else {
                // The pop below is unconditional, so this relies on the push taking a place on the
                // stack even when its condition is false.
                doc.PushFlagSetIf(TModeFlag::NoScrollToCaret, KeepsScrollPosition(call.Code));
                UpdateAfterEdit(doc);
                doc.PopFlag();
            }
            TEditState& state = EditState(doc);
            // 255 stands for no forced kind. The first operation committed uses the value up, so
            // later commands get their own kinds again.
            if (state.ForcedKind != 255) {
                op->Kind = state.ForcedKind;
                state.ForcedKind = 255;
            }
            CommitOperation(doc, std::move(op));
            doc.SetFlag(TModeFlag::KeyboardFollow, false);
            if (entry && entry->AfterCommit)
                entry->AfterCommit(doc, call);
            // AfterCommit may have run follow-up commands, each of which lowers this flag at its
            // start, so it is raised again for this command.
            doc.SetFlag(TModeFlag::CommandMadeOperation, true);
        } else if (outermost && doc.Form && PostEditUpdateOwed(doc)) {
            // AutoCorrect changed nothing after a typed key: the key's own update is made now.
            UpdateAfterEdit(doc);
        }
        op.reset();
    }
    // Called whether or not anything was recorded, and after the flags are put back, so a command
    // started from the AfterEnd of an outermost command is itself outermost.
    if (entry && entry->AfterEnd)
        entry->AfterEnd(doc, call);
    if (doc.Flag(TModeFlag::CaretNeedsRecreation) && doc.Form && doc.Form->HasFocus())
        doc.Form->UpdateCaret();
}

void RunFollowUpCall(TDoc& doc, TCommandCall& call, uint8_t kind)
{
    // The kind must be in place before the run, which reads it at commit, and the chaining must
    // come after, when the new operation is the newest.
    SetForcedOperationKind(doc, kind);
    RunCommand(doc, call);
    ChainToPreviousOperation(doc);
}

void ChainToPreviousOperation(TDoc& doc)
{
    if (doc.Flag(TModeFlag::CommandMadeOperation)) {
        if (TOperation* newest = NewestOperation(doc))
            newest->Flags |= ofChained;
    } else {
        // The follow-up recorded nothing and its run lowered the flag; left so, the outer command
        // would seem to have recorded nothing either.
        doc.SetFlag(TModeFlag::CommandMadeOperation, true);
    }
}

void SetForcedOperationKind(TDoc& doc, uint8_t kind)
{
    EditState(doc).ForcedKind = kind;
}

bool CommandMadeOperation(const TDoc& doc)
{
    return doc.Flag(TModeFlag::CommandMadeOperation);
}

TOperation* NewestOperation(const TDoc& doc)
{
    // With an empty history the index asked for is -1, and ChainToPreviousOperation tests the
    // result for null.
    return OperationAt(doc, UndoHistoryCount(doc) - 1);
}

} // namespace vel
