/*
 * Implements the fake's longer answers; the one-line ones stand in the class. Construction copies
 * the installed service table, points ten members at this object and installs the result through
 * scope_. After that, calls from document code land here, where most are recorded first and then
 * answered from fields the test may change at any time. Optional callbacks let a test fill a
 * loaded document or carry out a proofing check.
 */
#include "support/FakeDocServices.h"

#include "document/doc/Doc.h"
#include "document/pages/ColumnGeometry.h"
#include "platform/TextConv.h"

#include <algorithm>

namespace vel {

TFakeDocServices::TFakeDocServices()
    : scope_(WithThisObject())
{
}

TFakeDocServices::~TFakeDocServices() = default;

TEngineServices TFakeDocServices::WithThisObject()
{
    // Starting from the installed table keeps the services this object does not implement, such as
    // layout and painting, as they were.
    TEngineServices s = InstalledEngineServices();
    s.Loader = this;
    s.Saver = this;
    s.Shell = this;
    s.Settings = this;
    s.Windows = this;
    s.Commands = this;
    s.Proofing = this;
    s.Find = this;
    s.Dialogs = this;
    s.DateFormats = this;
    return s;
}

bool TFakeDocServices::Load(TDoc& doc, TDocOpeningOptions& options)
{
    loads.push_back(&doc);
    // loadContent runs only while loadSucceeds is true, and its own false also fails the load. The
    // call is already in `loads` either way.
    if (!loadSucceeds || (loadContent && !loadContent(doc, options))) {
        options.Format = -1;
        return false;
    }
    // Read after loadContent, so the count includes the paragraphs it added.
    options.ParCount = doc.StoryCounts[0];
    return true;
}

int TFakeDocServices::Save(TDoc& doc, TDocSavingOptions&)
{
    saves.push_back(&doc);
    return saveResult;
}

void TFakeDocServices::CloseFileHandle(TDoc& doc)
{
    closedFileHandles.push_back(&doc);
}

void TFakeDocServices::ActivateWindow(TDoc& doc)
{
    activatedWindows.push_back(&doc);
}

void TFakeDocServices::CheckDocument(TDoc& doc, int mode, const TTextRange& range)
{
    spellChecks.emplace_back(mode, range);
    if (checkDocument)
        checkDocument(doc, mode, range);
}

void TFakeDocServices::ForgetActiveDoc(const TDoc& doc)
{
    forgottenActiveDocs.push_back(&doc);
    // Only the document being forgotten is cleared; another active document stays active.
    if (activeDoc == &doc)
        activeDoc = nullptr;
}

// Compares the paths as they are stored, without resolving them. The set is ordered by address, so
// if two open documents share a name, which one is found is not fixed.
TDoc* TFakeDocServices::FindOpenDoc(const std::filesystem::path& fileName) const
{
    for (const TDoc* doc : openDocs) {
        if (doc->FileName == fileName)
            return const_cast<TDoc*>(doc);
    }
    return nullptr;
}

TDoc* TFakeDocServices::FindDocBySerial(int32_t serial) const
{
    for (const TDoc* doc : openDocs) {
        if (doc->SerialNumber() == serial)
            return const_cast<TDoc*>(doc);
    }
    return nullptr;
}

bool TFakeDocServices::IsInTemplatesFolder(const std::filesystem::path& path) const
{
    // Without this check an empty folder would be a prefix of every path, and all of them would
    // count as templates.
    if (templatesFolder.empty())
        return false;
    const std::string folder = templatesFolder.string();
    const std::string name = path.string();
    return name.size() >= folder.size() && name.compare(0, folder.size(), folder) == 0;
}

std::unique_ptr<IDocWindow> TFakeDocServices::CreateDocWindow(TDoc&)
{
    auto window = std::make_unique<THeadlessDocWindow>();
    // The raw pointer is taken before ownership passes to the caller, so an entry may be used only
    // while that window lives.
    windows.push_back(window.get());
    return window;
}

int TFakeDocServices::GetCommandState(int commandId)
{
    // The first entry for an id wins; a second one appended later has no effect. Commands without
    // an entry have state 0.
    for (const auto& [id, state] : commandStates) {
        if (id == commandId)
            return state;
    }
    return 0;
}

// Replaces spaces only and answers whether it changed anything: "a b c" becomes "a_b_c" with true,
// "abc" stays with false.
bool TFakeDocServices::MakeValidBookmarkName(std::u16string& text)
{
    bool changed = false;
    for (char16_t& c : text) {
        if (c == u' ') {
            c = u'_';
            changed = true;
        }
    }
    return changed;
}

// The list and level passed by reference keep their values even when the answer is true.
bool TFakeDocServices::ShowListForm(TAutoList*&, int32_t&, TDoc&, const std::string&, int32_t)
{
    ++listFormsShown;
    return listFormAnswer;
}

void TFakeDocServices::FillColumnWidths(TSectionFormat& format, const TPageParams& page)
{
    ++columnFills;
    const int32_t count = UsableColumnCount(format);
    if (count < 2)
        return;
    // The widths are computed from a copy switched to even spacing, so writing into format.Columns
    // during the loop cannot affect later columns, and the caller's EvenlySpaced flag is
    // unchanged.
    TSectionFormat even = format;
    even.EvenlySpaced = 1;
    for (int32_t i = 0; i < count; ++i) {
        TColumnGeometry geometry;
        GetColumnGeometry(even, page, i, geometry);
        format.Columns[i].Width = geometry.Width;
        // The last column has no gap after it: of three columns, 0 and 1 get the gap and 2 gets 0.
        format.Columns[i].SpaceAfter = i < count - 1 ? geometry.Gap : 0;
    }
}

std::u16string TFakeDocServices::FormatDate(const std::u16string& pattern, int32_t, double date)
{
    // The cast drops the fraction, so 45000.75 with "HH:mm" gives "HH:mm|45000".
    return pattern + u"|" + Utf8ToUtf16(std::to_string(int64_t(date)));
}

} // namespace vel
