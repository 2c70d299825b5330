// Every picture inside the real documents of the shared corpus decodes (or is refused cleanly):
// the images of .docx, .odt and .epub packages and the picture blips of .rtf files.
#include "containers/pictures/GifImage.h"
#include "containers/pictures/JpegImage.h"
#include "containers/pictures/PictureFormat.h"
#include "containers/pictures/PngImage.h"
#include "containers/pictures/SvgImage.h"
#include "platform/graphics/CairoCanvas.h"
#include "platform/graphics/metafile/Metafile.h"
#include "support/EngineFixture.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs a program with an argument list (never a shell) and answers what it wrote to stdout.
bool RunCapture(const std::vector<std::string>& args, Bytes& out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    out.clear();
    uint8_t buffer[65536];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// What happened to one picture: decoded, or refused with the reason.
struct TOutcome {
    bool decoded = false;
    std::string reason;
};

TOutcome DecodeMetafile(const Bytes& bytes)
{
    TMetafileInfo info;
    if (!ReadMetafileInfo(bytes, info))
        return { false, "not a metafile" };
    TBitmap bitmap(info.widthPixels, info.heightPixels);
    TCairoCanvas canvas(bitmap);
    TMetafilePlayStats stats;
    if (!PlayMetafile(canvas, bytes, { 0, 0, info.widthPixels, info.heightPixels }, &stats))
        return { false, "playback refused" };
    return { true, {} };
}

// Decodes by content: documents label pictures wrongly often enough (JPEG data in a PNG blip) that
// the name is only a hint. Bytes of no known format must be refused cleanly.
TOutcome Decode(const std::string& label, const Bytes& bytes)
{
    std::string kind;
    switch (DetectPictureFormat(bytes)) {
    case TPictureFormat::Png:
        kind = "png";
        break;
    case TPictureFormat::Jpeg:
        kind = "jpeg";
        break;
    case TPictureFormat::Gif:
        kind = "gif";
        break;
    case TPictureFormat::Svg:
        kind = "svg";
        break;
    case TPictureFormat::Emf:
    case TPictureFormat::Wmf:
        kind = "emf";
        break;
    default:
        kind = label;
        break;
    }
    try {
        if (kind == "png") {
            TPNGImage png;
            png.LoadFromBytes(bytes);
            return { !png.Empty(), "empty" };
        }
        if (kind == "jpg" || kind == "jpeg") {
            TJPEGImage jpeg;
            jpeg.LoadFromBytes(bytes);
            return { !jpeg.Bitmap().Empty(), "empty" };
        }
        if (kind == "gif") {
            TGIFImage gif;
            gif.LoadFromBytes(bytes);
            return { gif.Width() > 0, "no frame" };
        }
        if (kind == "svg") {
            TSVGImage svg;
            svg.LoadFromBytes(bytes);
            svg.PNGFallback();
            return { svg.IsValid(), "does not parse" };
        }
        if (kind == "emf" || kind == "wmf")
            return DecodeMetafile(bytes);
    } catch (const EPictureError& e) {
        return { false, e.what() };
    }
    return { false, "unknown kind" };
}

// A picture passes when it decodes, or when its bytes are of no picture format at all and the decoder
// for its label refuses them cleanly (reaching here without a crash is then the point).
bool Passes(const std::string& label, const Bytes& bytes, const TOutcome& outcome)
{
    if (outcome.decoded)
        return true;
    (void)label;
    return DetectPictureFormat(bytes) == TPictureFormat::Unknown;
}

std::vector<std::filesystem::path> CorpusFiles(std::initializer_list<const char*> extensions)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorpusDir())) {
        const std::string ext = Lower(entry.path().extension().string());
        for (const char* e : extensions)
            if (entry.is_regular_file() && ext == e)
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CorpusPictures, EveryImageInsideDocumentPackagesDecodes)
{
    Bytes version;
    ASSERT_TRUE(RunCapture({ "unzip", "-v" }, version)) << "this test needs unzip";
    int pictures = 0;
    std::vector<std::string> failures;
    for (const auto& file : CorpusFiles({ ".docx", ".docm", ".dotx", ".odt", ".epub" })) {
        Bytes listing;
        if (!RunCapture({ "unzip", "-Z1", file.string() }, listing))
            continue; // damaged packages belong to the package reader's tests
        std::string names(listing.begin(), listing.end());
        size_t start = 0;
        for (size_t end; (end = names.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string name = names.substr(start, end - start);
            const size_t dot = name.rfind('.');
            if (dot == std::string::npos)
                continue;
            const std::string kind = Lower(name.substr(dot + 1));
            if (kind != "png" && kind != "jpg" && kind != "jpeg" && kind != "gif" && kind != "svg"
                && kind != "emf" && kind != "wmf")
                continue;
            Bytes bytes;
            if (!RunCapture({ "unzip", "-p", file.string(), name }, bytes))
                continue; // a name unzip reads as a pattern; the reader of the package covers those
            ++pictures;
            const TOutcome outcome = Decode(kind, bytes);
            if (!Passes(kind, bytes, outcome))
                failures.push_back(file.filename().string() + ":" + name + ": " + outcome.reason);
        }
    }
    EXPECT_GT(pictures, 100);
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// The pictures of an RTF file: the hex data of each {\pict ...} group and the kind its control words give.
std::vector<std::pair<std::string, Bytes>> RtfPictures(const std::string& rtf)
{
    std::vector<std::pair<std::string, Bytes>> out;
    for (size_t at = rtf.find("{\\pict"); at != std::string::npos; at = rtf.find("{\\pict", at + 1)) {
        std::string kind;
        Bytes data;
        int depth = 0;
        int nibble = -1;
        for (size_t i = at; i < rtf.size(); ++i) {
            const char c = rtf[i];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth == 0)
                    break;
            } else if (c == '\\') {
                size_t j = i + 1;
                while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
                    ++j;
                const std::string word = rtf.substr(i + 1, j - i - 1);
                while (j < rtf.size() && (std::isdigit(static_cast<unsigned char>(rtf[j])) || rtf[j] == '-'))
                    ++j;
                if (depth == 1) {
                    if (word == "pngblip")
                        kind = "png";
                    else if (word == "jpegblip")
                        kind = "jpeg";
                    else if (word == "emfblip")
                        kind = "emf";
                    else if (word == "wmetafile")
                        kind = "wmf";
                    else if (word == "bin")
                        kind.clear(); // binary data is not read by this scan
                }
                i = j - 1;
            } else if (depth == 1 && std::isxdigit(static_cast<unsigned char>(c))) {
                const int v
                    = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
                if (nibble < 0) {
                    nibble = v;
                } else {
                    data.push_back(uint8_t(nibble * 16 + v));
                    nibble = -1;
                }
            }
        }
        if (!kind.empty())
            out.emplace_back(kind, std::move(data));
    }
    return out;
}

TEST(CorpusPictures, EveryPictureInRtfFilesDecodes)
{
    int pictures = 0, decoded = 0;
    std::vector<std::string> failures;
    for (const auto& file : CorpusFiles({ ".rtf" })) {
        std::ifstream in(file, std::ios::binary);
        const std::string rtf((std::istreambuf_iterator<char>(in)), {});
        for (const auto& [kind, bytes] : RtfPictures(rtf)) {
            ++pictures;
            const TOutcome outcome = Decode(kind, bytes);
            if (!Passes(kind, bytes, outcome))
                failures.push_back(file.filename().string() + " (" + kind + "): " + outcome.reason);
            decoded += outcome.decoded;
        }
    }
    EXPECT_GT(pictures, 10);
    EXPECT_GE(decoded, pictures - 3) << "only the blips that hold no picture data may stay undecoded";
    EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

} // namespace
} // namespace vel
