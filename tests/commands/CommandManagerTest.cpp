// The command manager's road: dispatch by family, the ids that are never run, the target stack, the
// activity stamp, the context-menu flag; command names, aliases and hints.
#include "commands/manager/CommandManager.h"
#include "commands/CommandTestSupport.h"
#include "commands/CommandTexts.h"
#include "commands/hotkeys/HotKeyManager.h"
#include "commands/manager/CommandRows.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/texts/UiTexts.h"

#include <gtest/gtest.h>

namespace vel::test {
namespace {

class FakeClock final : public IClock {
public:
    uint64_t TickMs() const override { return now; }
    uint64_t now = 1000;
};

using CommandManagerTest = CommandTest;

TEST_F(CommandManagerTest, RunsTheHandlerOfTheIdAndNothingOutsideTheFamilies)
{
    RecordRuns(cmConvertTextBetweenKeyboardLayouts);
    RecordRuns(18000);
    RunCommand(cmConvertTextBetweenKeyboardLayouts);
    RunCommand(18000); // enabled (no family), but never dispatched
    RunCommand(95000);
    EXPECT_EQ(runs, std::vector<int>({ cmConvertTextBetweenKeyboardLayouts }));
    // The control board's panel buttons are the exception: their own handlers run.
    RecordRuns(cmClipLibrary);
    RecordRuns(cmHeadings - 1);
    RunCommand(cmClipLibrary);
    RunCommand(cmHeadings - 1);
    EXPECT_EQ(runs, std::vector<int>({ cmConvertTextBetweenKeyboardLayouts, cmClipLibrary }));
}

TEST_F(CommandManagerTest, LayoutItemsAreRefusedWithoutAReason)
{
    commands->SetReason(55);
    EXPECT_FALSE(commands->IsCommandEnabled(cmToolbarSeparator));
    EXPECT_FALSE(commands->IsCommandEnabled(cmToolbarRowBreak));
    RunCommand(cmToolbarSeparator);
    // The outermost question's slot is untouched by the layout ids.
    EXPECT_NE(commands->LastReason(), 55);
}

TEST_F(CommandManagerTest, IdsWithAnArgumentRunOnlyWithTheirArgument)
{
    std::vector<int32_t> values;
    commands->RegisterArgHandler<cmOutlineLevel>([&](int, int32_t level) { values.push_back(level); });
    RunCommand(cmOutlineLevel);
    EXPECT_TRUE(values.empty());
    RunCommandWithArg<cmOutlineLevel>(3);
    EXPECT_EQ(values, std::vector<int32_t>({ 3 }));
}

// A command runs with the record it declares and no other; a command without an argument takes none.
template <TCommandId Id, typename T>
concept RunsWith = requires(TCommandManager& commands, const T& arg)
{
    commands.ExecuteWithArg<Id>(arg);
};
static_assert(
    RunsWith<cmZoom,
        TZoomArg> && RunsWith<cmZoomStep, TZoomStepArg> && RunsWith<cmStyle, std::u16string> && RunsWith<cmOutlineLevel, int32_t> && RunsWith<cmAddFavoriteLink, TAddToFavoritesOptions>);
static_assert(
    !RunsWith<cmZoom,
        int32_t> && !RunsWith<cmZoom, TZoomStepArg> && !RunsWith<cmStyle, std::string> && !RunsWith<cmChangeCaseKind, std::string> && !RunsWith<cmOpenLinkTarget, int32_t>);
static_assert(!RunsWith<cmBold, int32_t> && !RunsWith<cmBold, std::u16string>);

} // namespace
} // namespace vel::test

// An argument record given to an id whose row in the command table names none: the table and the
// records disagree, which set-up must refuse loudly rather than leave a handler nobody can reach.
template <> struct vel::TCommandArgOf<vel::TCommandId(217900)> {
    using Type = int32_t;
};

namespace vel::test {
namespace {

TEST_F(CommandManagerTest, AHandlerWhoseArgumentTheTableDoesNotNameIsRefused)
{
    EXPECT_THROW(commands->RegisterArgHandler<TCommandId(217900)>([](int, int32_t) {}), std::logic_error);
    EXPECT_FALSE(commands->HasHandler(217900));
    // The table's own argument commands register as they declare.
    EXPECT_NO_THROW(commands->RegisterArgHandler<cmCellShadingValue>([](int, int32_t) {}));
    EXPECT_TRUE(commands->HasHandler(cmCellShadingValue));
}

TEST_F(CommandManagerTest, ACommandWithoutAHandlerIsRefusedWithItsReason)
{
    EXPECT_FALSE(commands->IsCommandEnabled(cmConvertTextBetweenKeyboardLayouts));
    EXPECT_EQ(commands->LastReason(), kReasonNotAvailable);
    EXPECT_EQ(commands->GetReasonText(), UiText(ctReasonFirst + kReasonNotAvailable));
}

TEST_F(CommandManagerTest, EveryRunStampsTheActivityEvenWhenRefused)
{
    FakeClock clock;
    SetClock(&clock);
    clock.now = 0x180001234; // past 32 bits: the stamp keeps the whole tick, so no difference wraps
    RunCommand(cmConvertTextBetweenKeyboardLayouts); // refused: no handler
    EXPECT_EQ(commands->LastActivityTick(), 0x180001234u);
    clock.now += 500;
    EXPECT_TRUE(commands->IdleFor(500));
    EXPECT_FALSE(commands->IdleFor(501));
    SetClock(nullptr);
}

TEST_F(CommandManagerTest, AHandlerThatRaisesLeavesTheStampAndReachesTheCaller)
{
    FakeClock clock;
    SetClock(&clock);
    RunCommand(cmConvertTextBetweenKeyboardLayouts);
    const uint64_t before = commands->LastActivityTick();
    clock.now += 10;
    commands->RegisterHandler(
        cmConvertTextBetweenKeyboardLayouts, [](int) { throw std::runtime_error("failed"); });
    EXPECT_THROW(RunCommand(cmConvertTextBetweenKeyboardLayouts), std::runtime_error);
    EXPECT_EQ(commands->LastActivityTick(), before);
    SetClock(nullptr);
}

TEST_F(CommandManagerTest, TheTargetStackRestoresTheOverrideItReplaced)
{
    auto other = NewDocWithForm();
    EXPECT_EQ(commands->GetTargetDoc(), doc.get());
    commands->PushTargetDoc(other.get());
    commands->PushTargetDoc(nullptr); // an override of "no document" is an override too
    EXPECT_EQ(commands->GetTargetDoc(), nullptr);
    commands->PopTargetDoc();
    EXPECT_EQ(commands->GetTargetDoc(), other.get());
    commands->PopTargetDoc();
    EXPECT_EQ(commands->GetTargetDoc(), doc.get());
    commands->PopTargetDoc(); // one pop too many changes nothing
    EXPECT_EQ(commands->GetTargetDoc(), doc.get());
}

TEST_F(CommandManagerTest, APopUpMenuClickSetsTheContextMenuFlagForItsCommand)
{
    std::vector<bool> seen;
    commands->RegisterHandler(
        cmConvertTextBetweenKeyboardLayouts, [&](int) { seen.push_back(commands->ContextMenuFlag()); });
    commands->CommandClick(cmConvertTextBetweenKeyboardLayouts, true);
    commands->CommandClick(cmConvertTextBetweenKeyboardLayouts, false);
    EXPECT_EQ(seen, std::vector<bool>({ true, false }));
    EXPECT_FALSE(commands->ContextMenuFlag());
}

TEST_F(CommandManagerTest, OnlyTheToolbarOptionsRunWhileToolbarsAreCustomised)
{
    RecordRuns(cmCustomizeFirst);
    RecordRuns(cmConvertTextBetweenKeyboardLayouts);
    host.facts[{ THostFact::CustomizeToolbarsOpen, 0 }] = 1;
    commands->SetReason(0);
    RunCommand(cmConvertTextBetweenKeyboardLayouts);
    RunCommand(cmCustomizeFirst);
    EXPECT_EQ(runs, std::vector<int>({ cmCustomizeFirst }));
}

// --- Names and hints ---

struct NameCase {
    const char* label;
    int id;
    int flags;
    const char* name;
};

class CommandNameTest : public CommandTest, public ::testing::WithParamInterface<NameCase> { };

TEST_P(CommandNameTest, NameOfTheCommand)
{
    const NameCase& c = GetParam();
    EXPECT_EQ(commands->GetCommandName(c.id, c.flags), c.name);
}

INSTANTIATE_TEST_SUITE_P(Names, CommandNameTest,
    ::testing::Values(NameCase { "Plain", cmUndo, 0, "Undo" },
        NameCase { "FirstOfTheTable", cmCreateNewDocument, 0, "Create a new document" },
        NameCase { "LastWithName", cmAboutVelmoria, 0, "About Velmoria" },
        NameCase { "AliasOfNewBookmark", cmNewBookmarkAlias, 0, "New bookmark" },
        NameCase { "WithHotKey", cmUndo, TCommandManager::cnWithHotKey, "Undo (Ctrl+Z)" },
        // Close Print Preview shows the key of Print Preview.
        NameCase { "AliasKeyOfPrintPreview", cmClosePrintPreview, TCommandManager::cnWithHotKey,
            "Close Print Preview (Ctrl+F2)" },
        NameCase { "Unknown", 2999, 0, "Unknown command" },
        NameCase { "UnknownEmptyOnRequest", 2999, TCommandManager::cnEmptyWhenUnknown, "" },
        NameCase { "WithArgument", cmFont, 0, "Font" }),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CommandManagerTest, EveryCommandOfTheTableHasItsName)
{
    int named = 0;
    for (int id = cmCreateNewDocument; id < kFirstArgCommand + 18000; ++id) {
        if (!commands->GetCommandName(id, TCommandManager::cnEmptyWhenUnknown).empty())
            ++named;
    }
    // The 557 names of the table; the aliases borrow theirs from another id.
    EXPECT_GE(named, 557);
}

TEST_F(CommandManagerTest, ADisabledCommandsHintEndsWithWhyAndItsHelpLine)
{
    uint32_t topic = 0;
    const std::string hint = commands->GetCommandHint(cmConvertTextBetweenKeyboardLayouts, topic);
    EXPECT_NE(hint.find(std::string(UiText(ctReasonFirst + kReasonNotAvailable))), std::string::npos) << hint;
    EXPECT_EQ(hint.find('#'), std::string::npos) << hint;
}

// --- Names and hint notes the command table gives ---

// The commands whose name says what they do here: a fact of the shell picks the name, and a fact
// out of range takes the nearest name rather than another text.
struct FactNameCase {
    const char* label;
    int id;
    THostFact fact;
    int value;
    const char* name;
};

class FactNameTest : public CommandTest, public ::testing::WithParamInterface<FactNameCase> { };

TEST_P(FactNameTest, TheShellsFactPicksTheName)
{
    const FactNameCase& c = GetParam();
    host.facts[{ c.fact, 0 }] = c.value;
    EXPECT_EQ(commands->GetCommandName(c.id), c.name);
}

INSTANTIATE_TEST_SUITE_P(Names, FactNameTest,
    ::testing::Values(FactNameCase { "InstallPortable", cmInstallCopy, THostFact::InstallationKind, 0,
                          "Install as portable" },
        FactNameCase { "InstallUpdate", cmInstallCopy, THostFact::InstallationKind, 3,
            "Install as non-portable (update)" },
        FactNameCase { "InstallBeyondTheLast", cmInstallCopy, THostFact::InstallationKind, 9,
            "Install as non-portable (update)" },
        FactNameCase { "PreviousFind", cmBrowsePrevious, THostFact::BrowseObject, 0, "Previous find" },
        FactNameCase {
            "PreviousHyperlink", cmBrowsePrevious, THostFact::BrowseObject, 6, "Previous hyperlink" },
        FactNameCase {
            "PreviousTableIsTheLast", cmBrowsePrevious, THostFact::BrowseObject, 40, "Previous table" },
        FactNameCase { "NextBelowTheFirst", cmBrowseNext, THostFact::BrowseObject, -2, "Next find" },
        FactNameCase { "NextField", cmBrowseNext, THostFact::BrowseObject, 5, "Next field" }),
    [](const auto& info) { return std::string(info.param.label); });

// Which notes a hint adds follows the command's row: paragraph commands speak of the paragraphs, font
// commands (the underline kinds among them) of the characters, other commands of neither.
struct HintNoteCase {
    const char* label;
    int id;
    int note; // the interface text the hint must hold, 0 for none of the two
};

class HintNoteTest : public CommandTest, public ::testing::WithParamInterface<HintNoteCase> { };

TEST_P(HintNoteTest, TheRowChoosesTheNotes)
{
    const HintNoteCase& c = GetParam();
    host.facts[{ THostFact::FormatWithoutSelection, 0 }] = 0;
    uint32_t topic = 0;
    const std::string hint = commands->GetCommandHint(c.id, topic);
    const std::string paragraph(UiText(ctHintParCurrent));
    const std::string font(UiText(ctHintFontNoEffect));
    EXPECT_EQ(hint.find(paragraph) != std::string::npos, c.note == ctHintParCurrent) << hint;
    EXPECT_EQ(hint.find(font) != std::string::npos, c.note == ctHintFontNoEffect) << hint;
}

INSTANTIATE_TEST_SUITE_P(Hints, HintNoteTest,
    ::testing::Values(HintNoteCase { "Paragraph", cmCenteredAlign, ctHintParCurrent },
        HintNoteCase { "ParagraphKeep", cmWidowOrphanControl, ctHintParCurrent },
        HintNoteCase { "Font", cmBold, ctHintFontNoEffect },
        HintNoteCase { "FontUnderlineKind", cmDoubleUnderline, ctHintFontNoEffect },
        HintNoteCase { "Neither", cmUndo, 0 }, HintNoteCase { "NeitherCopy", cmCopy, 0 }),
    [](const auto& info) { return std::string(info.param.label); });

// --- Who registers each handler ---

// A registrar registering a command whose row names another is named in the start's check, with the
// registrar the row names; a command registered outside every registrar is too.
TEST_F(CommandManagerTest, TheStartsCheckNamesAHandlerOfAnotherRegistrar)
{
    ASSERT_EQ(RegistrarOfRow(cmBold), TRegistrar::Editing);
    ASSERT_EQ(commands->RegistrarOf(cmBold), TRegistrar::Editing);
    const auto message = [this] {
        try {
            commands->CheckHandlersAgainstTable();
        } catch (const std::logic_error& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    // Without the windows, the rows of their registrars have no handler: the check lists them.
    EXPECT_NE(message().find("command " + std::to_string(cmFindDialog)
                  + ": the table names Find, its handler "
                    "is no handler"),
        std::string::npos);
    EXPECT_EQ(message().find("command " + std::to_string(cmBold) + ":"), std::string::npos);
    {
        const TRegistrarScope scope(*commands, TRegistrar::Tables);
        commands->RegisterHandler(cmBold, [this](int id) { runs.push_back(id); });
        commands->RegisterArgHandler<cmOutlineLevel>([](int, int32_t) {});
    }
    EXPECT_EQ(commands->RegistrarOf(cmBold), TRegistrar::Tables);
    EXPECT_NE(message().find("command " + std::to_string(cmBold)
                  + ": the table names Editing, its handler is "
                    "Tables"),
        std::string::npos)
        << message();
    EXPECT_NE(message().find("command " + std::to_string(cmOutlineLevel)
                  + ": the table names References, its "
                    "handler is Tables"),
        std::string::npos)
        << message();
    RecordRuns(cmBold);
    EXPECT_EQ(commands->RegistrarOf(cmBold), TRegistrar::Unnamed);
    EXPECT_NE(message().find("command " + std::to_string(cmBold)
                  + ": the table names Editing, its handler is a handler registered outside every registrar"),
        std::string::npos);
}

// The engine's own set-up registers each of its commands from the registrar the row names: every row
// naming one of its registrars has that registrar's handler, and the engine registers no other command
// but the two that stand in for their dialogs until the window registers its own.
TEST_F(CommandManagerTest, TheEnginesHandlersAreTheRegistrarsTheirRowsName)
{
    const auto engines = [](TRegistrar r) { return r >= TRegistrar::Editing && r <= TRegistrar::SplitView; };
    std::vector<int> standIns;
    int checked = 0;
    for (const TCommandRow& row : CommandRows()) {
        const TRegistrar actual = commands->RegistrarOf(row.id);
        if (engines(row.handler)) {
            EXPECT_EQ(RegistrarName(actual), RegistrarName(row.handler)) << "command " << row.id;
            ++checked;
        } else if (engines(actual)) {
            standIns.push_back(row.id);
        }
    }
    EXPECT_GT(checked, 300);
    EXPECT_EQ(standIns, std::vector<int>({ cmTableOfContents, cmIndexDialog }));
}

} // namespace
} // namespace vel::test
