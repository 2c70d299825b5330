// The file commands on documents opened from real files through the load method: which dialog and
// question each case brings, what becomes of the document's name, format, modified state and lock,
// and what is on disk afterwards.
#include "formats/filecommands/FileCommands.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "formats/filecommands/DocFileState.h"
#include "formats/filecommands/FileCommandHandlers.h"
#include "formats/import/ImportTestSupport.h"

#include "FileCommandFixture.h"
#include "formats/filecommands/FileCommandSupport.h"
#include "formats/import/load/DocLoadInfo.h"
#include "formats/import/load/LoadEnvironment.h"
#include "formats/import/load/SourceFile.h"
#include "platform/Files.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PngWriter.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sys/file.h>
#include <unistd.h>

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::MainText;
using test::ReadBytes;
using test::SmallRtf;

// Gives these tests their suite name; each test runs on a fresh fixture, with empty queues and its
// own documents.
class FileCommands : public test::FileCommandTest { };

TEST_F(FileCommands, SaveOnANewDocumentAsksForANameAndMakesItTheDocumentsFile)
{
    auto doc = NewDocument(u"Hello");
    // Already filled in although nothing is on disk yet; kept to check that the cancelled save
    // creates no such file.
    const fs::path untitled = doc->FileName;
    // The answer queue is empty, so the fake dialog returns Cancel and the document must stay
    // modified and unwritten.
    EXPECT_EQ(FileSave(*doc), scCancelled) << "no answer: the dialog was cancelled";
    EXPECT_EQ(doc->Modified, 1);
    EXPECT_FALSE(fs::exists(untitled));

    ui.dialogAnswers = { { true, Path("hello.rtf") } };
    ASSERT_EQ(FileSave(*doc), scSaved);
    // Both runs are counted, the cancelled one at index 0 and the answered one at index 1.
    ASSERT_EQ(ui.dialogs.size(), 2u);
    EXPECT_EQ(ui.dialogs[1].Title, "Save Document As");
    // The name comes from the first words (the user's option, on by default), in the documents folder.
    EXPECT_EQ(ui.dialogs[1].FileName, folder / "Hello.rtf");
    EXPECT_FALSE(ui.dialogs[1].MoveOffered) << "a new document has no file to move";
    EXPECT_EQ(doc->FileName, Path("hello.rtf"));
    EXPECT_EQ(doc->Modified, 0);
    EXPECT_FALSE(doc->Flag(TModeFlag::NoFileYet));
    EXPECT_GE(DocLoadInfo(*doc).FileHandle, 0) << "the saved file is kept locked";
    // The document holds its file locked, so it has to go before the same file is opened again.
    doc.reset();
    EXPECT_EQ(MainText(*OpenFile(Path("hello.rtf"))), "Hello");
}

TEST_F(FileCommands, AReadOnlyDocumentIsSavedUnderAnotherName)
{
    const std::string original = SmallRtf({ "kept as it was" });
    // The flag is set around this one load only, so that later opens in the test are not read-only
    // as well.
    LoadEnvironment().OpenFlags |= ofReadOnly;
    auto doc = Open("readonly.rtf", original);
    LoadEnvironment().OpenFlags &= uint16_t(~ofReadOnly);
    ASSERT_TRUE(doc && doc->Flag(TModeFlag::ReadOnly));
    Edit(*doc, u"Changed ");
    // The first answer picks the read-only file itself and is refused; the dialog then comes back
    // and takes the second.
    ui.dialogAnswers = { { true, Path("readonly.rtf") }, { true, Path("writable.rtf") } };
    ASSERT_EQ(FileSave(*doc), scSaved);
    const std::string readOnlyText
        = "Document \"" + Path("readonly.rtf").string() + "\" was opened as read-only.";
    ASSERT_EQ(messages.shown.size(), 2u) << "once before the dialog, once for choosing the same file";
    EXPECT_EQ(messages.shown[0].text, readOnlyText);
    EXPECT_EQ(messages.shown[1].text, readOnlyText);
    EXPECT_EQ(ui.dialogs.size(), 2u);
    // Byte equality proves that the refused choice did not touch the file, not even to write the
    // same text again.
    EXPECT_EQ(ReadBytes(Path("readonly.rtf")), original);
    EXPECT_EQ(doc->FileName, Path("writable.rtf"));
    EXPECT_FALSE(doc->Flag(TModeFlag::ReadOnly));
}

TEST_F(FileCommands, AFormatThatCannotBeWrittenFallsBackToSaveAsInTheDefaultFormat)
{
    // The bytes are RTF under an .odt name, so the document loads without an OpenDocument reader;
    // the format code is then set by hand to stand for a document read from that format.
    auto doc = Open("report.odt", SmallRtf({ "from elsewhere" }));
    ASSERT_TRUE(doc);
    doc->FormatCode = 3; // OpenDocument, which this program reads but never writes
    Edit(*doc, u"Edited ");
    ui.dialogAnswers = { { true, Path("report.rtf") } };
    ASSERT_EQ(FileSave(*doc), scSaved);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "This version of Velmoria doesn't support saving documents in the \"OpenDocument ODF\" format. "
        "Please "
        "choose another format.");
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].Format, 0);
    // The proposed name follows the fallback format: report.odt becomes report.rtf in the same
    // folder.
    EXPECT_EQ(ui.dialogs[0].FileName, Path("report.rtf"));
    EXPECT_EQ(doc->FormatCode, 0);
    EXPECT_EQ(ReadBytes(Path("report.rtf")).substr(0, 5), "{\\rtf");
}

// A name typed in the save dialog with the extension of a document format decides the format, whatever
// the type box shows: "x.docx" with the box at RTF is a DOCX document, never RTF under a .docx name.
struct TypedNameCase {
    const char* name;
    const char* typed; // the name typed, with the type box at RTF
    int32_t format; // the format written
    const char* signature; // found in the file's first bytes
    bool refusedFirst; // a format that cannot be written: told, then the dialog again
};

// Joins the file command fixture with a case parameter, so every typed name runs on its own
// document and folder.
class TypedName : public test::FileCommandTest, public ::testing::WithParamInterface<TypedNameCase> { };

TEST_P(TypedName, DecidesTheFormat)
{
    const TypedNameCase& c = GetParam();
    auto doc = Open("report.rtf", SmallRtf({ "plain words" }));
    ASSERT_TRUE(doc);
    Edit(*doc, u"Edited ");
    // Set for every case, but used only where the typed name leads to a text save.
    ui.encodingAnswer = 2; // a text save asks for its encoding: UTF-16 LE
    // Format 0 puts the type box at RTF on purpose, so that any other written format can come only
    // from the typed extension.
    ui.dialogAnswers.push_back({ true, Path(c.typed), 0 });
    // A refused format brings the dialog back, and without a second answer that run would count as
    // Cancel and the save would fail.
    if (c.refusedFirst)
        ui.dialogAnswers.push_back({ true, Path("second try.rtf"), 0 });
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    // After a refusal the file to inspect is the one from the second answer. Its .rtf name and the
    // type box agree, so the expected format is 0.
    const fs::path written = c.refusedFirst ? Path("second try.rtf") : Path(c.typed);
    EXPECT_EQ(doc->FileName, written);
    EXPECT_EQ(doc->FormatCode, c.format);
    // Looks at the file's own bytes rather than the format code, since a document could carry the
    // right code and still be written in the wrong format.
    EXPECT_NE(ReadBytes(written).substr(0, 16).find(c.signature), std::string::npos)
        << "written as " << c.format;
    EXPECT_EQ(ui.dialogs.size(), c.refusedFirst ? 2u : 1u);
    if (c.refusedFirst) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("doesn't support saving"), std::string::npos);
        // The refusal must come before anything is created under the typed name.
        EXPECT_FALSE(fs::exists(Path(c.typed)));
    }
}

// "x.TXT" shows that the extension is matched without regard to case, and its signature is the
// UTF-16 LE mark. "x.notes" belongs to no document format, so the type box decides. "x.odt" is
// known but cannot be written, so it ends as the RTF of the second answer. The last argument turns
// the case names into test names, which is why they are plain identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, TypedName,
    ::testing::Values(TypedNameCase { "DocxExtension", "x.docx", 2, "PK", false },
        TypedNameCase { "UpperCaseTxtExtension", "x.TXT", 6, "\xFF\xFE", false },
        TypedNameCase { "UnknownExtensionKeepsTheType", "x.notes", 0, "{\\rtf", false },
        TypedNameCase { "UnwritableOdtAsksAgain", "x.odt", 0, "{\\rtf", true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommands, ADocxDocumentIsSavedInPlace)
{
    // The file holds RTF under a .docx name. Only the format code set below makes the save treat
    // it as DOCX, so the bytes on disk must change from RTF to DOCX.
    auto doc = Open("report.docx", SmallRtf({ "kept in its format" }));
    ASSERT_TRUE(doc);
    doc->FormatCode = 2; // as the DOCX reader marks what it read
    Edit(*doc, u"Edited ");
    ASSERT_EQ(FileSave(*doc), scSaved);
    EXPECT_TRUE(ui.dialogs.empty()) << "no dialog for a format this program writes";
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(doc->FileName, Path("report.docx"));
    EXPECT_EQ(doc->Modified, 0);
    // A DOCX file is a ZIP package, and those begin with the letters PK.
    EXPECT_EQ(ReadBytes(Path("report.docx")).substr(0, 2), "PK") << "written as DOCX, over the old file";
}

// With backups on, Save keeps the file it replaces in the backup folder; a second save within the
// minimum interval adds no copy.
TEST_F(FileCommands, SaveKeepsTheReplacedFileAsABackupCopy)
{
    TLoadSaveOptions& options = GetConfigMan().LoadSave();
    // A copy by value: options refers to the shared settings, and the last line of the test puts
    // this copy back.
    const TLoadSaveOptions saved = options;
    options.flags |= kLsfMakeBackups;
    options.backupFolder = temp.Path() / "Backups";
    const std::string first = SmallRtf({ "first version" });
    auto doc = Open("kept.rtf", first);
    ASSERT_TRUE(doc);
    Edit(*doc, u"Second ");
    ASSERT_EQ(FileSave(*doc), scSaved);
    // Walks the whole tree, so the count holds whether copies lie in the folder itself or in
    // subfolders. The check for existence comes first because the iterator throws on a missing
    // folder, and none need exist until a backup is made.
    const auto copies = [&] {
        std::vector<fs::path> found;
        if (fs::exists(options.backupFolder))
            for (const auto& entry : fs::recursive_directory_iterator(options.backupFolder))
                if (entry.is_regular_file())
                    found.push_back(entry.path());
        return found;
    };
    std::vector<fs::path> made = copies();
    ASSERT_EQ(made.size(), 1u);
    // The copy must match the first version byte for byte, while the document's own file already
    // holds "Second first version".
    EXPECT_EQ(ReadBytes(made[0]), first) << "the copy holds the file as it was before the save";
    EXPECT_EQ(made[0].extension(), ".rtf");
    EXPECT_NE(made[0].stem().string().find("kept"), std::string::npos) << made[0];
    EXPECT_NE(ReadBytes(Path("kept.rtf")).find("Second first version"), std::string::npos);

    Edit(*doc, u"Third ");
    ASSERT_EQ(FileSave(*doc), scSaved);
    // The second save follows at once, so the count stays at 1 although the file was replaced
    // again.
    EXPECT_EQ(copies().size(), 1u) << "no second copy within the minimum interval";
    options = saved;
}

TEST_F(FileCommands, TheMoveOptionMovesAnUnchangedFileAndDeletesAChangedOnesOldFile)
{
    const std::string bytes = SmallRtf({ "moving house" });
    auto doc = Open("old.rtf", bytes);
    // Format -1 keeps the type shown, and the last value ticks the move option.
    ui.dialogAnswers = { { true, Path("moved.rtf"), -1, true } };
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    EXPECT_TRUE(ui.dialogs[0].MoveOffered);
    EXPECT_FALSE(fs::exists(Path("old.rtf")));
    // The document was not edited, so its file can change place with its bytes intact; a rewrite
    // by the RTF writer would show up as a difference here.
    EXPECT_EQ(ReadBytes(Path("moved.rtf")), bytes) << "an unchanged document's file is moved, not rewritten";
    ASSERT_EQ(ui.recentRenamed.size(), 1u);
    // The recent list is told of a rename from the old name to the new one, so the entry follows
    // the file.
    EXPECT_EQ(ui.recentRenamed[0], std::make_pair(Path("old.rtf"), Path("moved.rtf")));
    EXPECT_EQ(doc->FileName, Path("moved.rtf"));

    // With an edit pending the old file no longer matches the document. The new file has to be
    // written from the document, and moved.rtf is deleted instead of being moved.
    Edit(*doc, u"New ");
    ui.dialogAnswers = { { true, Path("again.rtf"), -1, true } };
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    EXPECT_FALSE(fs::exists(Path("moved.rtf")));
    // Releases the lock on again.rtf so that it can be read back.
    doc.reset();
    EXPECT_EQ(MainText(*OpenFile(Path("again.rtf"))), "New moving house");
}

TEST_F(FileCommands, SaveAsRefusesTheNameOfAnotherOpenDocument)
{
    auto other = Open("other.rtf", SmallRtf({ "other" }));
    // The fake services learn of the open document only through this set; merely having loaded it
    // would not make the name clash.
    services.openDocs.insert(other.get());
    auto doc = NewDocument(u"mine");
    // The first answer names the open document's file and is refused with a message; the second is
    // free.
    ui.dialogAnswers = { { true, Path("other.rtf") }, { true, Path("mine.rtf") } };
    ASSERT_EQ(FileSave(*doc), scSaved);
    ASSERT_EQ(messages.shown.size(), 1u);
    // Finding the text at position 0 means that the message starts with it; what follows is left
    // open.
    EXPECT_EQ(messages.shown[0].text.rfind("You cannot overwrite open documents. A document with same name "
                                           "(\"other.rtf\") is already open from the same folder.",
                  0),
        0u);
    EXPECT_EQ(ui.dialogs.size(), 2u);
    EXPECT_EQ(MainText(*other), "other");
    // The services outlive the local document, so the pointer is taken out before the document is
    // destroyed.
    services.openDocs.clear();
}

// A document read from RTF, saved as text, is offered UTF-8 without a byte-order mark first, as the
// tools of this system expect; taking the offer writes no mark.
TEST_F(FileCommands, TextSaveOfAnRtfDocumentOffersUtf8WithoutAMark)
{
    auto doc = OpenFile(test::CorpusDir() / "libreoffice" / "rtf" / "unicode.rtf");
    ASSERT_TRUE(doc);
    // Format 6 is picked in the type box, which agrees with the .txt extension.
    ui.dialogAnswers = { { true, Path("unicode.txt"), 6 } };
    ui.encodingAnswer = 0;
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    ASSERT_EQ(ui.encodingRequests.size(), 1u);
    // The request is recorded before the answer is filled in, so this is the encoding the command
    // offered and not the one the test chose.
    EXPECT_EQ(ui.encodingRequests[0].Encoding, 0) << "UTF-8 without a byte-order mark";
    const std::string written = ReadBytes(Path("unicode.txt"));
    // A shorter file could never equal the three-byte mark, so without this check the next one
    // would pass on an empty file.
    ASSERT_GE(written.size(), 3u);
    EXPECT_NE(written.substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(FileCommands, SaveCopyAsLeavesNameFormatAndModifiedStateAlone)
{
    auto doc = Open("original.rtf", SmallRtf({ "copy me" }));
    Edit(*doc, u"Unsaved ");
    // The copy goes to another name, another format and another encoding, so any of them leaking
    // into the document would show in the checks below.
    ui.dialogAnswers = { { true, Path("copy.txt"), 6 } };
    ui.encodingAnswer = 2; // UTF-16 LE
    ASSERT_EQ(SaveCopyAs(*doc), scSaved);
    EXPECT_EQ(ui.dialogs[0].Title, "Save Copy As");
    ASSERT_EQ(ui.encodingRequests.size(), 1u) << "the settings ask for the encoding every time";
    // The sample is the document's text with the unsaved edit in it: "Unsaved " is 8 units, "copy
    // me" 7 and the paragraph end 1, which makes 16.
    EXPECT_EQ(ui.encodingRequests[0].Sample.substr(0, 16), u"Unsaved copy me\r");
    // The mark FF FE, then the letter U as the two bytes 55 00. The length is given because the
    // string holds a zero byte, where a plain literal would end.
    EXPECT_EQ(ReadBytes(Path("copy.txt")).substr(0, 4), std::string("\xFF\xFEU\0", 4));
    EXPECT_EQ(doc->FileName, Path("original.rtf"));
    EXPECT_EQ(doc->FormatCode, 0);
    EXPECT_EQ(doc->Modified, 1);
    // The copy enters the recent list although the open document keeps its own name.
    EXPECT_EQ(ui.recentAdded, std::vector<fs::path> { Path("copy.txt") });

    // A protected copy asks for its password and leaves the document without one.
    ui.dialogAnswers = { { true, Path("copy.cod"), 4 } };
    // A single text is also used as its own confirmation, so the dialog's model sees two equal
    // entries.
    prompts.typed = { { u"copy password" } };
    ASSERT_EQ(SaveCopyAs(*doc), scSaved);
    EXPECT_EQ(prompts.saveShown, 1);
    // The password belongs to the copy alone; if it stuck to the document, later saves would be
    // protected as well.
    EXPECT_FALSE(HasDocPassword(*doc));
    EXPECT_EQ(ReadBytes(Path("copy.cod")).substr(0, 10), "987D Pzqvw");
}

TEST_F(FileCommands, SafeguardCopiesAreWrittenWhenDueAndGoWithTheNextSave)
{
    auto doc = Open("guarded.rtf", SmallRtf({ "guarded text" }));
    TDocFileState& state = DocFileState(*doc);
    // Set by hand, so that the test need not wait for the interval to pass.
    state.AutosaveDue = true;
    Autosave(*doc);
    EXPECT_FALSE(state.HasRecoveryCopy) << "an unchanged document needs no copy";
    const fs::path instanceFolder = GetTempFolder().parent_path();
    // Checks the folder too and not just the state flag, as a stray copy could lie there without
    // being recorded.
    for (const std::string& name : test::FileCommandTest::Entries(instanceFolder))
        EXPECT_NE(fs::path(name).extension(), ".vad") << name;

    Edit(*doc, u"Typed ");
    Autosave(*doc);
    ASSERT_TRUE(state.HasRecoveryCopy);
    // Copied by value, because the save further down gives up the recovery copy while the test
    // still needs its path.
    const fs::path copy = state.RecoveryName;
    EXPECT_EQ(copy.parent_path(), instanceFolder) << "the instance's private temp folder";
    // The name starts with a fixed prefix and does not contain the document's own name, which is
    // found only inside the copy.
    EXPECT_EQ(copy.filename().string().rfind("~Vel", 0), 0u);
    EXPECT_EQ(copy.extension(), ".vad");
    EXPECT_EQ(copy.filename().string().find("guarded"), std::string::npos);
    const std::string bytes = ReadBytes(copy);
    // An unprotected document's copy holds its text in readable form, with the latest edit
    // included.
    EXPECT_NE(bytes.find("Typed guarded text"), std::string::npos);
    EXPECT_NE(bytes.find(Path("guarded.rtf").string()), std::string::npos) << "the copy names its document";
    // Exactly one sound in the whole test so far, so the earlier pass over the unchanged document
    // played none.
    EXPECT_EQ(ui.sounds, std::vector<int> { 2065 });
    EXPECT_FALSE(state.AutosaveDue);
    // The document must stay modified, or the user would not be asked to save the edit that exists
    // only in the copy.
    EXPECT_EQ(doc->Modified, 1) << "a safeguard copy is no save";

    // A real save makes the safeguard copy pointless, so both the file and the record of it have
    // to go.
    ASSERT_EQ(FileSave(*doc), scSaved);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(state.HasRecoveryCopy);
}

TEST_F(FileCommands, APasswordProtectedDocumentsSafeguardCopyIsEnciphered)
{
    auto doc = Open("private.rtf", SmallRtf({ "nobody reads this" }));
    ui.dialogAnswers = { { true, Path("private.cod"), 4 } };
    prompts.typed = { { u"private password" } };
    // Saving under a password protects the open document itself, unlike a copy made by SaveCopyAs.
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    // Needed because an unchanged document gets no safeguard copy.
    Edit(*doc, u"More ");
    DocFileState(*doc).AutosaveDue = true;
    Autosave(*doc);
    const std::string bytes = ReadBytes(DocFileState(*doc).RecoveryName);
    // The safeguard copy starts with the same ten bytes as a protected .cod file, so it was not
    // written in the plain form.
    EXPECT_EQ(bytes.substr(0, 10), "987D Pzqvw");
    EXPECT_EQ(bytes.find("nobody"), std::string::npos);
    // In an unprotected copy the document's path can be read. The word is also part of the
    // password, so this covers that as well.
    EXPECT_EQ(bytes.find("private"), std::string::npos) << "not even the document's name";
}

// One row of the table below: the paragraphs are RTF fragments for SmallRtf, and loses is the
// expected verdict.
struct FormattingCase {
    const char* name;
    std::vector<std::string> paragraphs;
    bool loses;
};

class LosesFormatting : public test::FileCommandTest,
                        public ::testing::WithParamInterface<FormattingCase> { };

TEST_P(LosesFormatting, AsPlainText)
{
    auto doc = Open("sample.rtf", SmallRtf(GetParam().paragraphs));
    ASSERT_TRUE(doc);
    // Asks the check directly, without a save, so no dialog or message takes part in the result.
    EXPECT_EQ(LosesFormattingAsText(*doc, nullptr), GetParam().loses);
}

// One uniform format loses nothing, and neither do tabs, page breaks and the special spaces and
// hyphens. A single bold word, a centred paragraph, a bookmark or a manual line break is enough to
// count as a loss. The two page and line break rows are worth keeping together: the first passes
// as plain text, the second does not.
INSTANTIATE_TEST_SUITE_P(Cases, LosesFormatting,
    ::testing::Values(FormattingCase { "OneFontOneFormat", { "plain words", "more plain words" }, false },
        FormattingCase { "TabsPageBreaksAndNonBreakingCharacters",
            { "a\\tb\\~c\\_d\\-e", "\\page after the break" }, false },
        FormattingCase { "OneBoldWord", { "plain and \\b bold\\b0  words" }, true },
        FormattingCase { "ACentredParagraph", { "left", "\\qc centred" }, true },
        FormattingCase { "ALineBreak", { "first\\line second" }, true },
        FormattingCase { "ABookmark", { "{\\*\\bkmkstart here}marked{\\*\\bkmkend here}" }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileCommands, PlainTextThatWouldLoseFormattingAsksFirst)
{
    // No encodingAnswer is set in this test, so an encoding question would be answered with Cancel
    // and the save would fail.
    GetConfigMan().LoadSave().txtEncoding = 0; // always UTF-8: no encoding question
    auto doc = Open("styled.rtf", SmallRtf({ "plain and \\b bold\\b0" }));
    // The scripted No sends the user back to the save dialog, which is why two dialog answers are
    // queued.
    messages.script = { { mrNo, false } };
    ui.dialogAnswers = { { true, Path("styled.txt"), 6 }, { true, Path("styled-kept.rtf") } };
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "\"styled.rtf\" contains formatting which will be lost as a result of saving as \"Plain Text\".\r\r"
        "Press \"Yes\" to save in format \"Plain Text\".\r\rPress \"No\" to select another format.");
    EXPECT_EQ(messages.shown[0].optionalMessage, 2);
    ASSERT_EQ(ui.dialogs.size(), 2u);
    // The second answer leaves the type alone, so the save takes the format shown here; had the
    // box stayed at plain text, the warning would come up again.
    EXPECT_EQ(ui.dialogs[1].Format, 0) << "No: the dialog again, in the default format";
    EXPECT_EQ(ui.dialogs[1].FileName, Path("styled.rtf"));
    // The question comes before the file is created, so answering No leaves nothing behind.
    EXPECT_FALSE(fs::exists(Path("styled.txt")));
    EXPECT_EQ(doc->FileName, Path("styled-kept.rtf"));

    // Once warned, a document is not asked again; Yes saves the text.
    auto other = Open("other.rtf", SmallRtf({ "plain and \\b bold\\b0" }));
    // Starts the count again, so that the check below sees only this document's single question.
    messages.shown.clear();
    messages.script = { { mrYes, false } };
    ui.dialogAnswers = { { true, Path("other.txt"), 6 } };
    ASSERT_EQ(FileSaveAs(*other, other->FileName, true), scSaved);
    EXPECT_EQ(messages.shown.size(), 1u);
    // The whole file is compared: the bold codes are gone, and neither a byte-order mark nor a
    // closing line end is added.
    EXPECT_EQ(ReadBytes(Path("other.txt")), "plain and bold");
    EXPECT_EQ(other->FormatCode, 6);
}

TEST_F(FileCommands, WordDocumentAsksOnlyWhenSomethingWouldBeLost)
{
    // A tiny picture made in memory keeps the test free of a picture file; its content does not
    // matter, only that it is a valid PNG.
    TBitmap pixels(2, 2);
    pixels.Fill(0xFF3070B0u);
    std::string hex;
    // RTF carries picture data as hexadecimal text, two digits for each byte with the high half
    // first: the PNG's first byte, 0x89, becomes "89".
    for (const uint8_t b : EncodePng(pixels)) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    // A floating shape, 1440 twips or one inch on each side, with the picture held in its pib
    // property. The hex digits are spliced in just before the braces that close the picture, its
    // property and the shape.
    const std::string shape
        = "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright1440\\shpbottom1440\\shpwr2{\\sp{\\sn "
          "shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picwgoal1440\\pichgoal1440 "
        + hex + "}}}}}";
    // A table of contents is written as a field over its paragraphs: no question, and the file
    // read back holds it as a field again.
    auto doc = Open("contents.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard{\\field{\\*\\fldinst TOC \\\\o}{\\fldrslt one\\par "
        "two}}\\par"
        "\\pard body\\par}");
    ui.dialogAnswers = { { true, Path("contents.doc"), 1 } };
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    // A loss would have brought a question first, so an empty list means that the writer is
    // expected to keep everything.
    EXPECT_TRUE(messages.shown.empty());
    doc.reset(); // gives up the file and its lock
    test::TLoaded back = test::LoadFile(Path("contents.doc"));
    ASSERT_TRUE(back.ok);
    int contents = 0;
    // Entries of Marks can be null and are skipped; of the rest only table of contents fields
    // count.
    for (const auto& mark : back.doc->Marks)
        if (mark && mark->Kind == mkField && mark->FieldType == ftToc) {
            ++contents;
            // The field's result is "one" and "two" in separate paragraphs. A field squeezed into
            // one paragraph would have equal start and end.
            EXPECT_LT(mark->Range.Start.Par, mark->Range.End.Par) << "the field spans its paragraphs";
        }
    // Exactly one: none would mean that the contents came back as ordinary text, more that the
    // field was split.
    EXPECT_EQ(contents, 1);

    // A floating picture in a header is written: no question.
    auto header = Open("header-picture.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\header\\pard head" + shape + "\\par}\\pard body\\par}");
    // Cleared before each further document, so that a message can be laid to the right one.
    messages.shown.clear();
    ui.dialogAnswers = { { true, Path("header-picture.doc"), 1 } };
    ASSERT_EQ(FileSaveAs(*header, header->FileName, true), scSaved);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fs::exists(Path("header-picture.doc")));

    // Inline pictures are kept: no question.
    auto inlinePicture = OpenFile(test::CorpusDir() / "pandoc" / "rtf" / "image.rtf");
    messages.shown.clear();
    ui.dialogAnswers = { { true, Path("inline.doc"), 1 } };
    ASSERT_EQ(FileSaveAs(*inlinePicture, inlinePicture->FileName, true), scSaved);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fs::exists(Path("inline.doc")));

    // Plain text loses nothing: no question, the .doc is written.
    auto plain = Open("plain.rtf", SmallRtf({ "plain and \\b bold\\b0" }));
    messages.shown.clear();
    ui.dialogAnswers = { { true, Path("plain.doc"), 1 } };
    ASSERT_EQ(FileSaveAs(*plain, plain->FileName, true), scSaved);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fs::exists(Path("plain.doc")));
}

TEST_F(FileCommands, SaveOverAFileAnotherProgramHeldAsksFirst)
{
    const std::string original = SmallRtf({ "theirs" });
    std::ofstream(Path("shared.rtf"), std::ios::binary) << original;
    // Another program holds the file: the document opens from a copy.
    const int other = ::open(Path("shared.rtf").c_str(), O_RDWR);
    // A flock lock belongs to the open file and not to the process, so this second handle blocks
    // the loader just as another program's would.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // Yes to whatever the load asks, so that it goes on to open the copy.
    messages.defaultAnswer = { mrYes, false };
    auto doc = OpenFile(Path("shared.rtf"));
    ASSERT_TRUE(doc && doc->Flag(TModeFlag::OpenedFromCopy));
    Edit(*doc, u"Mine ");
    // Drops the messages of the load, leaving only those of the saves to be checked.
    messages.shown.clear();

    // Still held: Save tells so and asks for another name.
    messages.defaultAnswer = { mrOk, false };
    // The message is answered OK, but no dialog answer is queued, so the save dialog that follows
    // is cancelled.
    EXPECT_EQ(FileSave(*doc), scCancelled);
    EXPECT_TRUE(Shown("File \"" + Path("shared.rtf").string() + "\" is used by another program."));
    EXPECT_EQ(ui.dialogs.size(), 1u);

    // Released: Save asks whether to overwrite the other program's changes.
    ::close(other);
    // Closing the handle has just released the lock, so from here on the file can be written and
    // only the question of overwriting remains.
    messages.shown.clear();
    // Cancel at the question must leave the other program's file as it was, which the byte
    // comparison below confirms.
    messages.script = { { mrCancel, false } };
    EXPECT_EQ(FileSave(*doc), scCancelled);
    EXPECT_TRUE(Shown("has been edited by another application"));
    EXPECT_EQ(messages.shown.back().optionalMessage, 3);
    EXPECT_EQ(ReadBytes(Path("shared.rtf")), original);
    messages.script = { { mrYes, false } };
    ASSERT_EQ(FileSave(*doc), scSaved);
    // Once it is written over the original the document owns that file again, and is no longer
    // tied to the copy it was opened from.
    EXPECT_FALSE(doc->Flag(TModeFlag::OpenedFromCopy));
    EXPECT_NE(ReadBytes(Path("shared.rtf")).find("Mine theirs"), std::string::npos);
}

TEST_F(FileCommands, SaveAsTemplateKeepsTemplatesInTheirFolder)
{
    // Only the path is set; the test does not create the folder, so the save has to succeed
    // without that.
    ui.templatesFolder = folder / "Templates";
    auto doc = Open("letter.rtf", SmallRtf({ "Dear" }));
    // The first answer lies outside the templates folder and is refused with a message; the second
    // lies inside and is taken.
    ui.dialogAnswers = { { true, Path("outside.rtf") }, { true, folder / "Templates" / "letter.rtf" } };
    ASSERT_EQ(SaveAsTemplate(*doc), scSaved);
    EXPECT_EQ(ui.dialogs[0].Title, "Save Document As Template");
    // The proposal keeps the document's file name but moves it into the templates folder.
    EXPECT_EQ(ui.dialogs[0].FileName, folder / "Templates" / "letter.rtf");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
        "Document templates should be stored under this folder (or any of its subfolders):\r\r"
            + (folder / "Templates").string());
    EXPECT_TRUE(fs::exists(folder / "Templates" / "letter.rtf"));
    // Like a saved copy, the template does not become the document's file.
    EXPECT_EQ(doc->FileName, Path("letter.rtf"));
}

TEST_F(FileCommands, MakingADocumentWritableGivesItsFileWritePermissionBack)
{
    auto doc = Open("locked.rtf", SmallRtf({ "x" }));
    // Taken away after the load, while the document already has the file open and locked. The
    // document itself is not read-only yet, so the flag has to be set separately.
    fs::permissions(Path("locked.rtf"), fs::perms::owner_read | fs::perms::group_read);
    ASSERT_GE(DocLoadInfo(*doc).FileHandle, 0);
    doc->SetFlag(TModeFlag::ReadOnly, true);
    // The flag is changed first and this call then brings the file into line with it; setting the
    // flag alone would leave the handle open.
    ApplyReadOnlyChange(*doc);
    EXPECT_LT(DocLoadInfo(*doc).FileHandle, 0) << "a read-only document keeps no lock";
    doc->SetFlag(TModeFlag::ReadOnly, false);
    ApplyReadOnlyChange(*doc);
    // Masks out the owner's write bit: making the document writable has to restore it on disk, or
    // the next save would meet a write-protected file.
    EXPECT_TRUE((fs::status(Path("locked.rtf")).permissions() & fs::perms::owner_write) != fs::perms::none);
    EXPECT_TRUE(doc->Flag(TModeFlag::ReadOnlyByRequest));
}

// The command manager registers the file commands by id and runs them on its target document.
TEST_F(FileCommands, EachFileCommandIdRunsItsCommandOnTheTargetDocument)
{
    std::map<int, std::function<void(int)>> handlers;
    // The second callback captures this variable by reference, so assigning it later changes the
    // target without registering again.
    TDoc* target = nullptr;
    RegisterFileCommands([&](int id, std::function<void(int)> handler) { handlers[id] = std::move(handler); },
        [&] { return target; });
    // The map is keyed by id, so five entries mean five different ids; one registered twice would
    // count once.
    EXPECT_EQ(handlers.size(), 5u);
    // Checked before use, because indexing the map with a missing id would add an empty handler,
    // and calling that throws.
    ASSERT_TRUE(handlers.count(fcSave) && handlers.count(fcReadOnly) && handlers.count(fcSaveCopyAs));

    handlers[fcSave](fcSave); // no target document: nothing happens
    EXPECT_TRUE(ui.dialogs.empty());

    auto doc = Open("commanded.rtf", SmallRtf({ "by id" }));
    target = doc.get();
    Edit(*doc, u"Saved ");
    handlers[fcSave](fcSave);
    EXPECT_EQ(doc->Modified, 0);

    // The same command toggles: the first run makes the document read-only and the second makes it
    // writable again.
    handlers[fcReadOnly](fcReadOnly);
    EXPECT_TRUE(doc->Flag(TModeFlag::ReadOnly));
    handlers[fcReadOnly](fcReadOnly);
    EXPECT_FALSE(doc->Flag(TModeFlag::ReadOnly));

    ui.dialogAnswers = { { true, Path("commanded copy.rtf") } };
    handlers[fcSaveCopyAs](fcSaveCopyAs);
    ASSERT_EQ(ui.dialogs.size(), 1u);
    EXPECT_EQ(ui.dialogs[0].Title, "Save Copy As");
    EXPECT_TRUE(fs::exists(Path("commanded copy.rtf")));
    // The copy command ran on the target document without renaming it.
    EXPECT_EQ(doc->FileName, Path("commanded.rtf"));

    // An id outside the set is reported as not handled, so that a caller can pass it on.
    EXPECT_FALSE(RunFileCommand(fcSave + 1, doc.get())) << "not a file command";
    doc.reset();
    auto saved = OpenFile(Path("commanded.rtf"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(MainText(*saved), "Saved by id");
}

// With "Prompt for document properties" on, a new document's first save asks for its properties (the
// title proposed from its text) before the file dialog; Cancel saves nothing, what is typed is written
// with the file, and later saves do not ask again.
TEST_F(FileCommands, TheFirstSaveAsksForThePropertiesWhenTheOptionIsOn)
{
    constexpr int32_t kPromptForProperties = 1 << 2;
    // Kept so that the shared settings can be put back before the file is read again.
    const int32_t flags = GetConfigMan().LoadSave().flags;
    GetConfigMan().LoadSave().flags |= kPromptForProperties;
    auto doc = NewDocument(u"Harvest report");
    // Queued before the cancelled save on purpose: that save never reaches the file dialog, so the
    // answer is still there for the second one.
    ui.dialogAnswers = { { true, Path("harvest.rtf") } };
    ui.propertiesAnswer = false;
    EXPECT_EQ(FileSave(*doc), scCancelled);
    EXPECT_EQ(ui.propertiesShown, 1);
    EXPECT_TRUE(ui.dialogs.empty()) << "cancelled before the file dialog";
    EXPECT_EQ(ui.propertiesSeen.Title, u"Harvest report");

    ui.propertiesAnswer = true;
    // Starts from the values shown, so the proposed title stays while the author and the keywords
    // are typed in.
    TDocProperties typed = ui.propertiesSeen;
    typed.Author = u"A. Farmer";
    typed.Keywords = u"wheat, barley";
    ui.propertiesTyped = typed;
    ASSERT_EQ(FileSave(*doc), scSaved);
    EXPECT_EQ(ui.propertiesShown, 2);
    Edit(*doc, u"Final ");
    ASSERT_EQ(FileSave(*doc), scSaved);
    // The third save has an edit to write and still leaves the count at 2, one for the cancelled
    // run and one for the accepted one.
    EXPECT_EQ(ui.propertiesShown, 2) << "asked once per document";
    doc.reset();
    GetConfigMan().LoadSave().flags = flags;
    auto back = OpenFile(Path("harvest.rtf"));
    ASSERT_TRUE(back);
    // Read back from the file by a new document, so the values must have been written to disk and
    // not merely kept in memory.
    EXPECT_EQ(back->Properties.Author, u"A. Farmer");
    EXPECT_EQ(back->Properties.Keywords, u"wheat, barley");
    EXPECT_EQ(back->Properties.Title, u"Harvest report");
}

} // namespace
} // namespace vel
