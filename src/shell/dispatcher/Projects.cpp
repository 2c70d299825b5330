// Document projects as the dispatcher opens, saves and closes them (the file format is
// DocProject.cpp's).
#include "document/doc/ModeFlags.h"
#include "shell/dispatcher/DocDispatcher.h"

#include "services/MessageBox.h"
#include "services/startup/ProcessEnvironment.h"
#include "services/startup/ProgramTrace.h"

namespace vel {

namespace {

// The two placeholders are filled from left to right by MainCaption, the program title first, so
// their order here matters.
constexpr const char* kProjectCaption = "%s - [Project \"%s\"]";

// The error_code overload turns a missing or unreachable path into false instead of an exception,
// so one bad member can't break off a save or an open.
bool ProjectsFileExists(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

std::string TDocDispatcher::MainCaption() const
{
    if (!project_)
        return std::string(kProgramTitle);
    std::string caption = kProjectCaption;
    // Each replace consumes the first placeholder left, so the second find meets the one meant for
    // the project. A project named Letters ends up as [Project "Letters"] after the title.
    caption.replace(caption.find("%s"), 2, kProgramTitle);
    caption.replace(caption.find("%s"), 2, project_->Name());
    return caption;
}

void TDocDispatcher::SetProjectPath(const fs::path& path)
{
    // The normalised form is what OpenProject compares with when it tests whether a project is
    // already open.
    project_ = std::make_unique<TDocProject>(NormalisedPath(path));
    host_.SetMainCaption(MainCaption());
    host_.RequestUpdateBars();
}

// Lets go of the project without writing its member list; a caller that wants the list kept calls
// SaveProject first, while the documents are still open.
void TDocDispatcher::DropProject(bool closeDocs)
{
    project_.reset();
    if (closeDocs) {
        // While this bit is set OpenProject refuses to start, so closing the documents can't lead
        // into another project.
        DispatcherState() |= dsOpeningProject;
        // The loop ends when docs_ is empty and so relies on CloseDoc taking the last document out
        // each time.
        while (!docs_.empty())
            CloseDoc(docs_.back().get(), true);
        DispatcherState() &= uint16_t(~dsOpeningProject);
    }
    host_.SetMainCaption(MainCaption());
    host_.RequestUpdateBars();
}

bool TDocDispatcher::SaveProject(const fs::path& path)
{
    // Without a project and without a path there is nothing to write, which counts as success so
    // that callers carry on.
    if (!project_ && path.empty())
        return true;
    std::vector<std::string> lines;
    for (size_t i = 0; i < docs_.size(); ++i) {
        const TDoc& doc = *docs_[i];
        // info_ runs parallel to docs_: the same index must mean the same document in both.
        const TOpenDocInfo& info = info_[i];
        if (doc.Flag(TModeFlag::NoFileYet) || doc.FileName.empty() || doc.Flag(TModeFlag::ClipBankDocument)
            || (info.restored && !ProjectsFileExists(doc.FileName)))
            continue;
        // The read-only mark needs both the request and the present state, so a document made
        // writable since then is stored as an ordinary member.
        lines.push_back(
            ProjectLine(doc.FileName, &doc == active_, info.readOnlyRequested && doc.IsReadOnly()));
    }
    // An explicit path receives the list but doesn't become the current project; SetProjectPath
    // does that.
    return TDocProject::WriteMembers(path.empty() ? project_->Path() : path, lines);
}

bool TDocDispatcher::OpenProject(const fs::path& given)
{
    const fs::path path = NormalisedPath(given);
    // A project is refused while another is being opened, when it is the current one, and during
    // startup once a project or a document is there.
    const uint16_t state = DispatcherState();
    // Paths are told apart case-sensitively here: "A.vdpr" and "a.vdpr" are two files.
    if ((state & dsOpeningProject) || ((state & dsOpeningStartupDocs) && (project_ || !docs_.empty()))
        || (project_ && project_->Path() == path))
        return false;
    // The new project stays in a local until its file has been read and checked, so a failure up
    // to here leaves the current project and documents as they were.
    auto project = std::make_unique<TDocProject>(path);
    std::string bytes;
    if (!project->ReadFile(bytes))
        return false;
    if (HasProjectControlBytes(bytes)) {
        Trace("not a document project: " + path.string());
        return false;
    }
    // The pointers are copied because closing changes docs_; IndexOf then tells whether a document
    // is still open before it is used.
    std::vector<TDoc*> open;
    for (const auto& doc : docs_)
        if (!doc->Flag(TModeFlag::ClipBankDocument))
            open.push_back(doc.get());
    // All questions come before the first close, so a refusal at the last document still leaves
    // the earlier ones open.
    for (TDoc* doc : open)
        if (IndexOf(*doc) >= 0 && !QueryCloseDoc(*doc))
            return false;
    if (project_) {
        // The old project is saved before its documents close, because SaveProject builds the list
        // from docs_; afterwards the list would be empty.
        if (!SaveProject())
            return false;
        project_.reset();
        host_.SetMainCaption(MainCaption());
        host_.RequestUpdateBars();
    }
    for (TDoc* doc : open)
        if (IndexOf(*doc) >= 0)
            CloseDoc(doc, true);

    project_ = std::move(project);
    DispatcherState() |= dsOpeningProject;
    std::vector<TProjectMember> members;
    for (const std::u16string& line : DecodeProjectLines(bytes))
        if (TProjectMember member = ParseProjectLine(line, path.parent_path()); !member.path.empty())
            members.push_back(std::move(member));
    // A project carried to another medium with its documents finds them there: when some members
    // are missing and every one of them exists below the project's own mount point, all are opened
    // from there.
    int missing = 0, relocatable = 0;
    for (const TProjectMember& member : members) {
        if (ProjectsFileExists(member.path))
            continue;
        ++missing;
        if (ProjectsFileExists(RelocateToProjectMount(member.path, path)))
            ++relocatable;
    }
    // With five members of which two are missing, both must exist at the relocated place; if one
    // does not, the counts are 2 and 1 and no path is changed.
    const bool relocate = missing > 0 && relocatable == missing;
    fs::path activePath;
    for (const TProjectMember& member : members) {
        fs::path file = member.path;
        // Members that exist at their stored path keep it even when the others are relocated.
        if (relocate && !ProjectsFileExists(file))
            file = RelocateToProjectMount(file, path);
        if (member.readOnly)
            DispatcherState() |= dsOpenReadOnly;
        const bool opened = OpenFile(file);
        // The bit is cleared after each member, or the next one would be opened read-only too.
        DispatcherState() &= uint16_t(~dsOpenReadOnly);
        if (opened && member.active)
            activePath = NormalisedPath(file);
    }
    DispatcherState() &= uint16_t(~dsOpeningProject);
    // During startup the activation is left to docToActivate_, and a project of which no document
    // could be opened is dropped again.
    if (DispatcherState() & dsOpeningStartupDocs) {
        if (docs_.empty())
            project_.reset();
        else if (!activePath.empty())
            docToActivate_ = activePath;
    } else if (TDoc* doc = activePath.empty() ? nullptr : FindOpenDoc(activePath, false)) {
        ActivateDoc(*doc);
    }
    host_.SetMainCaption(MainCaption());
    host_.RequestUpdateBars();
    Trace("document project opened: " + path.string() + ", " + std::to_string(docs_.size()) + " documents");
    return true;
}

} // namespace vel
