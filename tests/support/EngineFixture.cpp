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
    return SharedDir() / "corpus";
}

} // namespace vel::test
