#include "formats/export/html/SaveAsWebPage.h"

#include "document/doc/Doc.h"
#include "document/layout/pages/Paginate.h"
#include "document/model/ParContent.h"
#include "document/sections/Section.h"
#include "document/services/ImportServices.h"
#include "formats/export/html/HtmlWriteState.h"
#include "formats/export/html/HtmlWriter.h"
#include "formats/export/save/DocSave.h"
#include "platform/TextConv.h"
#include "services/files/TempFiles.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"

#include <algorithm>
#include <utility>

namespace vel {

namespace {

constexpr int kPicturesFolderText = 1831; // "%s_files\"
constexpr std::string_view kClipboardFolderName = "~VelClipHtml";
constexpr std::string_view kClipboardFileName = "clip.htm";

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
        if (changed_)
            FreeLayout(doc_);
        PaginateToEnd(doc_);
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
    if (options.sepFldr) {
        state.PicturesFolder = PicturesFolderName(page);
        const std::filesystem::path folder = page.parent_path() / state.PicturesFolder;
        // Pictures of an earlier save of the page go; a link of that name is removed, never followed.
        if (std::filesystem::is_symlink(folder, ec) || std::filesystem::is_directory(folder, ec))
            std::filesystem::remove_all(folder, ec);
    }
    AssignHtmlPictureNames(doc, page.parent_path());

    TDocSavingOptions saving;
    saving.Destination = 0;
    saving.Flags = sfWebPage | sfCopy;
    saving.Format = dfClipboardHtml;
    saving.Range = MainTextRange(doc);
    saving.FileName = page;
    return SaveDocument(doc, saving);
}

} // namespace vel
