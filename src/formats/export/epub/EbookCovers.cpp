/*
 * Lists the pictures that could be a book's cover, records the chosen one in the document as an
 * edit, and runs the export around that choice. FindCoverCandidates builds a list whose entry 0
 * stands for no cover, and ApplyCoverChoice takes an index into that list. The entries hold
 * paragraph numbers and offsets, so the document must not be edited between the two calls. The
 * cover bookmark is the state both share: one reads it to mark the current entry, the other
 * replaces or removes it. The preview and the final export both apply the choice before they write
 * the book, but only the preview takes it back.
 */
#include "formats/export/epub/EbookCovers.h"

#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/content/TextPrimitives.h"
#include "editing/executor/CommandTable.h"
#include "editing/executor/DocCommands.h"
#include "editing/executor/PostEditUpdate.h"
#include "editing/formatting/FormatCommands.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/insert/PictureLoader.h"
#include "editing/marks/Bookmarks.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/paste/PasteCore.h"
#include "editing/selection/Selection.h"
#include "editing/tables/TableEditing.h"
#include "editing/undo/UndoStack.h"
#include "services/files/TempFiles.h"
#include "services/formatrecords/ContentCodes.h"

namespace vel {

namespace {

// Counts pictures only: the list already holds the "(None)" entry, so the scan stops at 17
// entries. A bookmarked picture the scan did not list can still be added after that.
constexpr size_t kMostCovers = 16;
// Size and percentage are multiplied rather than divided, so nothing is lost to rounding. A side
// of 4320 twips at 100 % gives 432000 and passes; 8640 at 50 % passes as well, while 4319 at 100 %
// gives 431900 and does not.
constexpr int64_t kCoverSide = 431999; // twips x percent

bool IsCoverCandidate(const TShape& shape)
{
    if (shape.Props.FitToPage)
        return true;
    int32_t scaleX = 100, scaleY = 100;
    shape.GetScale(scaleX, scaleY);
    return int64_t(shape.Props.NaturalWidth) * scaleX > kCoverSide
        && int64_t(shape.Props.NaturalHeight) * scaleY > kCoverSide;
}

const std::u16string kCoverBookmark = u"_ebook_cover";
constexpr uint8_t kFormatPictureKind = 35; // the "format picture" operation

} // namespace

std::vector<TAvailableCover> FindCoverCandidates(TDoc& doc)
{
    std::vector<TAvailableCover> covers(1);
    const int32_t first = doc.FirstParOfStory(stMain), last = doc.LastParOfStory(stMain);
    for (int32_t index = std::max(first, 0); index <= last && covers.size() <= kMostCovers; ++index) {
        const TPar& par = *doc.Pars[size_t(index)];
        if (par.Format.Get(ppInTable) == 1)
            continue;
        int32_t offset = 0;
        TContentReader reader(par.Content);
        TContentItem item;
        while (reader.Next(item) && covers.size() <= kMostCovers) {
            // The offset counts characters: a text unit or a character code is one, while
            // formatting codes add nothing. A picture after "ab" and a formatting change is thus
            // at offset 2, the position ApplyCoverChoice later selects.
            if (!item.IsCode) {
                ++offset;
                continue;
            }
            if (item.Entry.Code == pcShape) {
                TShape* shape = ShapeOfHandle(item.Entry.Value);
                if (shape && shape->Graphic && !shape->IsHorizontalRule() && IsCoverCandidate(*shape))
                    covers.push_back({ shape, index, offset, false, {} });
            }
            if (IsCharacterCode(item.Entry.Code))
                ++offset;
        }
    }
    TField* bookmark = FindBookmark(doc, kCoverBookmark);
    if (!bookmark) {
        covers[covers.size() > 1 ? 1 : 0].Current = true;
        return covers;
    }
    // The picture at the bookmark's start, when it covers one.
    for (int32_t index = 0; index < doc.ParCount(); ++index) {
        const TPar& par = *doc.Pars[size_t(index)];
        TContentReader reader(par.Content);
        TContentItem item;
        bool inside = false;
        int32_t offset = 0;
        while (reader.Next(item)) {
            if (item.IsCode && item.Entry.Code == pcMarkStart && MarkOfHandle(item.Entry.Value) == bookmark) {
                inside = true;
                continue;
            }
            if (!inside) {
                if (!item.IsCode || IsCharacterCode(item.Entry.Code))
                    ++offset;
                continue;
            }
            // Only the item right after the bookmark's start decides. If it is no picture the
            // search ends and "(None)" becomes current, which is how an empty bookmark is read.
            if (item.IsCode && item.Entry.Code == pcShape) {
                TShape* shape = ShapeOfHandle(item.Entry.Value);
                for (TAvailableCover& cover : covers)
                    if (cover.Shape == shape) {
                        cover.Current = true;
                        return covers;
                    }
                // The bookmarked picture is not in the list, for instance because it is small, in
                // a table or beyond the limit. It is added as current so that the choice already
                // made can still be shown.
                if (shape && shape->Graphic && !shape->IsHorizontalRule()) {
                    covers.push_back({ shape, index, offset, true, {} });
                    return covers;
                }
            }
            break;
        }
        if (inside)
            break;
    }
    covers[0].Current = true;
    return covers;
}

bool ApplyCoverChoice(TDoc& doc, const std::vector<TAvailableCover>& covers, size_t chosen)
{
    if (chosen >= covers.size())
        return false;
    const TAvailableCover& cover = covers[chosen];
    // Without the cover bookmark the picture shown as current is only proposed: the book takes it once
    // it is recorded. "(None)" proposed for a document without pictures needs nothing.
    if (cover.Current && (FindBookmark(doc, kCoverBookmark) || (!cover.Shape && cover.File.empty())))
        return false;
    int32_t width = 0, height = 0;
    GetAvailableSize(doc, width, height);
    // A file is read before anything changes: a picture that cannot be read changes nothing.
    TShape* loaded = nullptr;
    if (!cover.File.empty()) {
        loaded = LoadPictureShape(doc, cover.File, ptDetect, plTakeFileOver);
        if (!loaded)
            return false;
        loaded->Props.FitToPage = 1;
        loaded->ShrinkToFit(width, height, true, false);
    }
    TGuardedWork guard(doc);
    std::unique_ptr<TOperation> op;
    {
        // The edits made until Pop are gathered into one operation, so a single undo takes back
        // both the removed bookmark and the new cover.
        TOperationScope scope(doc, kFormatPictureKind);
        UpdateMarks(doc);
        // The old bookmark goes first in every case. A loaded picture gets none of its own: it is
        // fit to page and stands first, so the next search finds it as entry 1 and makes it
        // current.
        if (TField* old = FindBookmark(doc, kCoverBookmark))
            DeleteMark(doc, *old);
        const int32_t first = std::max(doc.FirstParOfStory(stMain), 0);
        const TTextPos start { first, 0, 0, 0 };
        if (loaded && doc.IsParInTable(first)) {
            // A document opening with a table gets the cover above the table, in a paragraph made
            // whole before it goes in: a paragraph split off the first cell would stay in the cell,
            // where no cover is looked for.
            TCharFormat chars = DefaultCharFormat();
            TParFormat format = DefaultParFormat();
            if (const TStyle* normal = doc.Styles ? doc.Styles->At(0) : nullptr)
                normal->GetEffectiveFormat(&chars, &format);
            // These are set after the Normal style has filled the format, since the style's values
            // would otherwise replace them.
            format.Set(ppStyle, 0);
            format.Set(ppInTable, 0);
            format.Set(ppAlignment, 1);
            TMemory block;
            AppendCharFormatCodes(block, chars, &DefaultCharFormat());
            AppendContentCode(block, pcShape, loaded->Handle());
            AppendContentCode(block, pcSpecialChar, scParEnd);
            AppendParagraphEnd(block, format);
            InsertParagraphs(doc, std::move(block), first, 1, {});
            SetSelection(doc, first, 0, first, 0, ssReplace);
        } else if (loaded) {
            // The new paragraph is split off first, so the style and the centring touch it alone
            // and the old opening text moves down unchanged. The picture goes in last, at the same
            // position.
            InsertTextAt(doc, start, u"\r");
            const TTextRange range { start, start };
            ApplyStyle(doc, nullptr, &range, 0, true, nullptr, nullptr);
            TParFormat centred;
            centred.Set(ppAlignment, 1);
            FormatParagraphs(doc, nullptr, &range, centred);
            TMemory block;
            AppendContentCode(block, pcShape, loaded->Handle());
            InsertContentAt(doc, start, std::move(block));
            SetSelection(doc, first, 0, first, 0, ssReplace);
        } else {
            // The bookmark is made over the selection. A picture is one character long, hence
            // Offset + 1; for "(None)" the selection is empty, and so is the bookmark.
            if (cover.Shape)
                SetSelection(doc, cover.Par, cover.Offset, cover.Par, cover.Offset + 1, ssReplace);
            else
                SetSelection(doc, first, 0, first, 0, ssReplace);
            InsertBookmarks(doc, kCoverBookmark);
        }
        op = scope.Pop();
    }
    // False tells the preview that there is no step to undo.
    if (!op || op->IsEmpty())
        return false;
    if (doc.Form)
        UpdateAfterEdit(doc);
    CommitOperation(doc, std::move(op));
    return true;
}

TEbookMetadata ProposedEbookMetadata(const TDoc& doc, const std::filesystem::path& book)
{
    // The order sets the precedence: the document's properties, then the file name for a missing
    // title, and last what was remembered from an earlier export.
    TEbookMetadata metadata = DocumentEbookMetadata(doc, book);
    if (doc.Properties.Title.empty())
        metadata[efTitle] = book.stem().u16string();
    RecallEbookMetadata(doc, metadata);
    return metadata;
}

namespace {

bool ApplyChosenCover(TDoc& doc, const TEbookChoice& choice)
{
    return choice.Cover < choice.Covers.size() && ApplyCoverChoice(doc, choice.Covers, choice.Cover);
}

} // namespace

std::filesystem::path WriteEbookPreview(TDoc& doc, const TEbookChoice& choice, std::string& error)
{
    const std::filesystem::path book = NewTempFileNameExt(".epub");
    const bool changed = ApplyChosenCover(doc, choice);
    const bool written = ExportEbook(doc, book, choice.Metadata, choice.Options, error);
    // The preview changes nothing: the cover choice is taken back at once.
    if (changed) {
        Undo(doc);
        ClearRedoHistory(doc);
    }
    return written ? book : std::filesystem::path();
}

bool WriteChosenEbook(
    TDoc& doc, const std::filesystem::path& book, const TEbookChoice& choice, std::string& error)
{
    // The result is not needed: an unchanged document is exported all the same. The cover choice
    // stays in the document even when the export fails, while the metadata is remembered only
    // after a book was written.
    ApplyChosenCover(doc, choice);
    if (!ExportEbook(doc, book, choice.Metadata, choice.Options, error))
        return false;
    RememberEbookMetadata(doc, choice.Metadata);
    ConvertToMobi(book);
    return true;
}

} // namespace vel
