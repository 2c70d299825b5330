/*
 * Runs a batch conversion from command-line arguments. The arguments, the format, the folders and
 * the list of files are checked in turn before the conversion starts, and a refusal prints its
 * reason. Progress and failures go to standard error, which leaves standard output to the final
 * count.
 */
#include "BatchCommand.h"
#include "StdinPasswords.h"

#include "document/interfaces/UiPresenters.h"
#include "formats/export/batch/BatchConvert.h"
#include "platform/TextConv.h"

#include <cstdio>
#include <cstring>

namespace vel {

// main() passes the arguments after the command's name, so argv[0] is SRC and not the program.
int RunBatchCommand(int argc, char** argv)
{
    // argv: SRC DEST FORMAT [--subfolders]
    if (argc < 3) {
        std::fprintf(stderr, "usage: doctool batch SRC DEST FORMAT [--subfolders]\n");
        return 2;
    }
    bool subfolders = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--subfolders") == 0) {
            subfolders = true;
        } else {
            std::fprintf(stderr, "doctool batch: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const TBatchTarget* format = FindBatchTarget(argv[2]);
    if (!format) {
        std::fprintf(stderr, "doctool batch: the format must be RTF, DOC, DOCX, COD, TXT, EPUB or PDF\n");
        return 2;
    }
    TBatchRequest request;
    request.Source = argv[0];
    request.Target = argv[1];
    request.Format = format;
    if (const auto refusal = CheckBatchFolders(request.Source, request.Target)) {
        std::fprintf(stderr, "doctool batch: %s\n", refusal->c_str());
        return 2;
    }
    const std::vector<std::string> types(kBatchSourceTypes.begin(), kBatchSourceTypes.end());
    request.Files = CollectBatchFiles(request.Source, types, subfolders);
    if (request.Files.empty()) {
        std::fprintf(stderr,
            "doctool batch: The specified source folder doesn't contain document files of the "
            "requested type.\n");
        return 2;
    }
    // filename() returns a temporary path that lives until the fprintf call has ended, so its
    // c_str() can be passed straight on.
    request.Progress = [](int number, int count, const std::filesystem::path& file) {
        std::fprintf(
            stderr, "Converting document %d of %d (%s) ...\n", number, count, file.filename().c_str());
    };
    TStdinPasswords passwords;
    UiPresenters().Passwords = &passwords;
    const TBatchResult result = RunBatchConversion(request);
    // The presenter is a local object reached through a shared pointer, so the pointer is cleared
    // here, ahead of the returns below.
    UiPresenters().Passwords = nullptr;
    // A stopped run returns before the count and the failure report are printed.
    if (result.Stopped) {
        std::fprintf(stderr, "doctool batch: stopped: no password was given\n");
        return 2;
    }
    std::printf("%d of %zu documents converted\n", result.Converted, request.Files.size());
    const std::string report = BatchFailureReport(result);
    if (!report.empty())
        std::fprintf(stderr, "%s\n", report.c_str());
    return result.Failures.empty() ? 0 : 1;
}

} // namespace vel
