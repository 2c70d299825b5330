#include "formats/export/html/SaveAsWebPage.h"

#include "document/doc/Doc.h"
#include "document/interfaces/ImportServices.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/pages/Section.h"
#include "formats/export/html/HtmlWriteState.h"
#include "formats/export/html/HtmlWriter.h"
#include "formats/export/save/DocSave.h"
#include "platform/TextConv.h"
#include "services/MessageBox.h"
#include "services/files/FileRoutines.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace vel {

namespace {

constexpr int kPicturesFolderText = 1831; // "%s_files\"
constexpr std::string_view kClipboardFolderName = "~VelClipHtml";
constexpr std::string_view kClipboardFileName = "clip.htm";
constexpr const char* kWriteErrorText = "Error writing file \"%s\".";

// What the page needs changed in the document for the time of the save: notes numbered straight
// through, collapsed headings open. Everything comes back when the scope ends.
class TWebPagePreparation {
public:
    explicit TWebPagePreparation(TDoc& doc)
        : doc_(doc)
    {
        if (doc.StoryCounts[stFootnotes] > 0 || doc.StoryCounts[stEndnotes] > 0) {
            for (const auto& section : doc.Sections) {
                restarts_.emplace_back(section->FootnoteOptions.Restart, section->EndnoteOptions.Restart);
                section->FootnoteOptions.Restart &= ~0xFF;
                section->EndnoteOptions.Restart &= ~0xFF;
            }
            changed_ = true;
        }
        for (int32_t i = 0; i < doc.ParCount(); ++i) {
            TPar& par = *doc.Pars[size_t(i)];
            if (par.Format.Get(ppCollapsed) == 1) {
                collapsed_.push_back(i);
                par.Format.Set(ppCollapsed, 0);
            }
        }
        changed_ = changed_ || !collapsed_.empty();
        // The writer lays out what it measures itself; a window's layout is made again afterwards.
        if (changed_)
            FreeLayout(doc_);
    }
    ~TWebPagePreparation()
    {
        if (!changed_)
            return;
        for (size_t i = 0; i < restarts_.size() && i < doc_.Sections.size(); ++i) {
            doc_.Sections[i]->FootnoteOptions.Restart = restarts_[i].first;
            doc_.Sections[i]->EndnoteOptions.Restart = restarts_[i].second;
        }
        for (int32_t index : collapsed_)
            if (TPar* par = doc_.ParAt(index))
                par->Format.Set(ppCollapsed, 1);
        FreeLayout(doc_);
    }
    TWebPagePreparation(const TWebPagePreparation&) = delete;
    TWebPagePreparation& operator=(const TWebPagePreparation&) = delete;

private:
    TDoc& doc_;
    bool changed_ = false;
    std::vector<std::pair<int32_t, int32_t>> restarts_;
    std::vector<int32_t> collapsed_;
};

// The first line of the text that holds anything but blanks, without a closing "!", "." or "?".
std::u16string NameFromText(const TDoc& doc)
{
    const int32_t last = doc.LastParOfStory(stMain);
    for (int32_t i = doc.FirstParOfStory(stMain); i >= 0 && i <= last; ++i) {
        const TPar& par = *doc.Pars[size_t(i)];
        TParText chars(par);
        std::u16string line;
        for (int32_t k = 0; k < par.CharCount; ++k) {
            const char16_t c = chars[size_t(k)];
            if (c == scLineBreak || c == scParEnd || c == scCellEnd || c == scPageBreak
                || c == scColumnBreak) {
                if (line.find_first_not_of(u' ') != std::u16string::npos)
                    break;
                line.clear();
                continue;
            }
            if (c >= 0x20)
                line += c;
        }
        const size_t first = line.find_first_not_of(u' ');
        if (first == std::u16string::npos)
            continue;
        line = line.substr(first, line.find_last_not_of(u' ') - first + 1);
        while (!line.empty() && (line.back() == u'!' || line.back() == u'.' || line.back() == u'?'))
            line.pop_back();
        if (!line.empty())
            return line;
    }
    return {};
}

// A name beside `path` that nothing uses yet: ".NAME<what>-N", hidden from file lists.
std::filesystem::path SiblingName(const std::filesystem::path& path, std::string_view what)
{
    std::error_code ec;
    const std::string base = "." + path.filename().string() + std::string(what) + "-";
    for (uint32_t n = 1;; ++n) {
        std::filesystem::path candidate = path.parent_path() / (base + std::to_string(n));
        if (std::filesystem::symlink_status(candidate, ec).type() == std::filesystem::file_type::not_found)
            return candidate;
    }
}

// Puts the pictures written for the new page in place of the old pictures' folder, once the page
// itself is written. A link of the folder's name is removed, never followed. The old folder is moved
// aside first and comes back when the new one cannot take its place; false then.
bool SwapInPictures(
    const std::filesystem::path& folder, const std::filesystem::path& staging, std::error_code& ec)
{
    namespace fs = std::filesystem;
    fs::path aside;
    const fs::file_type old = fs::symlink_status(folder, ec).type();
    if (old == fs::file_type::symlink) {
        fs::remove(folder, ec);
    } else if (old == fs::file_type::directory) {
        aside = SiblingName(folder, ".old");
        fs::rename(folder, aside, ec);
        if (ec)
            return false;
    }
    if (fs::symlink_status(staging, ec).type() == fs::file_type::directory) {
        fs::rename(staging, folder, ec);
        if (ec) {
            if (!aside.empty())
                fs::rename(aside, folder, ec);
            return false;
        }
    }
    if (!aside.empty())
        fs::remove_all(aside, ec);
    return true;
}

// The page state of one save, cleared again however the save ends.
class TWebPageScope {
public:
    TWebPageScope() { ResetHtmlWebPage(); }
    ~TWebPageScope() { ResetHtmlWebPage(); }
    TWebPageScope(const TWebPageScope&) = delete;
    TWebPageScope& operator=(const TWebPageScope&) = delete;
};

} // namespace

void ProposeWebPageInfo(TDoc& doc)
{
    TSaveAsWebInfo& info = doc.WebPageInfo;
    if (info.TitleSet())
        return;
    info.Title = doc.Properties.Title;
    info.Keywords = doc.Properties.Keywords;
    info.Author = doc.Properties.Author;
    if (info.Title.empty())
        info.Title = NameFromText(doc);
}

std::string PicturesFolderName(const std::filesystem::path& page)
{
    std::string folder = UiText(kPicturesFolderText);
    const size_t at = folder.find("%s");
    if (at != std::string::npos)
        folder.replace(at, 2, page.stem().string());
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

int SaveAsWebPage(
    TDoc& doc, const std::filesystem::path& file, bool clipboardMode, std::filesystem::path* written)
{
    return SaveAsWebPage(doc, file, clipboardMode, GetConfigMan().saveAsWeb, written);
}

int SaveAsWebPage(TDoc& doc, const std::filesystem::path& file, bool clipboardMode,
    const TSaveAsWebOptions& options, std::filesystem::path* written)
{
    std::error_code ec;
    std::filesystem::path page = file.empty() ? file : std::filesystem::absolute(file, ec);
    if (clipboardMode) {
        const std::filesystem::path folder = GetTempFolder() / kClipboardFolderName;
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder, ec);
        std::filesystem::permissions(
            folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
        page = folder / kClipboardFileName;
    }
    if (page.empty())
        return srFailed;
    if (written)
        *written = page;

    TWebPagePreparation preparation(doc);
    ProposeWebPageInfo(doc);
    TWebPageScope scope;
    THtmlWebPage& state = HtmlWebPage();
    state.ClipboardMode = clipboardMode;
    state.Prepared = true;
    if (!clipboardMode) {
        state.Background = options.bkClr;
        state.BackgroundPicture = options.bkImg;
    }
    std::filesystem::path folder, staging;
    if (options.sepFldr) {
        state.PicturesFolder = PicturesFolderName(page);
        folder = (page.parent_path() / state.PicturesFolder).parent_path();
        if (!clipboardMode) {
            // The pictures of an earlier save of the page stay until the new page is written.
            staging = SiblingName(folder, ".saving");
            state.PicturesStaging = staging;
        }
    }
    AssignHtmlPictureNames(doc, page.parent_path());

    TDocSavingOptions saving;
    saving.Destination = 0;
    saving.Flags = sfWebPage | sfCopy;
    saving.Format = dfClipboardHtml;
    saving.Range = MainTextRange(doc);
    saving.FileName = page;
    int result = SaveDocument(doc, saving);
    if (!staging.empty()) {
        std::error_code swapError;
        if (result == srOk && !SwapInPictures(folder, staging, swapError)) {
            // The page is written but its pictures are the old ones: the user must hear of it.
            std::string text = FormatText(kWriteErrorText, folder.string());
            if (swapError)
                text += "\r\r" + FileErrorReason(swapError);
            ShowMessageBox(text, TMessageKind::Error, mbOK);
            result = srFailed;
        }
        std::filesystem::remove_all(staging, ec);
    }
    return result;
}

} // namespace vel
