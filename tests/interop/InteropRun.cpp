#include "interop/InteropRun.h"

#include "ConvertCommand.h"
#include "formats/import/ImportTestSupport.h"
#include "interop/InteropFloors.h"
#include "interop/LibreOffice.h"
#include "interop/TextAgreement.h"
#include "platform/Files.h"
#include "support/CorpusCopy.h"
#include "support/EngineFixture.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace vel::test {

namespace fs = std::filesystem;

namespace {

// Corpus paths become flat file names that cannot collide: "pandoc/rtf/unicode.rtf" and
// "libreoffice/rtf/unicode.rtf" both exist.
std::string FlatName(const std::string& prefix, const std::string& corpusName)
{
    std::string flat = prefix + "-" + corpusName;
    for (char& c : flat) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '-';
    }
    return flat;
}

std::string CorpusName(const fs::path& file)
{
    return fs::relative(file, CorpusDir()).generic_string();
}

// Our reading of a corpus file, through the same load method as everything else.
void ReadOurs(TInteropFile& file)
{
    auto loaded = LoadFile(PrivateCopy(file.source));
    file.loaded = loaded.ok;
    if (file.loaded)
        file.ourLines = OurLines(*loaded.doc);
}

// Everything the checks write lives in one private folder that goes when the program ends.
const TTempDir& RunFolder()
{
    static TTempDir folder;
    static const bool made = [] {
        std::error_code ec;
        fs::permissions(folder.Path(), fs::perms::owner_all, fs::perm_options::replace, ec);
        return true;
    }();
    (void)made;
    return folder;
}

// LibreOffice's web pages of the corpus RTF files, compared with LibreOffice's text of the same
// documents: the saved text export for its own RTF saves, the reading check's text for pandoc's.
void AddWebPages(TInteropRun& run, const TTempDir& folder)
{
    const fs::path in = folder / "web-in";
    const fs::path out = folder / "web-out";
    std::error_code ec;
    fs::create_directories(in, ec);
    std::vector<fs::path> batch;
    auto add = [&](const fs::path& source, const fs::path& text) {
        TInteropFile file;
        file.name = CorpusName(source);
        file.source = source;
        const std::string flat = FlatName("web", file.name);
        fs::copy_file(source, in / (flat + ".rtf"), fs::copy_options::overwrite_existing, ec);
        batch.push_back(in / (flat + ".rtf"));
        file.libreOfficeHtml = out / (flat + ".html");
        file.libreOfficeText = text;
        run.webPages.push_back(std::move(file));
    };
    for (const fs::path& rtf : CorpusFolder("libreoffice/rtf", ".rtf"))
        add(rtf, CorpusDir() / "libreoffice" / "txt" / fs::path(rtf.filename()).replace_extension(".txt"));
    for (const TInteropFile& read : run.reading)
        add(read.source, read.libreOfficeText);
    const TConversion conversion = ConvertWithLibreOffice(batch, "html", out, folder / "profile");
    run.webPageError = conversion.error;
    run.webPageSeconds = conversion.seconds;
    if (!conversion.error.empty())
        run.log += conversion.log;
    for (TInteropFile& file : run.webPages)
        file.libreOfficeRead = fs::exists(file.libreOfficeHtml) && fs::exists(file.libreOfficeText);
}

// Pandoc's ODT files, read by us and by LibreOffice in a run of their own.
void AddOdt(TInteropRun& run, const TTempDir& folder)
{
    const fs::path in = folder / "odt-in";
    const fs::path out = folder / "odt-out";
    std::error_code ec;
    fs::create_directories(in, ec);
    std::vector<fs::path> batch;
    for (const fs::path& source : CorpusFolder("pandoc/odt", ".odt")) {
        TInteropFile file;
        file.name = CorpusName(source);
        file.source = source;
        ReadOurs(file);
        const std::string flat = FlatName("odt", file.name);
        fs::copy_file(source, in / (flat + ".odt"), fs::copy_options::overwrite_existing, ec);
        batch.push_back(in / (flat + ".odt"));
        file.libreOfficeText = out / (flat + ".txt");
        run.odt.push_back(std::move(file));
    }
    const TConversion conversion
        = ConvertWithLibreOffice(batch, "txt:Text (encoded):UTF8", out, folder / "odt-profile");
    run.odtError = conversion.error;
    if (!conversion.error.empty())
        run.log += conversion.log;
    for (TInteropFile& file : run.odt)
        file.libreOfficeRead = fs::exists(file.libreOfficeText);
}

TInteropRun BuildRun(IMessageBoxPresenter* presenter)
{
    const TTempDir& folder = RunFolder();
    std::error_code ec;
    const fs::path in = folder / "in";
    const fs::path out = folder / "out";
    fs::create_directories(in);
    fs::create_directories(out);

    TInteropRun run;
    std::vector<fs::path> batch;

    // Reading: pandoc's RTF files as they are (copied, since LibreOffice writes lock files beside
    // what it opens).
    for (const fs::path& source : CorpusFolder("pandoc/rtf", ".rtf")) {
        TInteropFile file;
        file.name = CorpusName(source);
        file.source = source;
        ReadOurs(file);
        const std::string flat = FlatName("read", file.name);
        fs::copy_file(source, in / (flat + ".rtf"), fs::copy_options::overwrite_existing, ec);
        batch.push_back(in / (flat + ".rtf"));
        file.libreOfficeText = out / (flat + ".txt");
        run.reading.push_back(std::move(file));
    }

    // Reading DOCX: every Word package of the corpus (documents, templates and macro-enabled
    // documents alike), broken ones included: ours must load them or refuse them with a message.
    for (const std::string folderName : { "pandoc/docx", "poi" }) {
        for (const fs::path& source : CorpusFolder(folderName, { ".docx", ".docm", ".dotx" })) {
            TInteropFile file;
            file.name = CorpusName(source);
            file.source = source;
            ReadOurs(file);
            const std::string flat = FlatName("docx", file.name);
            const fs::path copy = in / (flat + source.extension().string());
            fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
            batch.push_back(copy);
            file.libreOfficeText = out / (flat + ".txt");
            run.docx.push_back(std::move(file));
        }
    }

    // Writing RTF: every corpus RTF file and LibreOffice's text exports, saved as RTF by doctool's
    // convert command (the same code path as `doctool convert IN OUT.rtf`).
    std::vector<fs::path> sources = CorpusFolder("pandoc/rtf", ".rtf");
    for (const auto& [folderName, extension] :
        { std::pair { "libreoffice/rtf", ".rtf" }, std::pair { "libreoffice/txt", ".txt" } }) {
        const auto more = CorpusFolder(folderName, extension);
        sources.insert(sources.end(), more.begin(), more.end());
    }
    auto write = [&](const fs::path& source, const std::string& prefix, const std::string& extension) {
        TInteropFile file;
        file.name = CorpusName(source);
        file.source = source;
        ReadOurs(file);
        const std::string flat = FlatName(prefix, file.name);
        file.written = in / (flat + extension);
        file.saved = RunConvertCommand(PrivateCopy(source).c_str(), file.written.c_str()) == 0
            && fs::exists(file.written);
        MessageBoxes().SetPresenter(presenter);
        if (file.saved)
            batch.push_back(file.written);
        file.libreOfficeText = out / (flat + ".txt");
        return file;
    };
    for (const fs::path& source : sources)
        run.writing.push_back(write(source, "write", ".rtf"));

    // Writing DOCX: every corpus RTF file and every Word package our reader opens, saved by the
    // same convert command (`doctool convert IN OUT.docx`).
    for (const std::string folderName : { "pandoc/rtf", "libreoffice/rtf" }) {
        for (const fs::path& source : CorpusFolder(folderName, ".rtf"))
            run.docxWriting.push_back(write(source, "docxout", ".docx"));
    }
    for (const TInteropFile& read : run.docx) {
        if (read.loaded)
            run.docxWriting.push_back(write(read.source, "docxout", ".docx"));
    }

    const TConversion conversion
        = ConvertWithLibreOffice(batch, "txt:Text (encoded):UTF8", out, folder / "profile");
    run.error = conversion.error;
    run.log = conversion.log;
    run.seconds = conversion.seconds;
    for (auto* files : { &run.reading, &run.docx, &run.writing, &run.docxWriting }) {
        for (TInteropFile& file : *files)
            file.libreOfficeRead = fs::exists(file.libreOfficeText);
    }
    // The web-page and ODT batches run whatever became of the shared one: a check fails only for
    // the batch it reads.
    AddWebPages(run, folder);
    AddOdt(run, folder);
    return run;
}

TDocWritingRun BuildDocWritingRun(IMessageBoxPresenter* presenter)
{
    const TTempDir& folder = RunFolder();
    const fs::path in = folder / "docw-in";
    const fs::path out = folder / "docw-out";
    std::error_code ec;
    fs::create_directories(in, ec);
    fs::create_directories(out, ec);
    TDocWritingRun run;
    std::vector<fs::path> batch;
    std::vector<fs::path> sources;
    // One call per folder, so that each extension list lives through the call that reads it.
    const auto add
        = [&sources](const std::string& folderName, std::initializer_list<std::string> extensions) {
              const auto more = CorpusFolder(folderName, extensions);
              sources.insert(sources.end(), more.begin(), more.end());
          };
    add("pandoc/rtf", { ".rtf" });
    add("libreoffice/rtf", { ".rtf" });
    add("pandoc/docx", { ".docx" });
    add("poi", { ".docx", ".docm", ".dotx", ".doc" });
    add("libreoffice/doc", { ".doc" });
    for (const fs::path& source : sources) {
        TInteropFile file;
        file.name = CorpusName(source);
        file.source = source;
        ReadOurs(file);
        if (!file.loaded)
            continue; // a file we cannot read has nothing to write
        const std::string flat = FlatName("docout", file.name);
        file.written = in / (flat + ".doc");
        file.saved = RunConvertCommand(PrivateCopy(source).c_str(), file.written.c_str()) == 0
            && fs::exists(file.written);
        MessageBoxes().SetPresenter(presenter);
        if (file.saved)
            batch.push_back(file.written);
        file.libreOfficeText = out / (flat + ".txt");
        run.files.push_back(std::move(file));
    }
    const TConversion conversion
        = ConvertWithLibreOffice(batch, "txt:Text (encoded):UTF8", out, folder / "docw-profile");
    run.error = conversion.error;
    run.log = conversion.log;
    run.seconds = conversion.seconds;
    for (TInteropFile& file : run.files)
        file.libreOfficeRead = fs::exists(file.libreOfficeText);
    return run;
}

} // namespace

const TDocWritingRun& SharedDocWritingRun(IMessageBoxPresenter* presenter)
{
    static std::unique_ptr<TDocWritingRun> run;
    if (!run)
        run = std::make_unique<TDocWritingRun>(BuildDocWritingRun(presenter));
    return *run;
}

const TInteropRun& SharedInteropRun(IMessageBoxPresenter* presenter)
{
    static std::unique_ptr<TInteropRun> run;
    if (!run)
        run = std::make_unique<TInteropRun>(BuildRun(presenter));
    return *run;
}

std::vector<fs::path> CorpusFolder(const std::string& folder, const std::string& extension)
{
    return CorpusFolder(folder, { extension });
}

std::vector<fs::path> CorpusFolder(const std::string& folder, std::initializer_list<std::string> extensions)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(CorpusDir() / folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file()
            && std::find(extensions.begin(), extensions.end(), it->path().extension().string())
                != extensions.end())
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string FileText(const fs::path& file)
{
    std::string bytes;
    std::error_code ec;
    ReadFileBytes(file, bytes, ec);
    return bytes;
}

} // namespace vel::test
