/*
 * Unpacks an EPUB book and follows its own references: the container file names the package
 * document, whose manifest lists the files and whose spine orders the chapters. Links and the NCX
 * table of contents are then resolved against what was found. Findings gather as text in the
 * result, and the check ends early just where the next step would have nothing to read.
 * Well-formedness is left to xmllint, either during the check or later for many books at once, in
 * which case the same results are passed on to be completed.
 */
#include "interop/EpubStructure.h"

#include "containers/xml/Xml.h"
#include "interop/InteropRun.h"
#include "interop/LibreOffice.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <map>
#include <set>

namespace vel::test {

namespace fs = std::filesystem;

namespace {

// Callers test the tree before using it. The nodes they take from it are plain pointers into it,
// so the tree must stay in scope as long as they are used.
TXmlTree ParseFile(const fs::path& file)
{
    const std::string text = FileText(file);
    return TXmlTree(ParseXML({ reinterpret_cast<const uint8_t*>(text.data()), text.size() }));
}

// Callers read an empty result as an absent attribute.
std::string Attr(const TXML* node, std::string_view name)
{
    std::u16string value;
    node->GetAttrW(name, value);
    return Utf16ToUtf8(value);
}

// The local name of an element ("opf:item" and "item" are both "item").
std::string_view LocalName(const TXML* node)
{
    std::string_view name = node->name;
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Looks at direct children only and returns the first match. The node must not be null, so callers
// chain the lookups behind null tests.
const TXML* Child(const TXML* node, std::string_view local)
{
    for (const TXML* child : node->Children())
        if (LocalName(child) == local)
            return child;
    return nullptr;
}

// Recurses into every child because navPoints nest: a section's content element lies inside its
// chapter's navPoint. Targets come out in document order.
void CollectNavTargets(const TXML* node, std::vector<std::string>& targets)
{
    for (const TXML* child : node->Children()) {
        if (LocalName(child) == "content")
            targets.push_back(Attr(child, "src"));
        CollectNavTargets(child, targets);
    }
}

// Turns "a%20b.html" into "a b.html", so that an href can be compared with names on disk. A "%"
// with fewer than two characters after it is copied as it stands.
std::string UrlDecoded(const std::string& href)
{
    std::string out;
    for (size_t i = 0; i < href.size(); ++i) {
        if (href[i] == '%' && i + 2 < href.size()) {
            out += char(std::stoi(href.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += href[i];
        }
    }
    return out;
}

// Links are kept as written, still percent-encoded; the caller splits off the fragment before
// decoding, so an encoded "#" in a file name is not taken for the separator.
void CollectIdsAndLinks(const TXML* node, std::set<std::string>& ids, std::vector<std::string>& links)
{
    for (const TXML* child : node->Children()) {
        if (const std::string id = Attr(child, "id"); !id.empty())
            ids.insert(id);
        if (LocalName(child) == "a")
            if (const std::string href = Attr(child, "href"); !href.empty())
                links.push_back(href);
        CollectIdsAndLinks(child, ids, links);
    }
}

// A link to another place of the book ("#a4", "002.html#a4"); addresses with a scheme leave the book.
bool InBookLink(const std::string& href)
{
    // A colon marks a scheme only if no "/", "#" or "?" comes before it. "mailto:x" leaves the
    // book, while in "002.html#a:4" the "#" at 8 precedes the colon at 10, so it stays.
    const size_t colon = href.find(':');
    return colon == std::string::npos || href.find_first_of("/#?") < colon;
}

} // namespace

// Returns one text per file, in the order of the files, empty for a file that passed. A group is
// run together first, and only a group with a complaint is run again file by file to tell whose it
// is.
std::vector<std::string> XmllintComplaints(const fs::path& xmllint, const std::vector<std::string>& options,
    const std::vector<fs::path>& files, const fs::path& log)
{
    // Reads the log the run has just written, so it must be called before the next run uses the
    // same log. Any output counts as a complaint, even with exit status 0.
    auto complaints = [&](const TProcessResult& run) -> std::string {
        const std::string text = FileText(log);
        if (!run.started)
            return "xmllint did not start";
        if (run.stalled)
            return "xmllint did not finish\n" + text;
        if (run.exitStatus != 0 && text.empty())
            return "xmllint exit " + std::to_string(run.exitStatus);
        return text;
    };
    constexpr size_t kFilesPerRun = 100;
    std::vector<std::string> result(files.size());
    // With 250 files the groups are 0 to 99, 100 to 199 and 200 to 249.
    for (size_t first = 0; first < files.size(); first += kFilesPerRun) {
        const size_t end = std::min(files.size(), first + kFilesPerRun);
        std::vector<std::string> argv { xmllint.string() };
        argv.insert(argv.end(), options.begin(), options.end());
        for (size_t i = first; i < end; ++i)
            argv.push_back(files[i].string());
        if (complaints(RunProcess(argv, kOutsideProgramStallLimit, log)).empty())
            continue;
        for (size_t i = first; i < end; ++i) {
            // Cuts the arguments back to the program and its options, dropping the group's files
            // or the previous single file.
            argv.resize(options.size() + 1);
            argv.push_back(files[i].string());
            result[i] = complaints(RunProcess(argv, kOutsideProgramStallLimit, log));
        }
    }
    return result;
}

void LintEpubXhtml(const std::vector<TEpubStructure*>& books, const fs::path& xmllint, const fs::path& log)
{
    std::vector<fs::path> files;
    for (const TEpubStructure* book : books)
        for (const auto& item : book->xhtml)
            files.push_back(item.second);
    const std::vector<std::string> complaints
        = XmllintComplaints(xmllint, { "--noout", "--nonet" }, files, log);
    // Complaints are matched to pages by position alone, so this loop must visit books and pages
    // in the same order as the one that filled the list.
    size_t next = 0;
    for (TEpubStructure* book : books)
        for (const auto& [href, file] : book->xhtml)
            if (const std::string& text = complaints[next++]; !text.empty())
                book->problems.push_back("not well-formed XHTML: " + href + "\n" + text);
}

TEpubStructure CheckEpubStructure(
    const fs::path& book, const fs::path& folder, const fs::path& xmllint, bool lintXhtml)
{
    TEpubStructure result;
    result.folder = folder;
    auto problem = [&](const std::string& text) { result.problems.push_back(text); };
    // The container's first entry: "mimetype", stored, exactly the media type.
    const std::string bytes = FileText(book);
    // A zip local header has 30 fixed bytes, with the compression method at 8 and 9, where 0 means
    // stored. The 8-byte name follows at 30 and the 20-byte content at 38, hence at least 58
    // bytes. An extra field would shift the content and is reported too.
    if (bytes.size() < 58 || bytes.compare(0, 4, "PK\3\4") != 0 || bytes[8] != 0 || bytes[9] != 0
        || bytes.compare(30, 8, "mimetype") != 0 || bytes.compare(38, 20, "application/epub+zip") != 0)
        problem("the first entry is not a stored \"mimetype\" holding application/epub+zip");
    std::error_code ec;
    // Whatever the folder held is deleted, so files of an earlier book cannot satisfy this check.
    // The caller must pass a folder used for nothing else.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const TProcessResult unzip
        = RunProcess({ FindOnPath("unzip").string(), "-q", "-o", book.string(), "-d", folder.string() },
            kOutsideProgramStallLimit, folder.parent_path() / (folder.filename().string() + "-unzip.log"));
    if (unzip.exitStatus != 0) {
        problem("unzip could not unpack the book");
        return result;
    }
    TXmlTree container = ParseFile(folder / "META-INF" / "container.xml");
    const TXML* rootfiles = container ? Child(container.get(), "rootfiles") : nullptr;
    const TXML* rootfile = rootfiles ? Child(rootfiles, "rootfile") : nullptr;
    if (!rootfile) {
        problem("META-INF/container.xml names no package document");
        return result;
    }
    // This path counts from the container's root, whereas manifest hrefs count from the package
    // document's folder. With "OEBPS/content.opf", the href "a.xhtml" means "OEBPS/a.xhtml".
    const fs::path opfPath = folder / Attr(rootfile, "full-path");
    TXmlTree opf = ParseFile(opfPath);
    const TXML* manifest = opf ? Child(opf.get(), "manifest") : nullptr;
    const TXML* spine = opf ? Child(opf.get(), "spine") : nullptr;
    if (!manifest || !spine || !Child(opf.get(), "metadata")) {
        problem("the package document lacks metadata, manifest or spine");
        return result;
    }
    const fs::path base = opfPath.parent_path();
    std::map<std::string, std::pair<fs::path, std::string>> items; // id -> file, media type
    for (const TXML* item : manifest->Children()) {
        if (LocalName(item) != "item")
            continue;
        // Normalized because paths serve as keys below: "text/../a.xhtml" and "a.xhtml" must
        // compare equal.
        const fs::path file = (base / UrlDecoded(Attr(item, "href"))).lexically_normal();
        const std::string type = Attr(item, "media-type");
        // Entered even if the file turns out to be absent, so a spine item naming it is not
        // reported a second time as unknown to the manifest.
        items[Attr(item, "id")] = { file, type };
        if (!fs::is_regular_file(file, ec))
            problem("manifest item missing from the container: " + Attr(item, "href"));
        else if (type == "application/xhtml+xml")
            result.xhtml.emplace_back(Attr(item, "href"), file);
    }
    // Needs the complete page list from the loop above. A caller passing false runs LintEpubXhtml
    // itself over all its books, which takes far fewer xmllint runs.
    if (lintXhtml) {
        TEpubStructure* self = &result;
        LintEpubXhtml(
            { self }, xmllint, folder.parent_path() / (folder.filename().string() + "-xmllint.log"));
    }
    for (const TXML* itemref : spine->Children()) {
        if (LocalName(itemref) != "itemref")
            continue;
        const auto it = items.find(Attr(itemref, "idref"));
        if (it == items.end())
            problem("spine item not in the manifest: " + Attr(itemref, "idref"));
        else
            result.spine.push_back(it->second.first);
    }
    if (result.spine.empty())
        problem("the spine is empty");
    // Every link within the book reaches a file of the book and an element with its fragment's id.
    std::map<fs::path, std::set<std::string>> idsOf;
    std::map<fs::path, std::vector<std::string>> linksOf;
    for (const fs::path& chapter : result.spine) {
        TXmlTree page = ParseFile(chapter);
        // Indexing creates an entry even for a page without ids, so a link to a fragment of such a
        // page is still reported.
        if (page)
            CollectIdsAndLinks(page.get(), idsOf[chapter], linksOf[chapter]);
    }
    for (const auto& [chapter, links] : linksOf) {
        for (const std::string& href : links) {
            if (!InBookLink(href))
                continue;
            // "002.html#a4" splits at 8 into "002.html" and "a4". For "#a4" the file part is empty
            // and the chapter itself is the target.
            const size_t hash = href.find('#');
            const std::string file = UrlDecoded(href.substr(0, hash));
            const fs::path target
                = file.empty() ? chapter : (chapter.parent_path() / file).lexically_normal();
            const auto ids = idsOf.find(target);
            // Ids are known only for spine pages that parsed. For other targets, such as a
            // picture, it is enough that the file exists.
            if (ids == idsOf.end()) {
                if (!fs::is_regular_file(target, ec))
                    problem(
                        "a link in " + chapter.filename().string() + " names no file of the book: " + href);
                continue;
            }
            if (hash != std::string::npos && !ids->second.count(UrlDecoded(href.substr(hash + 1))))
                problem("a link in " + chapter.filename().string() + " goes to no element: " + href);
        }
    }
    const std::string toc = Attr(spine, "toc");
    if (!toc.empty()) {
        const auto it = items.find(toc);
        // An unknown id gives an empty tree and thus no navMap, so the iterator is dereferenced
        // below only when it points to an item.
        TXmlTree ncx = it == items.end() ? TXmlTree() : ParseFile(it->second.first);
        const TXML* navMap = ncx ? Child(ncx.get(), "navMap") : nullptr;
        if (!navMap) {
            problem("the spine's NCX is missing or has no navMap");
        } else {
            std::set<fs::path> files;
            for (const auto& [id, item] : items)
                files.insert(item.first);
            std::vector<std::string> targets;
            CollectNavTargets(navMap, targets);
            if (targets.empty())
                problem("the NCX has no navPoint");
            for (const std::string& target : targets) {
                // NCX targets count from the NCX file's own folder. The fragment is cut off, so
                // only the file is checked here.
                const fs::path file
                    = (it->second.first.parent_path() / UrlDecoded(target.substr(0, target.find('#'))))
                          .lexically_normal();
                if (!files.count(file))
                    problem("NCX target not in the manifest: " + target);
            }
        }
    }
    return result;
}

} // namespace vel::test
