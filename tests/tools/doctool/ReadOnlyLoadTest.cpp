// doctool's commands that only read a document (dump, stats, render, find, spell, convert's input)
// open it read-only: a file another reader holds is read as it stands, a file the program holds for
// editing is read from a copy without a question, and once read the file is not held, so the program
// can open it for editing while the tool works on its copy in memory.
#include "ReadOnlyLoad.h"

#include "document/doc/Doc.h"
#include "formats/import/load/DocLoadInfo.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

namespace vel {
namespace {

class ReadOnlyLoad : public test::EngineTest {
protected:
    std::filesystem::path Document()
    {
        const auto file = temp.Path() / "letter.rtf";
        std::ofstream(file, std::ios::binary) << "{\\rtf1 Dear reader,\\par}";
        return file;
    }
    // A second open file description holding a lock of the kind, as another process would.
    static int Hold(const std::filesystem::path& file, int lock)
    {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, lock | LOCK_NB), 0);
        return fd;
    }
    static std::unique_ptr<TDoc> Read(const std::filesystem::path& file, bool& ok)
    {
        auto doc = NewDocWithoutForm();
        TDocOpeningOptions options;
        options.Format = 7;
        options.FileName = file;
        ok = LoadForReading(*doc, options);
        return doc;
    }
};

TEST_F(ReadOnlyLoad, AFileAnotherReaderHoldsIsReadAsItStands)
{
    const auto file = Document();
    const int reader = Hold(file, LOCK_SH);
    bool ok = false;
    const auto doc = Read(file, ok);
    ::close(reader);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(doc->Flag(TModeFlag::OpenedFromCopy));
    EXPECT_TRUE(doc->Flag(TModeFlag::ReadOnly));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ReadOnlyLoad, AFileTheProgramEditsIsReadFromACopyWithoutAQuestion)
{
    const auto file = Document();
    const int program = Hold(file, LOCK_EX);
    bool ok = false;
    const auto doc = Read(file, ok);
    ::close(program);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(doc->Flag(TModeFlag::OpenedFromCopy));
    EXPECT_EQ(doc->ParCount(), 1);
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;
}

TEST_F(ReadOnlyLoad, TheFileIsNotHeldOnceRead)
{
    const auto file = Document();
    bool ok = false;
    const auto doc = Read(file, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(DocLoadInfo(*doc).FileHandle, -1);
    const int program = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(program, 0);
    EXPECT_EQ(::flock(program, LOCK_EX | LOCK_NB), 0);
    ::close(program);
}

} // namespace
} // namespace vel
