// Every save goes through one atomic path: a temporary file in the document's folder, written,
// flushed to the disk and renamed over the old file. A failure at any of these steps (injected here:
// a full disk, a missing permission, a crash before the rename) leaves the old file byte-identical,
// no temporary file behind, and the document modified under its old name with its lock.
#include "formats/filecommands/FileCommands.h"

#include "FileCommandFixture.h"
#include "formats/import/load/DocLoadInfo.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

namespace vel {
namespace {

namespace fs = std::filesystem;

struct FaultCase {
    const char* name;
    TFileStep step;
    int error;
    int result;
    const char* message; // the start of the message shown
};

class SaveFaults : public test::FileCommandTest, public ::testing::WithParamInterface<FaultCase> { };

TEST_P(SaveFaults, LeaveTheOldFileAndTheDocumentAsTheyWere)
{
    const FaultCase& c = GetParam();
    const std::string original = test::SmallRtf({ "the saved version" });
    auto doc = Open("kept.rtf", original);
    ASSERT_TRUE(doc);
    Edit(*doc, u"Unsaved ");
    const int lock = DocLoadInfo(*doc).FileHandle;
    ASSERT_GE(lock, 0);

    messages.defaultAnswer = { mrCancel, false };
    InjectFileFault(c.step, c.error);
    EXPECT_EQ(FileSave(*doc), c.result);
    ClearFileFault();

    EXPECT_EQ(test::ReadBytes(Path("kept.rtf")), original);
    EXPECT_EQ(Entries(folder), std::vector<std::string> { "kept.rtf" }) << "no temporary file is left";
    EXPECT_EQ(doc->Modified, 1);
    EXPECT_EQ(doc->FileName, Path("kept.rtf"));
    EXPECT_EQ(DocLoadInfo(*doc).FileHandle, lock) << "the document keeps its file locked";
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(
        messages.shown[0].text.rfind(std::string(c.message) + " \"" + Path("kept.rtf").string() + "\".", 0),
        0u)
        << messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].buttons, mbCancelRetry);

    // Nothing is stuck: the next save goes through.
    messages.shown.clear();
    ASSERT_EQ(FileSave(*doc), scSaved);
    doc.reset();
    EXPECT_EQ(test::MainText(*OpenFile(Path("kept.rtf"))), "Unsaved the saved version");
}

INSTANTIATE_TEST_SUITE_P(Steps, SaveFaults,
    ::testing::Values(
        FaultCase { "OpenWithoutPermission", TFileStep::Open, EACCES, scCannotCreate, "Cannot create file" },
        FaultCase { "WriteOnAFullDisk", TFileStep::Write, ENOSPC, scCancelled, "Error writing file" },
        FaultCase { "FlushFails", TFileStep::Flush, EIO, scCancelled, "Error writing file" },
        FaultCase { "CrashBeforeTheRename", TFileStep::Rename, EIO, scCancelled, "Error writing file" }),
    [](const auto& info) { return std::string(info.param.name); });

// The same for a document kept as a Word binary file, chosen as "Binary Document (97-2003)" in Save
// As: its compound file is built in memory and reaches the disk only through the same atomic path.
class DocSaveFaults : public test::FileCommandTest, public ::testing::WithParamInterface<FaultCase> { };

TEST_P(DocSaveFaults, LeaveTheOldDocFileAsItWas)
{
    const FaultCase& c = GetParam();
    auto doc = Open("draft.rtf", test::SmallRtf({ "the saved version" }));
    ASSERT_TRUE(doc);
    ui.dialogAnswers = { { .name = Path("kept.doc"), .format = 1 } };
    ASSERT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    ASSERT_EQ(doc->FormatCode, 1);
    const std::string original = test::ReadBytes(Path("kept.doc"));
    ASSERT_EQ(original.rfind("\xD0\xCF\x11\xE0", 0), 0u) << "a compound file";
    Edit(*doc, u"Unsaved ");

    messages.defaultAnswer = { mrCancel, false };
    InjectFileFault(c.step, c.error);
    EXPECT_EQ(FileSave(*doc), c.result);
    ClearFileFault();

    EXPECT_EQ(test::ReadBytes(Path("kept.doc")), original);
    EXPECT_EQ(Entries(folder), (std::vector<std::string> { "draft.rtf", "kept.doc" }))
        << "no temporary file is left";
    EXPECT_EQ(doc->Modified, 1);

    messages.shown.clear();
    ASSERT_EQ(FileSave(*doc), scSaved);
    doc.reset();
    EXPECT_EQ(test::MainText(*OpenFile(Path("kept.doc"))), "Unsaved the saved version");
}

INSTANTIATE_TEST_SUITE_P(Steps, DocSaveFaults,
    ::testing::Values(
        FaultCase { "OpenWithoutPermission", TFileStep::Open, EACCES, scCannotCreate, "Cannot create file" },
        FaultCase { "WriteOnAFullDisk", TFileStep::Write, ENOSPC, scCancelled, "Error writing file" },
        FaultCase { "FlushFails", TFileStep::Flush, EIO, scCancelled, "Error writing file" },
        FaultCase { "CrashBeforeTheRename", TFileStep::Rename, EIO, scCancelled, "Error writing file" }),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only file is never replaced: Save As onto one says why and returns to the dialog, where
// the user picks another name; saving over it without the dialog is refused the same way. The
// file keeps its bytes and its permissions.
class ReadOnlyTargets : public test::FileCommandTest { };

TEST_F(ReadOnlyTargets, AreNeverReplaced)
{
    const std::string locked = test::SmallRtf({ "someone else's file" });
    auto doc = Open("mine.rtf", test::SmallRtf({ "mine" }));
    ASSERT_TRUE(doc);
    Edit(*doc, u"Changed ");
    std::ofstream(Path("locked.rtf"), std::ios::binary) << locked;
    ::chmod(Path("locked.rtf").c_str(), 0444);

    ui.dialogAnswers = { { .name = Path("locked.rtf") }, { .name = Path("other.rtf") } };
    EXPECT_EQ(FileSaveAs(*doc, doc->FileName, true), scSaved);
    EXPECT_EQ(ui.dialogs.size(), 2u) << "the dialog comes back after the refusal";
    EXPECT_TRUE(Shown("Cannot create file \"" + Path("locked.rtf").string() + "\"."));
    EXPECT_TRUE(Shown("not allowed to write"));
    EXPECT_EQ(doc->FileName, Path("other.rtf"));

    messages.shown.clear();
    Edit(*doc, u"Again ");
    EXPECT_EQ(FileSaveAs(*doc, Path("locked.rtf"), false), scCannotCreate);
    EXPECT_TRUE(Shown("not allowed to write"));
    EXPECT_EQ(doc->FileName, Path("other.rtf"));

    EXPECT_EQ(test::ReadBytes(Path("locked.rtf")), locked);
    struct stat st { };
    ASSERT_EQ(::stat(Path("locked.rtf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
}

} // namespace
} // namespace vel
