#include "support/EngineFixture.h"

#include "TestPaths.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace vel::test {

TMessageBoxAnswer TFakeMessageBox::Present(const TMessageBoxRequest& request)
{
    shown.push_back(request);
    if (script.empty())
        return defaultAnswer;
    TMessageBoxAnswer answer = script.front();
    script.pop_front();
    return answer;
}

TTempDir::TTempDir()
{
    path_ = std::filesystem::temp_directory_path() / ("veltest-" + RandomName(12));
    std::filesystem::create_directories(path_);
}

TTempDir::~TTempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void EngineTest::SetUp()
{
    SetPrivateTempFolderForTesting(temp.Path() / "private");
    MessageBoxes().SetPresenter(&messages);
    MessageBoxes().ForgetAllAnswers();
    EngineSetUp();
}

void EngineTest::TearDown()
{
    EngineTearDown();
    MessageBoxes().SetPresenter(nullptr);
    SetPrivateTempFolderForTesting({});
}

std::filesystem::path SharedDir()
{
    return VEL_SHARED_DIR;
}

std::filesystem::path CorpusDir()
{
    // Each test program reads a copy of the corpus of its own, made on first use (about 30 MB). The
    // load method locks the file a writable document keeps open, as the program must, so two test
    // programs opening the same corpus file at once (ctest -j, run as root where the shared files are
    // writable) found it in use; LibreOffice leaves lock files beside what it opens, too.
    static const TTempDir mirror;
    static const std::filesystem::path root = [] {
        const std::filesystem::path copy = mirror.Path() / "corpus";
        namespace fs = std::filesystem;
        // Folder by folder, so the copy's folders are ours (the corpus's are read-only): the copy can be
        // removed and LibreOffice can leave its lock files in it. The files keep their rights.
        const fs::path source = SharedDir() / "corpus";
        fs::create_directories(copy);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
            const fs::path target = copy / entry.path().lexically_relative(source);
            if (entry.is_directory())
                fs::create_directories(target);
            else
                fs::copy_file(entry.path(), target);
        }
        return copy;
    }();
    return root;
}

} // namespace vel::test
