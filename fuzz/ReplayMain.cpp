// Runs a fuzz target over files and folders given on the command line, the way libFuzzer replays a
// corpus, so the targets can run as ordinary tests with any compiler.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Targets with one-time set-up define it; libFuzzer calls it before the first input, and so does
// the replay.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

int RunFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    // Whatever the targets leave in the temp folder (the engine's run folder, the files they read
    // inputs from) goes into one folder of the replay's own, removed when the replay ends.
    std::string temp = (fs::temp_directory_path() / "velmoria-replay-XXXXXX").string();
    const bool ownTemp = ::mkdtemp(temp.data()) != nullptr;
    if (ownTemp)
        ::setenv("TMPDIR", temp.c_str(), 1);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int runs = 0, failures = 0;
    for (int i = 1; i < argc; ++i) {
        fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec)) {
            for (const auto& entry : fs::recursive_directory_iterator(arg, ec)) {
                if (entry.is_regular_file()) {
                    failures += RunFile(entry.path());
                    ++runs;
                }
            }
        } else if (fs::is_regular_file(arg, ec)) {
            failures += RunFile(arg);
            ++runs;
        } else if (arg.filename().string().rfind('.', 0) != 0) {
            std::fprintf(stderr, "missing seed path %s\n", arg.c_str());
            ++failures;
        }
    }
    std::printf("replayed %d inputs, %d unreadable\n", runs, failures);
    if (ownTemp) {
        std::error_code ec;
        fs::remove_all(temp, ec);
    }
    return failures == 0 ? 0 : 1;
}
