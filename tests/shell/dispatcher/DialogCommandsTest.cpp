// The program's commands whose dialogs answer a record and whose handlers need the program around the
// engine (its settings, the default template, the readers that paste): a file read by the load method,
// the command through the command manager, a stand-in dialog answering what a user would choose, and
// the document read afterwards.
#include "commands/LoadedDocCommandTest.h"
#include "commands/handlers/InsertFileHandlers.h"
#include "commands/handlers/ShapeDialogHandlers.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/model/Par.h"
#include "document/pictures/Shape.h"
#include "editing/marks/MarkList.h"
#include "editing/shapes/HorizontalLines.h"
#include "services/settings/ConfigMan.h"
#include "shell/dispatcher/FieldCommands.h"
#include "shell/dispatcher/LanguageCommands.h"
#include "shell/dispatcher/SpotlightCommands.h"

#include <gtest/gtest.h>

#include <optional>

namespace vel::test {
namespace {

constexpr std::string_view kRtf
    = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\plain\\f0\\fs24 First words here.\\par"
      "\\pard Second paragraph.\\par}";

class TStandInFieldDialogs final : public IFieldDialogs {
public:
    std::optional<TDateTimeAnswer> DateTime(TDoc&, double) override { return dateTime; }
    std::optional<TFieldAnswer> Field(TDoc&, uint8_t code, const std::vector<std::u16string>& texts) override
    {
        shownCode = code;
        shownTexts = texts.size();
        return field;
    }
    std::optional<TIndexOptions> Index(const TIndexOptions&, TDoc&) override { return std::nullopt; }
    std::optional<TIndexEntryAnswer> IndexEntry(const std::u16string& entry, TDoc&) override
    {
        shownEntry = entry;
        return std::nullopt;
    }
    std::filesystem::path ConcordanceFile() override { return {}; }
    std::optional<std::array<uint8_t, 3>> PageNumbers(const std::array<uint8_t, 3>&) override
    {
        return std::nullopt;
    }
    std::optional<TDateTimeAnswer> dateTime;
    std::optional<TFieldAnswer> field;
    uint8_t shownCode = 0;
    size_t shownTexts = 0;
    std::u16string shownEntry;
};

class TStandInLineDialog final : public IHorizontalLineDialog {
public:
    THorizontalLineAnswer HorizontalLine(const TShapeProps& props, int32_t available, bool noDialog) override
    {
        ++asked;
        this->available = available;
        THorizontalLineAnswer answer { .noDialog = setNoDialog.value_or(noDialog),
            .defaultLine = defaultLine };
        if (height) {
            answer.props = props;
            answer.props->SetProp(spHeightHR, *height);
        }
        return answer;
    }
    std::optional<int32_t> height;
    std::optional<bool> setNoDialog;
    std::optional<std::string> defaultLine;
    int32_t available = 0;
    int asked = 0;
};

class TStandInFileDialogs final : public IInsertFileDialogs {
public:
    std::filesystem::path ChooseFile() override { return file; }
    std::vector<std::filesystem::path> ChoosePictures(const std::u16string& proposed) override
    {
        proposedPicture = proposed;
        return {};
    }
    std::filesystem::path file;
    std::u16string proposedPicture;
};

class DialogCommandsTest : public LoadedDocCommandTest {
protected:
    void SetUp() override
    {
        LoadedDocCommandTest::SetUp();
        LoadRtf(kRtf);
        savedView_ = GetConfigMan().View();
        savedDateTime_ = GetConfigMan().dateTime;
        savedChoice_ = DateTimeMemory();
    }
    void TearDown() override
    {
        GetConfigMan().View() = savedView_;
        GetConfigMan().dateTime = savedDateTime_;
        DateTimeMemory() = savedChoice_;
        LoadedDocCommandTest::TearDown();
    }
    // Pasted content is read by the program's own loader, as the program reads it.
    void ReadPastesWithTheLoader()
    {
        services->loadContent
            = [](TDoc& doc, TDocOpeningOptions& options) { return LoadDocument(doc, options); };
    }
    std::vector<TField*> Fields(uint8_t type)
    {
        std::vector<TField*> found;
        for (TField* mark : MarkList(*loaded))
            if (mark->Kind == mkField && mark->FieldType == type)
                found.push_back(mark);
        return found;
    }
    TViewOptions savedView_;
    TDateTimeOptions savedDateTime_;
    TDateTimeMemory savedChoice_;
};

// Insert Field puts the answered kind at the caret; Modify Field gives the selected field the answered
// arguments; Mark Index Entry offers the word at the caret;
// Date & Time types the answered format and remembers the choice.
TEST_F(DialogCommandsTest, FieldAndDateTimeAnswersAreInserted)
{
    TStandInFieldDialogs dialogs;
    RegisterFieldDialogHandlers(*commands, dialogs);
    CaretAt(1, 0);
    dialogs.field = TFieldAnswer { .Code = ftPage, .Arguments = { u"" } };
    RunUndoable(cmInsertField);
    EXPECT_EQ(dialogs.shownCode, 255);
    EXPECT_EQ(dialogs.shownTexts, 0u);
    ASSERT_EQ(Fields(ftPage).size(), 1u);

    // Modify Field shows the arguments of the field at the selection and gives it the answered ones.
    SetSelection(*loaded, 1, 0, 1, 1, ssReplace);
    dialogs.field = TFieldAnswer { .Code = ftPage, .Arguments = { u"\\* roman" } };
    RunUndoable(cmFieldModify);
    EXPECT_EQ(dialogs.shownCode, ftPage);
    EXPECT_EQ(dialogs.shownTexts, 1u);
    ASSERT_EQ(Fields(ftPage).size(), 1u);
    EXPECT_NE(Fields(ftPage)[0]->Text.find(u"roman"), std::u16string::npos);

    // Mark Index Entry offers the word at the caret without the space around it.
    CaretAt(0, 7);
    RunCommand(cmNewIndexEntry);
    EXPECT_EQ(dialogs.shownEntry, u"words");

    CaretAt(0, 0);
    dialogs.dateTime = TDateTimeAnswer { .Options = GetConfigMan().dateTime,
        .Language = 1033,
        .FormatIndex = 0,
        .LetterCase = 2,
        .AsField = false };
    const std::string before = ParTexts(*loaded)[0];
    RunUndoable(cmInsertDateTime);
    EXPECT_NE(ParTexts(*loaded)[0], before);
    EXPECT_TRUE(Fields(ftDate).empty());
    EXPECT_EQ(DateTimeMemory().LetterCase, 2);
    EXPECT_EQ(DateTimeMemory().LastFormat(1033), 0);
}

// Modify Properties with another kind chosen in the dialog: the field becomes a field of that kind,
// shows its result at once, keeps it through saving, and one Undo gives the old field back.
TEST_F(DialogCommandsTest, ModifyPropertiesGivesTheFieldTheChosenKind)
{
    TStandInFieldDialogs dialogs;
    RegisterFieldDialogHandlers(*commands, dialogs);
    CaretAt(1, 0);
    dialogs.field = TFieldAnswer { .Code = ftPage, .Arguments = { u"" } };
    RunCommand(cmInsertField);
    ASSERT_EQ(Fields(ftPage).size(), 1u);

    SetSelection(*loaded, 1, 0, 1, 1, ssReplace);
    dialogs.field = TFieldAnswer { .Code = ftFileName, .Arguments = { u"" } };
    RunUndoable(cmFieldModify);
    EXPECT_EQ(dialogs.shownCode, ftPage);
    EXPECT_TRUE(Fields(ftPage).empty());
    ASSERT_EQ(Fields(ftFileName).size(), 1u);
    EXPECT_EQ(
        Fields(ftFileName)[0]->Text.find(u"FILENAME"), Fields(ftFileName)[0]->Text.find_first_not_of(u' '));
    EXPECT_NE(ParTexts(*loaded)[1].find("loaded.rtf"), std::string::npos) << ParTexts(*loaded)[1];

    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    int fileNames = 0, pages = 0;
    for (TField* mark : MarkList(*back.doc))
        if (mark->Kind == mkField) {
            fileNames += mark->FieldType == ftFileName;
            pages += mark->FieldType == ftPage;
        }
    EXPECT_EQ(fileNames, 1);
    EXPECT_EQ(pages, 0);

    RunCommand(cmUndo);
    EXPECT_EQ(Fields(ftPage).size(), 1u);
    EXPECT_TRUE(Fields(ftFileName).empty());
}

// Modify Properties edits the fields of the kinds the Field dialog composes. An IF whose instruction
// nests a PAGE field is not one of them: selected with a PAGE field, only the PAGE field is shown and
// changed; alone, the dialog does not open. The IF keeps its nested field through saving.
TEST_F(DialogCommandsTest, ModifyPropertiesLeavesAnIfWithNestedFieldsAlone)
{
    LoadRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 "
            "{\\field{\\*\\fldinst IF {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} = 1 \"first\" \"other\"}"
            "{\\fldrslt first}} and {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}");
    TStandInFieldDialogs dialogs;
    RegisterFieldDialogHandlers(*commands, dialogs);
    ASSERT_EQ(Fields(ftIf).size(), 1u);
    const std::u16string ifText = Fields(ftIf)[0]->Text;
    ASSERT_NE(ifText.find(kNestedFieldBegin), std::u16string::npos) << "read with its nested field";

    SetSelection(*loaded, 0, 0, 0, loaded->ParAt(0)->CharCount - 1, ssReplace);
    dialogs.field = TFieldAnswer { .Code = ftPage, .Arguments = { u"\\* roman", u"\\* roman" } };
    RunUndoable(cmFieldModify);
    EXPECT_EQ(dialogs.shownCode, ftPage);
    EXPECT_EQ(dialogs.shownTexts, 1u);
    ASSERT_EQ(Fields(ftIf).size(), 1u);
    EXPECT_EQ(Fields(ftIf)[0]->Text, ifText);
    ASSERT_EQ(Fields(ftPage).size(), 1u);
    EXPECT_NE(Fields(ftPage)[0]->Text.find(u"roman"), std::u16string::npos);

    dialogs.shownCode = 0;
    const TField* alone = Fields(ftIf)[0];
    SetSelection(*loaded, 0, alone->Range.Start.Offset, 0, alone->Range.End.Offset, ssReplace);
    RunCommand(cmFieldModify);
    EXPECT_EQ(dialogs.shownCode, 0) << "no dialog for the IF alone";
    EXPECT_EQ(Fields(ftIf)[0]->Text, ifText);

    TLoaded back = ReadBack();
    ASSERT_TRUE(back.ok);
    int nested = 0;
    for (TField* mark : MarkList(*back.doc))
        if (mark->Kind == mkField && mark->FieldType == ftIf)
            nested += mark->Text.find(kNestedFieldBegin) != std::u16string::npos;
    EXPECT_EQ(nested, 1);
}

// Default Language gives the document the answered language as one step; the dialog's "Default..."
// reaches the default template through what the command gives it.
TEST_F(DialogCommandsTest, DefaultLanguageIsTheAnsweredOne)
{
    class TLanguageDialogs final : public ILanguageDialogs {
    public:
        std::optional<int32_t> DefaultLanguage(int32_t language, TMakeDefaultLanguage makeDefault) override
        {
            shown = language;
            offeredDefault = bool(makeDefault);
            return answer;
        }
        std::optional<int32_t> ChooseLanguage(int32_t) override { return std::nullopt; }
        int32_t shown = -1;
        bool offeredDefault = false;
        std::optional<int32_t> answer;
    } dialogs;
    RegisterLanguageHandlers(*commands, dialogs);
    const int32_t before = loaded->DefaultLanguage;
    RunCommand(cmDefaultLanguage);
    EXPECT_EQ(dialogs.shown, before);
    EXPECT_TRUE(dialogs.offeredDefault);
    EXPECT_EQ(loaded->DefaultLanguage, before) << "cancelled";
    dialogs.answer = 1031;
    RunCommand(cmDefaultLanguage);
    EXPECT_EQ(loaded->DefaultLanguage, 1031);
    RunCommand(cmUndo);
    EXPECT_EQ(loaded->DefaultLanguage, before);
}

// The first Spotlight asks for the settings (with the window's Spotlight suspended) and keeps them;
// later switches need no dialog.
TEST_F(DialogCommandsTest, FirstSpotlightAsksForTheSettings)
{
    class TSpotlightDialogs final : public ISpotlightDialogs {
    public:
        std::optional<TSpotlightSettings> SpotlightSettings(const TSpotlightSettings& shown) override
        {
            ++asked;
            shownFlags = shown.Flags;
            return TSpotlightSettings { sbDimStrong | sbParagraph, 150 };
        }
        std::optional<TKeyLayoutPair> KeyLayouts(const TKeyLayoutPair&) override { return std::nullopt; }
        bool ActivateKeyboardLayout(int32_t) override { return false; }
        int32_t ScreenHeight() override { return 1000; }
        int asked = 0;
        uint32_t shownFlags = 0;
    } dialogs;
    RegisterSpotlightHandlers(*commands, dialogs);
    GetConfigMan().View().spotlight = int32_t(sbNeverChosen | sbDimLight);
    RunCommand(cmSpotlight);
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(dialogs.shownFlags, uint32_t(sbDimLight)) << "the never-chosen bit is not shown";
    EXPECT_EQ(loaded->Spotlight, 1);
    EXPECT_EQ(GetConfigMan().View().spotlight, int32_t(sbDimStrong | sbParagraph));
    EXPECT_EQ(GetConfigMan().View().spotlightH, 150);
    RunCommand(cmCloseSpotlight);
    EXPECT_EQ(loaded->Spotlight, 0);
    RunCommand(cmSpotlight);
    EXPECT_EQ(dialogs.asked, 1);
    EXPECT_EQ(loaded->Spotlight, 1);
}

// Insert Horizontal Line asks for the line unless the setting skips the dialog; Horizontal Line
// Format gives the selected line the answered properties.
TEST_F(DialogCommandsTest, HorizontalLineTakesTheAnsweredProperties)
{
    ReadPastesWithTheLoader();
    TStandInLineDialog dialog;
    RegisterHorizontalLineHandlers(*commands, dialog);
    TGeneralOptions& general = GetConfigMan().General();
    const uint32_t savedFlags = general.flags;
    general.flags &= ~kGfHorizontalLineNoDialog;
    CaretAt(1, 0);
    const std::string before = SaveRtf(*loaded);
    RunCommand(cmInsertHorizontalLine);
    EXPECT_EQ(SaveRtf(*loaded), before) << "cancelled";
    dialog.height = 60;
    RunUndoable(cmInsertHorizontalLine);
    EXPECT_GT(dialog.available, 0);
    SetSelection(*loaded, 0, 0, loaded->LastParOfStory(stMain), 0, ssReplace);
    std::vector<TShape*> lines = SelectedHorizontalLines(*loaded);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Props.GetProp(spHeightHR), 60);

    dialog.height = 90;
    RunUndoable(cmHorizontalLineFormat);
    lines = SelectedHorizontalLines(*loaded);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Props.GetProp(spHeightHR), 90);
    general.flags = savedFlags;
}

// The option that skips the dialog and the "Default..." line hold the moment they are chosen: the
// command keeps them even when the dialog is then cancelled, and the next line comes without asking.
TEST_F(DialogCommandsTest, HorizontalLineOptionAndDefaultHoldThroughCancel)
{
    ReadPastesWithTheLoader();
    TStandInLineDialog dialog;
    RegisterHorizontalLineHandlers(*commands, dialog);
    TGeneralOptions& general = GetConfigMan().General();
    const TGeneralOptions saved = general;
    general.flags &= ~kGfHorizontalLineNoDialog;
    general.hrProps.clear();
    CaretAt(1, 0);
    const std::string before = SaveRtf(*loaded);
    dialog.setNoDialog = true;
    dialog.defaultLine = "{\\sp{\\sn alignHR}{\\sv 2}}";
    RunCommand(cmInsertHorizontalLine);
    EXPECT_EQ(SaveRtf(*loaded), before) << "cancelled";
    EXPECT_NE(general.flags & kGfHorizontalLineNoDialog, 0);
    EXPECT_EQ(general.hrProps, *dialog.defaultLine);

    RunUndoable(cmInsertHorizontalLine);
    EXPECT_EQ(dialog.asked, 1) << "the option skips the dialog";
    SetSelection(*loaded, 0, 0, loaded->LastParOfStory(stMain), 0, ssReplace);
    const std::vector<TShape*> lines = SelectedHorizontalLines(*loaded);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->Props.GetProp(spAlignHR), 2);

    // Unticked in the line's own dialog, the option is cleared again, also on Cancel.
    dialog.setNoDialog = false;
    dialog.defaultLine.reset();
    RunCommand(cmHorizontalLineFormat);
    EXPECT_EQ(dialog.asked, 2);
    EXPECT_EQ(general.flags & kGfHorizontalLineNoDialog, 0);
    EXPECT_EQ(general.hrProps, "{\\sp{\\sn alignHR}{\\sv 2}}");
    general = saved;
}

// Insert File pastes the chosen document at the caret; the picture commands hand the proposed folder
// to the dialog.
TEST_F(DialogCommandsTest, InsertFilePastesTheChosenDocument)
{
    ReadPastesWithTheLoader();
    TStandInFileDialogs dialogs;
    RegisterInsertFileHandlers(*commands, dialogs);
    dialogs.file = temp.Path() / "part.rtf";
    WriteBytes(dialogs.file, "{\\rtf1\\ansi Inserted words\\par}");
    CaretAt(1, 0);
    RunUndoable(cmInsertFile);
    bool found = false;
    for (const std::string& text : ParTexts(*loaded))
        found = found || text.find("Inserted words") != std::string::npos;
    EXPECT_TRUE(found);
    commands->ExecuteWithArg<cmInsertPictureFiles>(std::u16string(u"/tmp/pictures"));
    EXPECT_EQ(dialogs.proposedPicture, u"/tmp/pictures");
}

} // namespace
} // namespace vel::test
