/*
 * Exercises saving a document to a file and to memory, checking each time both what is on disk and
 * what the document remembers about itself. The fixture gives each test a fresh folder and builds
 * documents that start modified and without a file, so a save that succeeds has state to change
 * and a failed one has state to keep. Failures are provoked from outside: a progress object that
 * cancels, a tiny mounted disk that fills up, and a folder that cannot be written. The scripted
 * message box answers decide whether a failing save is tried again.
 */
#include "ExportTestSupport.h"

#include "document/paint/caret/Caret.h"
#include "editing/executor/CommandTable.h"
#include "editing/typing/TypingCommands.h"
#include "editing/undo/UndoStack.h"
#include "formats/export/save/DocSave.h"
#include "formats/import/ImportTestSupport.h"
#include "services/MessageBox.h"
#include "services/Progress.h"
#include "support/EngineFixture.h"
#include "support/TestServices.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

namespace vel {
namespace {

namespace fs = std::filesystem;
using test::TDocBuilder;

// Files left in a folder (temporary files of a failed save would show here).
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to compare equal to a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteFile(const fs::path& file, const std::string& bytes)
{
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // bytes are on disk before a test starts its save.
    std::ofstream(file, std::ios::binary) << bytes;
}

class DocSave : public test::EngineTest {
protected:
    void SetUp() override
    {
        test::EngineTest::SetUp();
        fs::create_directories(dir);
    }
    // Initialised from the base class's temp folder while the fixture is constructed; the folder
    // itself is created only in SetUp.
    const fs::path dir = temp.Path() / "docs";

    std::unique_ptr<TDoc> ModifiedDoc(const std::u16string& text)
    {
        auto doc = test::EmptyDoc();
        TDocBuilder(*doc).Par(text);
        // Both marks are set so that a test can tell a completed save, which clears them, from a
        // failed one or a copy, which must leave them.
        doc->SetModified(true);
        doc->SetFlag(TModeFlag::NoFileYet, true);
        return doc;
    }
};

TEST_F(DocSave, FileSaveReplacesTheOldFileAndBecomesTheSavedState)
{
    const fs::path file = dir / "doc.txt";
    // The old content is 1000 bytes and the new one 3, so writing over the file without cutting it
    // would leave 997 old bytes behind.
    WriteFile(file, std::string(1000, 'o'));
    auto doc = ModifiedDoc(u"new");
    ASSERT_EQ(test::SaveToFile(*doc, file, 6), srOk);
    EXPECT_EQ(test::ReadAll(file), "new"); // nothing of the longer old file is left
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string> { "doc.txt" });
    EXPECT_EQ(doc->Modified, 0);
    EXPECT_FALSE(doc->Flag(TModeFlag::NoFileYet));
    EXPECT_EQ(doc->FileName, file);
    EXPECT_EQ(doc->FormatCode, 6);
    EXPECT_TRUE(messages.shown.empty());
}

// Saving makes the state just written the unmodified one: undoing from it modifies the document again
// (the loaded state is not the saved one any more), and redoing back to it does not.
TEST_F(DocSave, TheSavedStateIsTheUnmodifiedOneOfTheHistory)
{
    // A copy of its own: the file is saved over.
    const fs::path file = dir / "accent.rtf";
    fs::copy_file(test::CorpusDir() / "pandoc/rtf/accent.rtf", file);
    // copy_file takes over the permissions of its source, and a read-only corpus file would
    // otherwise give a copy that cannot be saved over.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    auto doc = test::LoadForLayout(file);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Modified, 0);
    SetCaret(*doc, 0, 0, mcDropSelection, 0);
    TMemory typed;
    // The length is in bytes: six UTF-16 units of two bytes each make 12.
    typed.Append(u"Typed ", 12);
    ExecuteCommand<dcTypeText>(*doc, { .Text = &typed });
    ASSERT_EQ(doc->Modified, 1);
    ASSERT_EQ(test::SaveToFile(*doc, file, 0), srOk);
    EXPECT_EQ(doc->Modified, 0);
    EXPECT_FALSE(doc->NeedsSaving()) << "Save is offered only for a modified document";
    Undo(*doc);
    EXPECT_EQ(doc->Modified, 1) << "the loaded state differs from the file now";
    EXPECT_TRUE(doc->NeedsSaving());
    Redo(*doc);
    EXPECT_EQ(doc->Modified, 0) << "back at the saved state";
}

TEST_F(DocSave, CopiesAndMemoryOutputLeaveTheDocumentAlone)
{
    auto doc = ModifiedDoc(u"text");
    doc->FileName = temp.Path() / "own.rtf";
    const fs::path copy = temp.Path() / "copy.txt";
    // With sfCopy the file is written, but the name, format and modified mark checked at the end
    // keep their values.
    ASSERT_EQ(test::SaveToFile(*doc, copy, 6, 0, sfCopy), srOk);
    EXPECT_EQ(test::ReadAll(copy), "text");

    TMemory out;
    // Bytes already in the output must survive: the save appends after "xy", giving "xytext" and a
    // line end.
    out.Append("xy", 2);
    TDocSavingOptions options;
    options.Destination = 1;
    options.Format = 6;
    options.Range = MainTextRange(*doc);
    options.Output = &out;
    ASSERT_EQ(SaveDocument(*doc, options), srOk);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.Data()), out.Size()), "xytext\r\n");

    EXPECT_EQ(doc->Modified, 1);
    EXPECT_EQ(doc->FileName, temp.Path() / "own.rtf");
    EXPECT_EQ(doc->FormatCode, 0);
}

TEST_F(DocSave, FormatsWithoutAWriterFailWithoutTouchingTheFile)
{
    const fs::path file = dir / "doc.doc";
    WriteFile(file, "old");
    auto doc = ModifiedDoc(u"x");
    // The password-protected format needs the document's password, which this document lacks.
    EXPECT_EQ(test::SaveToFile(*doc, file, 4), srFailed);
    // The read-only formats are written as RTF when asked for directly.
    for (int32_t format : { 3, 5 })
        EXPECT_EQ(test::SaveToMemory(*doc, format).rfind("{\\rtf1\\ansi\\uc0", 0), 0u) << format;
    EXPECT_EQ(test::ReadAll(file), "old");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string> { "doc.doc" });
    EXPECT_EQ(doc->Modified, 1);
}

// Stops the save as soon as it asks.
class TStoppingProgress final : public IProgress {
public:
    void Begin(std::string_view, int64_t) override { }
    void Step(int64_t) override { ++steps; }
    void End() override { }
    // Counts steps, not questions: false after the first Step and true from the second on. The
    // save must then stop without another Step, which is why the test expects exactly 2.
    bool Cancelled() const override { return steps >= 2; }
    int steps = 0;
};

TEST_F(DocSave, CancelledSaveLeavesTheOldFileIntact)
{
    const fs::path file = dir / "doc.rtf";
    WriteFile(file, "old");
    auto doc = test::EmptyDoc();
    TDocBuilder build(*doc);
    for (const char16_t* text : { u"one", u"two", u"three" })
        build.Par(text);
    doc->SetModified(true);
    TStoppingProgress progress;
    int result = 0;
    {
        // The override lives only in this block, so the usual progress service is back before the
        // checks run.
        test::TServiceOverride<IProgress> shown(&TEngineServices::Progress, progress);
        result = test::SaveToFile(*doc, file, 0);
    }
    EXPECT_EQ(result, srFailed);
    EXPECT_EQ(progress.steps, 2);
    EXPECT_EQ(test::ReadAll(file), "old");
    EXPECT_EQ(FolderEntries(dir), std::vector<std::string> { "doc.rtf" });
    EXPECT_EQ(doc->Modified, 1);
}

// A small file system of its own (a tmpfs mount), so that the disk can really fill up or be made
// read-only; root only.
class TSmallFileSystem {
public:
    TSmallFileSystem(const fs::path& folder, const char* size)
        : folder_(folder)
    {
        fs::create_directories(folder_);
        // Mounting needs privileges, so a refusal is only recorded here and the tests ask
        // Mounted() before relying on the small disk.
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, size) == 0;
    }
    ~TSmallFileSystem()
    {
        // MNT_DETACH takes the mount out of the tree even if something on it is still in use, so
        // the temp folder is not left with a mount inside.
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    bool MakeReadOnly()
    {
        // A remount changes only the flags and ignores source and type, hence the null pointers.
        // Files written before it stay readable.
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    fs::path folder_;
    bool mounted_ = false;
};

TEST_F(DocSave, FullDiskLeavesTheOldFileIntactAndTheDocumentModified)
{
    const fs::path folder = temp.Path() / "small";
    TSmallFileSystem small(folder, "size=64k");
    if (!small.Mounted())
        GTEST_SKIP() << "mounting a 64 KB tmpfs is not permitted here (needs root)";
    const fs::path file = folder / "doc.rtf";
    const std::string old = "{\\rtf1 old content}";
    WriteFile(file, old);

    // 300000 letters need at least 300000 bytes in RTF, far beyond the 65536 bytes of the disk.
    auto doc = ModifiedDoc(std::u16string(300000, u'w'));
    // Retry once (the disk is still full), then cancel.
    messages.script = { { mrRetry, false }, { mrCancel, false } };
    EXPECT_EQ(test::SaveToFile(*doc, file, 0), srFailed);
    // One box per failed attempt: the first is answered with Retry, the second with Cancel, which
    // ends the save.
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const TMessageBoxRequest& shown : messages.shown) {
        EXPECT_EQ(shown.text,
            "Error writing file \"" + file.string() + "\".\r\rThere is not enough free space on the disk.");
        EXPECT_EQ(shown.buttons, mbCancelRetry);
    }
    EXPECT_EQ(test::ReadAll(file), old);
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string> { "doc.rtf" });
    EXPECT_EQ(doc->Modified, 1);
    EXPECT_TRUE(doc->Flag(TModeFlag::NoFileYet));

    // A save that fits goes through on the same small disk.
    auto small_doc = ModifiedDoc(u"fits");
    // Four bytes fit only if the failed attempts above gave back the space they had filled.
    EXPECT_EQ(test::SaveToFile(*small_doc, file, 6), srOk);
    EXPECT_EQ(test::ReadAll(file), "fits");
}

TEST_F(DocSave, ReadOnlyFolderLeavesTheOldFileIntact)
{
    const fs::path folder = temp.Path() / "ro";
    const fs::path file = folder / "doc.txt";
    TSmallFileSystem small(folder, "size=64k");
    // Two ways lead to a read-only folder: remounting the small disk, or removing the write right
    // from a plain folder. The second is tried only for ordinary users, since root is not held
    // back by permission bits.
    bool readOnly = false;
    if (small.Mounted()) {
        WriteFile(file, "old");
        readOnly = small.MakeReadOnly();
    } else if (::geteuid() != 0) {
        fs::create_directories(folder);
        WriteFile(file, "old");
        // Read and execute rights still allow listing the folder and reading the old file, but not
        // creating a file in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        readOnly = true;
    }
    if (!readOnly)
        GTEST_SKIP() << "cannot make a read-only folder here";

    auto doc = ModifiedDoc(u"new");
    messages.defaultAnswer = { mrCancel, false };
    EXPECT_EQ(test::SaveToFile(*doc, file, 6), srCannotCreate);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The reason follows the file's name: a disk mounted read-only, or a folder without write rights.
    EXPECT_EQ(messages.shown[0].text,
        "Cannot create file \"" + file.string() + "\".\r\r"
            + (small.Mounted() ? "The disk is read-only."
                               : "Velmoria is not allowed to write to this folder or file."));
    EXPECT_EQ(test::ReadAll(file), "old");
    EXPECT_EQ(doc->Modified, 1);
    EXPECT_NE(doc->FileName, file);
    // Without the write right back, the file inside could not be deleted when the temp folder is
    // cleaned up.
    if (!small.Mounted())
        fs::permissions(folder, fs::perms::owner_all);
}

} // namespace
} // namespace vel
