/*
 * Brings content into a document from the clipboard or a drop, an RTF block, a file or a single
 * symbol. A TPaste object serves one paste: Run loads the source into a separate document, clip_,
 * then chooses a mode from the caret, the selection and what was loaded, and carries that mode
 * out. Loading fills load_, which the later stages read, so a failed load ends the paste before
 * the document's text is touched. Formatting is fitted after the insertion, using formats noted
 * before it. PasteState is shared by all pastes, and several dropped files run as pastes nested in
 * the outer one.
 */
#include "editing/paste/Paste.h"

#include "document/doc/Doc.h"
#include "document/doc/ModeFlags.h"
#include "document/fields/Field.h"
#include "document/fields/FieldInstructions.h"
#include "document/fonts/FontManager.h"
#include "document/interfaces/ExportServices.h"
#include "document/interfaces/ImportServices.h"
#include "document/interfaces/UiPresenters.h"
#include "document/layout/pages/SectionLookup.h"
#include "document/model/CharClasses.h"
#include "document/model/ParContent.h"
#include "document/pictures/Shape.h"
#include "document/text/TextExtraction.h"
#include "editing/EditState.h"
#include "editing/content/InsDelOperation.h"
#include "editing/content/InsertContent.h"
#include "editing/fields/FieldUpdate.h"
#include "editing/formatting/FormatFontStep.h"
#include "editing/formatting/FormatParsStep.h"
#include "editing/insert/InsertDocument.h"
#include "editing/insert/PictureLoader.h"
#include "editing/marks/Hyperlinks.h"
#include "editing/marks/MarkList.h"
#include "editing/marks/MarkSteps.h"
#include "editing/paste/PasteCore.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionFormats.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/typing/DeleteText.h"
#include "editing/typing/TypeText.h"
#include "editing/undo/PostEdit.h"
#include "editing/undo/UndoStack.h"
#include "platform/TextConv.h"
#include "services/EngineServices.h"
#include "services/MessageBox.h"
#include "services/clipboard/ClipFormats.h"
#include "services/settings/ConfigMan.h"
#include "services/settings/FileLists.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace vel {

namespace {

constexpr char kNoteEndMessage[] = "This operation is not possible when the selection includes the last "
                                   "paragraph mark of a footnote/endnote.";
constexpr std::string_view kFormatFile = "file";
constexpr std::string_view kFormatSymbol = "symbol";
constexpr std::string_view kFormatLink = "link";
constexpr int32_t kUtf16LittleEndian = 2; // the text writer's encoding code
// Floating shapes pasted where another one stands move until they are this far apart (twips).
constexpr int32_t kShapeNearness = 36;
// Larger than kShapeNearness, so one move is enough to get clear of the shape that caused it.
constexpr int32_t kShapeOffset = 180;

// Counts a paste as running for as long as it is in scope.
class TPasteDepth {
public:
    TPasteDepth() { ++PasteState().Depth; }
    ~TPasteDepth() { --PasteState().Depth; }
    // A copy would lower the depth a second time when it is destroyed.
    TPasteDepth(const TPasteDepth&) = delete;
    TPasteDepth& operator=(const TPasteDepth&) = delete;
};

// A clipboard document of one paragraph holding nothing but its end (a lone character without an
// end is content). With `wholePars` paragraphs read whole that paragraph's end was there to be read:
// a lone paragraph mark copied as one is content too.
bool IsEmptyClip(const TDoc& clip, int32_t wholePars = 0)
{
    if (clip.StoryCounts[stMain] != 1 || wholePars > 0)
        return false;
    const TPar& par = *clip.ParAt(0);
    return par.CharCount == 0 || (par.CharCount == 1 && par.GetLastChar() == scParEnd);
}

bool IsFormattedFormat(const std::string& format)
{
    // The link label counts as formatted so that ChooseFormat sends it to ReadFormatted, which
    // turns the address list into text.
    return IsTextMime(format) || IsRtfMime(format) || IsHtmlMime(format) || format == kFormatLink;
}

bool OffersFormat(IClipOffer& offer, std::string_view mime)
{
    for (const std::string& format : offer.Formats())
        if (format == mime)
            return true;
    return false;
}

} // namespace

TPasteState& PasteState()
{
    // One state for the whole process, built on first use. A nested paste changes the same object
    // as the paste around it.
    static TPasteState state;
    return state;
}

TCharFormat NotedCharFormat(TDoc& doc, const TTextPos& pos)
{
    TCharFormat format = EditState(doc).TypingFormat;
    // The typing format of a freshly read document can name the default font where the text names
    // the real one; the text decides the font a fitted clip takes.
    TCharFormat atText;
    GetCharFormatAt(doc, pos, atText);
    // Only the font is taken from the text, and font 0 is treated like an unset one. Every other
    // property stays as the typing format has it.
    if (atText[csFont] != kUnset32 && atText[csFont] != 0)
        format.SetFont(atText.Font());
    return format;
}

void GetAvailableSize(TDoc& doc, int32_t& width, int32_t& height)
{
    // These sizes, 8640 by 12960 twips, hold only when no section is found for the caret;
    // otherwise the page less its margins replaces them, never below 0.
    width = 12240 - 2 * 1800;
    height = 15840 - 2 * 1440;
    const int32_t par = std::clamp(doc.Caret.Par, 0, std::max(doc.ParCount() - 1, 0));
    if (TSection* section = doc.ParCount() > 0 ? PageSectionOfPar(doc, par) : nullptr) {
        const TPageParams& page = section->PageSetup;
        width = std::max(page.PageWidth - page.LeftMargin - page.RightMargin, 0);
        height = std::max(page.PageHeight - page.TopMargin - page.BottomMargin, 0);
    }
    // Inside a cell the width is the smaller of page and cell: with 8640 on the page and cell
    // edges at 0 and 2880, the result is 2880. The height is not limited by the row. A row end has
    // no cell of its own, so it keeps the page width.
    if (doc.IsParInTable(par) && !doc.IsRowEndPar(par)) {
        int32_t left = 0, right = 0;
        doc.GetCellBounds(par, left, right);
        if (right != kNoCellEdge && right > left)
            width = std::min(width, right - left);
    }
}

TPaste::TPaste(TDoc& doc, const TPasteData& data)
    : doc_(doc)
    , data_(data)
{
    // The time limit starts when the object is built and not at the first read, so opening the
    // clipboard uses up part of it too.
    deadline_ = std::chrono::steady_clock::now() + kClipboardReadWait;
}

TPaste::~TPaste() = default;

std::chrono::milliseconds TPaste::RemainingWait() const
{
    // All reads of one paste share one time limit, so a silent owner never holds the user for long.
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    // Once the limit has passed the difference is negative; readers are given 0 instead.
    return std::max(left, std::chrono::milliseconds(0));
}

std::optional<TClipBytes> TPaste::ReadClip(std::string_view mime, size_t maxBytes)
{
    // Files, symbols and RTF blocks come without an offer; a read then gives the same result as a
    // format that could not be had.
    if (!offer_)
        return std::nullopt;
    return offer_->Read(mime, RemainingWait(), maxBytes);
}

// Runs the whole paste in a fixed order: find the offer, load the source, choose the mode, clear
// the selection where the mode needs it, insert, then update fields. The early returns before
// RunMode leave the document's text as it was, except where dropped files have already been
// inserted by their own nested pastes.
void TPaste::Run()
{
    TPasteDepth depth;
    TPasteState& state = PasteState();
    // A paste at the caret does not replace the selection, so a note's last paragraph mark inside
    // the selection is in no danger then and the check is skipped.
    if (!(data_.Flags & pfAtCaret) && SelectionHitsNoteEnd(doc_)) {
        ShowInfoBox(kNoteEndMessage);
        return;
    }
    if (data_.Source == psClipboard) {
        if (data_.Offer) {
            offer_ = data_.Offer;
        } else if (IClipboard* clipboard = UiPresenters().Clipboard) {
            // An offer opened here belongs to ownedOffer_, which keeps it alive for all later
            // reads through offer_. An offer handed in by the caller is only borrowed.
            ownedOffer_ = clipboard->Open(kClipboardOpenWait);
            offer_ = ownedOffer_.get();
        }
        if (!offer_)
            return;
        // What the offer holds is asked once: its owner may be slow to answer.
        kind_ = ClassifyClip(*offer_, RemainingWait());
        // Dropped or copied files are inserted one after another.
        const bool files = IsUriListMime(data_.ClipFormat) || (data_.ClipFormat.empty() && kind_ == ckFiles);
        if (files) {
            bool pictureToo = false;
            // The paste goes on only when the files added nothing and the offer also holds a
            // picture. The picture's format is then set as the wanted one, so that the loading
            // below takes it and not the file list.
            if (PasteDroppedFiles(pictureToo) || !pictureToo)
                return;
            data_.ClipFormat = BestClipFormat(*offer_, ckPicture);
        }
        DecidePlainText();
        if (kind_ == ckNone)
            return;
        privateWord_ = ClipPrivateWord(*offer_, RemainingWait());
    }

    // A copy is kept because the deselection further down removes the selection before some modes
    // run, and with it the ranges that were selected.
    if (HasSelection(doc_))
        savedSelection_ = CloneFragment(*doc_.Selection);
    // Must come before LoadSource, which shrinks pictures to this width and height.
    GetAvailableSize(doc_, availableWidth_, availableHeight_);
    LoadSource(doc_.Caret.Par, true);
    // The second try is made only when the user named no format. If the offer has no plain text
    // either, load_.Failed is still set from the first try and the paste ends below.
    if (load_.Failed && data_.Source == psClipboard && data_.ClipFormat.empty()
        && (IsRtfMime(load_.FormatUsed) || IsHtmlMime(load_.FormatUsed))) {
        // Formatted data that read as nothing: its plain text is pasted instead.
        plainText_ = true;
        data_.ClipFormat = FindClipFormat(offer_->Formats(), ckText);
        if (!data_.ClipFormat.empty())
            LoadSource(doc_.Caret.Par, true);
    }
    if (load_.Failed)
        return;

    ChooseMode();
    if ((mode_ == pmNewRows || mode_ == pmNewColumns || mode_ == pmCells)
        && doc_.IsParInTable(doc_.Caret.Par))
        tableFirstPar_ = doc_.FirstParOfTable(doc_.Caret.Par);
    // Only the ordinary paste, the paste as text and the block paste keep the selection, and only
    // without pfAtCaret. For the rest the caret moves to the selection's start before deselecting,
    // so the insertion point is where the selected text begins.
    if ((data_.Flags & pfAtCaret) || (mode_ != pmPaste && mode_ != pmPasteAsText && mode_ != pmBlock)) {
        if (HasSelection(doc_)) {
            CaretToSelectionStart(doc_);
            Deselect(doc_, 0);
            SelectionChanged(doc_);
        }
    }
    doc_.PushFlagSet(TModeFlag::ClipBankInsertion);
    // The flag set above has to be popped on both ways out, or it would stay on the document's
    // flag stack after a failed paste. The exception itself is passed on.
    try {
        RunMode();
    } catch (...) {
        doc_.PopFlag();
        throw;
    }
    doc_.PopFlag();

    // Fields of a clip show their destination's values.
    if (state.ClipFitting && doc_.Form && CurrentOperation(doc_) && !CurrentOperation(doc_)->Steps.empty()) {
        bool any = false;
        for (int type = 0; type < 96; ++type)
            any = any || fieldsToUpdate_.Has(type);
        if (any) {
            // The update covers the caret's whole story, from its first paragraph to the last
            // character, and not just the pasted range. It is limited to the field types that
            // LoadSource found in the clip.
            const int story = std::clamp(CaretStory(doc_), 0, kStoryCount - 1);
            const TTextRange whole { { doc_.FirstParOfStory(story), 0, 0, 0 },
                { doc_.LastParOfStory(story),
                    std::max(doc_.ParAt(doc_.LastParOfStory(story))->CharCount - 1, 0), 0, 0 } };
            doc_.PushFlagClear(TModeFlag::CaretFollowsView);
            UpdateFieldsInRange(doc_, whole, fieldsToUpdate_);
            doc_.PopFlag();
        }
    }
}

// Inserts each local file of the list through a paste of its own and returns whether that added
// steps to the current operation. A list that cannot be read gives false. pictureToo is set in
// every case, as Run needs it to decide whether to try the offer's picture.
bool TPaste::PasteDroppedFiles(bool& pictureToo)
{
    pictureToo = data_.ClipFormat.empty() && !FindClipFormat(offer_->Formats(), ckPicture).empty();
    const std::string format
        = data_.ClipFormat.empty() ? FindClipFormat(offer_->Formats(), ckFiles) : data_.ClipFormat;
    const auto bytes = ReadClip(format, 1 << 20);
    if (!bytes)
        return false;
    std::vector<std::string> paths;
    for (const std::string& uri :
        ParseUriList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
        if (std::string path = LocalPathOfUri(uri); !path.empty())
            paths.push_back(std::move(path));
    PasteState().SelectInserted = false;
    const size_t before = CurrentOperation(doc_) ? CurrentOperation(doc_)->Steps.size() : 0;
    for (size_t i = 0; i < paths.size(); ++i) {
        TPasteData file;
        file.Source = psFile;
        // A single file may replace the selection. With several, each goes in at the caret, so
        // that a later file follows the one before it and does not replace it.
        file.Flags = paths.size() > 1 ? pfAtCaret : 0;
        file.Name = std::filesystem::path(paths[i]).u16string();
        TPaste(doc_, file).Run();
    }
    const size_t after = CurrentOperation(doc_) ? CurrentOperation(doc_)->Steps.size() : 0;
    // Compares step counts, since the nested pastes report no result. Without a current operation
    // both counts are 0 and the answer is false.
    return after > before;
}

void TPaste::DecidePlainText()
{
    // For an item from the history only the chosen format or the kind decides; the paste-as-text
    // command is not looked at.
    if (offer_->Origin() == TClipOrigin::History) {
        plainText_ = IsTextMime(data_.ClipFormat) || (data_.ClipFormat.empty() && kind_ == ckText);
        return;
    }
    const std::vector<std::string> formats = offer_->Formats();
    // The command for pasting as text counts only when the offer has text, RTF or HTML. With
    // nothing but a picture on offer plainText_ stays off, and the picture is loaded as usual.
    const bool textual = !FindClipFormat(formats, ckText).empty() || !FindClipFormat(formats, ckRtf).empty()
        || !FindClipFormat(formats, ckHtml).empty();
    plainText_ = (data_.CommandId == pmPasteAsText && textual) || IsTextMime(data_.ClipFormat)
        || (data_.ClipFormat.empty() && kind_ == ckText);
}

// ---------------------------------------------------------------------------------------------------
// Loading the source

void TPaste::LoadSource(int32_t targetPar, bool fullLoad)
{
    // Everything a former load left is dropped first, because a source can be loaded more than
    // once in one paste: Run does so when formatted data fail and the plain text is tried.
    load_ = TPasteLoadResult {};
    fieldsToUpdate_ = TFieldTypeSet {};
    clip_ = NewDocWithoutForm();
    (void)targetPar;
    switch (data_.Source) {
    case psFile:
        LoadFile();
        break;
    case psSymbol:
        LoadSymbol();
        break;
    default:
        ChooseFormat();
        break;
    }
    // An inserted file of one empty paragraph inserts nothing.
    if (!load_.Failed && IsEmptyClip(*clip_, data_.Source == psFile ? 0 : load_.ParCount))
        load_.Failed = true;
    if (load_.Failed)
        return;
    // Flattening changes the paragraphs and the table facts in load_, so it has to come before the
    // code below that looks at clip_ for tables.
    if (!fullLoad)
        FlattenClipTables();

    // A lone picture is shrunk to the room at the caret; once one was, every reload's is too.
    const TPar& first = *clip_->ParAt(0);
    // A lone picture is two characters, the shape and the paragraph end, with ParCount 0. A first
    // load that matches sets the counter to 1 when a shape is found and to 0 when not, so later
    // loads shrink again only in the first case.
    if (shrinkCount_ > 0 || (shrinkCount_ == kUnset32 && load_.ParCount == 0 && first.CharCount <= 2)) {
        shrinkCount_ = 0;
        if (TShape* shape = ShapeAtPos(*clip_, 0, 0)) {
            shape->ShrinkToFit(availableWidth_, availableHeight_, true, true);
            ++shrinkCount_;
        }
    }
    const int32_t main = clip_->StoryCounts[stMain];
    if (main > 1) {
        for (int32_t p = 0; p < main && !load_.HasTableRows; ++p)
            load_.HasTableRows = clip_->IsParInTable(p);
        if (clip_->IsParInTable(0)) {
            TTextRange table;
            clip_->GetTableRange(0, table);
            // The clip is one whole table if the table starts at paragraph 0 and reaches the last
            // one. With five paragraphs it has to end at paragraph 4; text after it makes the clip
            // a mixture.
            load_.WholeTable = table.Start.Par == 0 && table.End.Par >= main - 1;
        }
    }
    if (PasteState().ClipFitting) {
        const TFieldTypeSet updatable = UpdatableFieldTypes();
        for (const auto& mark : clip_->Marks)
            if (mark && mark->Kind == mkField && updatable.Has(mark->FieldType))
                fieldsToUpdate_.Add(mark->FieldType);
    }
    // What kind of table selection the copy was: as the program's own copy recorded it, else whole
    // rows when the content is one whole table.
    const int recorded = (privateWord_ >> kClipTableSelectionShift) & 0xFF;
    // The copy records the selection type plus one, leaving 0 for no record: a recorded 3 becomes
    // type 2, whole rows. The value 255 stands for no table selection and falls into the default
    // case of ChooseMode.
    if (recorded >= 1 && recorded <= 4 && load_.HasTableRows)
        clipTableSelection_ = recorded - 1;
    else
        clipTableSelection_ = load_.WholeTable ? 2 : 255;
}

// Picks the format in order of precedence: the caller's RTF block, a dragged link, the format
// asked for if the offer has it, a text format for plain pastes, and last the best format for the
// kind of content. Finding none marks the load as failed.
void TPaste::ChooseFormat()
{
    load_.ParCount = 0;
    if (data_.Source == psRtf) {
        load_.FormatUsed = std::string(clipmime::Rtf);
        if (!data_.Data || !LoadBlock(*data_.Data, dfRtf))
            load_.Failed = true;
        return;
    }
    const std::vector<std::string> formats = offer_->Formats();
    std::string format;
    // A link dragged from a browser: an address list without the text of a page.
    const bool link = offer_->Origin() == TClipOrigin::Drag && FindClipFormat(formats, ckText).empty()
        && FindClipFormat(formats, ckRtf).empty() && FindClipFormat(formats, ckHtml).empty()
        && kind_ == ckText;
    if (link) {
        format = std::string(kFormatLink);
    } else if (!data_.ClipFormat.empty() && OffersFormat(*offer_, data_.ClipFormat)) {
        format = data_.ClipFormat;
    } else if (plainText_) {
        // RTF and HTML also serve a plain paste: they are read as formatted, and ClipPlainText
        // later takes only the text from the result.
        format = FindClipFormat(formats, ckText);
        if (format.empty())
            format = FindClipFormat(formats, ckRtf);
        if (format.empty())
            format = FindClipFormat(formats, ckHtml);
    } else {
        const TClipKind kind = TClipKind(kind_);
        format = BestClipFormat(*offer_, kind);
    }
    if (format.empty()) {
        load_.Failed = true;
        return;
    }
    if (IsFormattedFormat(format)) {
        ReadFormatted(format);
        // An empty formatted reading beside a bitmap: the bitmap is what was meant.
        if (data_.ClipFormat.empty() && offer_->Origin() != TClipOrigin::History && IsEmptyClip(*clip_)) {
            const std::string picture = BestClipFormat(*offer_, ckPicture);
            if (!picture.empty()) {
                // Both the clip and the load result start afresh, so a failure or paragraph count
                // from the empty reading does not carry over to the picture.
                clip_ = NewDocWithoutForm();
                load_ = TPasteLoadResult {};
                ReadPicture(picture);
            }
        }
        return;
    }
    ReadPicture(format);
}

// Reads a text format into one block and loads it into clip_. The parameter is a copy because it
// follows what was really read: it changes when another format has to stand in, and it decides at
// the end how the block is parsed.
void TPaste::ReadFormatted(std::string format)
{
    load_.FormatUsed = format;
    std::optional<TClipBytes> bytes;
    if (format == kFormatLink) {
        // A link dragged from a browser: its address is the text, and it becomes a hyperlink.
        const std::string list = FindClipFormat(offer_->Formats(), ckFiles);
        if (auto uris = ReadClip(list, 1 << 16)) {
            const auto entries
                = ParseUriList(std::string_view(reinterpret_cast<const char*>(uris->data()), uris->size()));
            if (!entries.empty()) {
                // Only the first address of the list is used. It is kept twice: as the clip's
                // text, so that the load does not come out empty, and in linkAddress_, which makes
                // PasteAtCaret insert a hyperlink.
                linkAddress_ = Utf8ToUtf16(entries.front());
                bytes = TClipBytes(entries.front().begin(), entries.front().end());
            }
        }
        format = std::string(clipmime::Text);
    } else {
        bytes = ReadClip(format);
        // The wanted format gave nothing: the first readable of text, RTF and HTML is taken.
        for (const TClipKind kind : { ckText, ckRtf, ckHtml }) {
            if (bytes && !bytes->empty())
                break;
            const std::string other = FindClipFormat(offer_->Formats(), kind);
            if (other.empty() || other == format)
                continue;
            bytes = ReadClip(other);
            // Must change together with the bytes; RTF read in place of HTML would otherwise go to
            // the wrong reader.
            format = other;
            load_.FormatUsed = other;
        }
        if (!bytes || bytes->empty()) {
            // With no readable text at all a picture on offer is taken, and ReadPicture then sets
            // the result and the format used.
            const std::string picture = BestClipFormat(*offer_, ckPicture);
            if (!picture.empty()) {
                ReadPicture(picture);
                return;
            }
        }
    }
    if (!bytes || bytes->empty()) {
        load_.Failed = true;
        return;
    }
    // Blocks handed over from other programs often end in a zero byte: the data end there.
    auto zero = std::find(bytes->begin(), bytes->end(), uint8_t(0));
    // This fits text formats only, as a picture has zero bytes throughout; pictures are read by
    // ReadPicture and never come here. If the first byte is zero, nothing remains.
    bytes->erase(zero, bytes->end());
    TMemory block;
    int32_t readAs = dfText;
    if (IsRtfMime(format)) {
        readAs = dfRtf;
    } else if (IsHtmlMime(format)) {
        readAs = dfClipboardHtml;
    } else {
        // Clipboard text is UTF-8; the mark says so to the text reader.
        static constexpr uint8_t kBom[3] = { 0xEF, 0xBB, 0xBF };
        block.Append(kBom, 3);
    }
    block.Append(bytes->data(), bytes->size());
    if (readAs == dfClipboardHtml && !EngineService<IDocLoader>().ReadsFormat(dfClipboardHtml)) {
        // Without an HTML reader the HTML's own text would show its tags: the paste takes the
        // offer's plain text instead.
        load_.Failed = true;
        return;
    }
    if (!LoadBlock(block, readAs))
        load_.Failed = true;
}

bool TPaste::LoadBlock(const TMemory& block, int32_t format)
{
    if (block.Empty())
        return false;
    IDocLoader* loader = &EngineService<IDocLoader>();
    UpdateMarks(doc_);
    TDocOpeningOptions options;
    options.Source = 1;
    options.Format = format;
    options.Block = &block;
    if (!loader->Load(*clip_, options))
        return false;
    // The loader reports through the options how many paragraphs it read whole. Three paragraphs
    // with a count of 2 mean that the last one came without its end and will join the paragraph it
    // is pasted into.
    load_.ParCount = options.ParCount;
    return true;
}

void TPaste::ReadPicture(const std::string& format)
{
    load_.FormatUsed = format;
    const auto bytes = ReadClip(format, kMaxPictureBytes);
    std::unique_ptr<TShape> shape;
    if (bytes && !bytes->empty()) {
        // image/bmp from another program may be a BMP file or the bare DIB of a Windows clipboard.
        const bool bareDib
            = format == clipmime::Bmp && !(bytes->size() >= 2 && (*bytes)[0] == 'B' && (*bytes)[1] == 'M');
        shape = MakePictureShape(*clip_, *bytes, bareDib);
    }
    if (!shape) {
        load_.Failed = true;
        return;
    }
    shape->Props.SetProp(spLockAspectRatio, 1);
    TShape* added = AddShapeOnTop(*clip_, std::move(shape));
    TPar& par = *clip_->ParAt(0);
    // The clip's single paragraph becomes just the shape entry and a paragraph end, the form that
    // LoadSource recognizes as a lone picture.
    par.Content.Clear();
    par.AppendCode(pcShape, added->Handle());
    par.AppendCode(pcSpecialChar, scParEnd);
    par.ContentChanged();
    added->ShrinkToFit(availableWidth_, availableHeight_, true, true);
    load_.ParCount = 0;
    // A picture takes the character format at the caret: FitFormatting applies it to the whole
    // range, and PasteAtCaret adds no smart spacing. The ParCount of 0 above keeps it within the
    // caret's paragraph.
    load_.KeepTargetFormat = true;
}

namespace {

// The histories of inserted files and pictures (their Remove Obsolete and Remove All commands act on
// them); a history length of 0 switches the histories off.
void AddToInsertedHistory(TFileList& history, const std::filesystem::path& file)
{
    if (GetConfigMan().General().histories > 0)
        history.AddRecent(file);
}

} // namespace

void TPaste::LoadFile()
{
    const std::filesystem::path file(data_.Name);
    load_.FormatUsed = std::string(kFormatFile);
    // The extension alone decides whether a file is read as a picture or as a document; a picture
    // that cannot be loaded is not tried as a document afterwards.
    if (HasPictureExtension(file)) {
        clip_->Styles->EnsureBuiltInStyles();
        TShape* shape = LoadPictureShape(*clip_, file, ptDetect, 0);
        if (!shape) {
            load_.Failed = true;
            return;
        }
        TPar& par = *clip_->ParAt(0);
        par.Content.Clear();
        par.AppendCode(pcShape, shape->Handle());
        par.AppendCode(pcSpecialChar, scParEnd);
        par.ContentChanged();
        shape->ShrinkToFit(availableWidth_, availableHeight_, true, true);
        load_.KeepTargetFormat = true;
        load_.ParCount = 0;
        AddToInsertedHistory(FileLists().insertPics, file);
        return;
    }
    IDocLoader* loader = &EngineService<IDocLoader>();
    PasteState().LoadingInsertedFile = true;
    UpdateMarks(doc_);
    TDocOpeningOptions options;
    options.Source = 0;
    options.Format = data_.FileFormat;
    options.FileName = file;
    const bool ok = loader->Load(*clip_, options);
    PasteState().LoadingInsertedFile = false;
    if (!ok) {
        load_.Failed = true;
        return;
    }
    // Formats from dfText upwards are pasted as plain text, so this test depends on the order of
    // the format constants. The check comes after loading and uses the options as the loader left
    // them.
    if (options.Format >= dfText)
        plainText_ = true;
    load_.ParCount = options.ParCount;
    // A clip fitted into the document is no file the user inserted.
    if (!PasteState().ClipFitting)
        AddToInsertedHistory(FileLists().insertDocs, file);
}

// Builds a clip of one character in the typing format at the caret. No font from the request is
// applied here; FitFormatting sets it once the character is in the document.
void TPaste::LoadSymbol()
{
    load_.FormatUsed = std::string(kFormatSymbol);
    UpdateTypingFormat(doc_, doc_.Caret, 0);
    const TCharFormat format = EditState(doc_).TypingFormat;
    TPar& par = *clip_->ParAt(0);
    par.Content.Clear();
    AppendCharFormatCodes(par.Content, format, nullptr);
    const char32_t code = data_.CharCode;
    // Zero, values above 0x10FFFF and the surrogate range 0xD800 to 0xDFFF are not characters and
    // cannot be inserted.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        load_.Failed = true;
        return;
    }
    if (code < 0x10000) {
        // Characters with a special meaning in the content become code entries. Of the others,
        // those below 32 are refused and the rest are stored as ordinary text.
        if (const char16_t special = MapSpecialChar(char16_t(code)))
            AppendContentCode(par.Content, pcSpecialChar, special);
        else if (code < 32)
            load_.Failed = true;
        else
            AppendContentText(par.Content, std::u16string(1, char16_t(code)));
    } else {
        // Characters beyond 16 bits are stored as a surrogate pair. For 0x1F600, v is 0xF600; its
        // upper bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00.
        const char32_t v = code - 0x10000;
        AppendContentText(
            par.Content, std::u16string { char16_t(0xD800 + (v >> 10)), char16_t(0xDC00 + (v & 0x3FF)) });
    }
    AppendContentCode(par.Content, pcSpecialChar, scParEnd);
    par.RecountChars();
    par.ContentChanged();
    clip_->Styles->EnsureBuiltInStyles();
    load_.ParCount = 0;
}

// A reload for pasting into cells: the clipboard document's tables become plain paragraphs (each cell
// one paragraph, row ends gone).
void TPaste::FlattenClipTables()
{
    TDoc& clip = *clip_;
    // Goes from the last paragraph to the first, so that erasing a row end does not shift the
    // paragraphs still to be visited.
    for (int32_t p = clip.StoryCounts[stMain] - 1; p >= 0; --p) {
        TPar& par = *clip.ParAt(p);
        if (!clip.IsParInTable(p))
            continue;
        if (clip.IsRowEndPar(p)) {
            // The main story must keep at least one paragraph, so a row end that is the last one
            // left is not erased.
            if (clip.StoryCounts[stMain] > 1) {
                clip.Pars.erase(clip.Pars.begin() + p);
                --clip.StoryCounts[stMain];
            }
            continue;
        }
        TMemory& c = par.Content;
        if (CodeEntryEndsAt(c.Data(), c.Size())) {
            const TCodeEntry last = ReadCodeEntry(c.Data() + c.Size() - kCodeEntrySize);
            // The cell end is exchanged for a paragraph end, so the paragraph still closes with
            // one end character and keeps its length.
            if (last.Code == pcCellEnd) {
                c.SetSize(c.Size() - kCodeEntrySize);
                AppendContentCode(c, pcSpecialChar, scParEnd);
            }
        }
        par.Format.Set(ppInTable, 0);
        par.RecountChars();
        par.ContentChanged();
    }
    // Erasing moved the later paragraphs up, including those of other stories, so every stored
    // index is set again.
    for (int32_t p = 0; p < clip.ParCount(); ++p)
        clip.ParAt(p)->Index = p;
    clip.ResetTableCaches();
    // The last paragraph counts as whole only if it holds more than its end. Of four paragraphs,
    // the count is 3 when the last is bare and 4 when it has text.
    load_.ParCount = std::max(clip.StoryCounts[stMain] - 1, 0);
    const TPar& last = *clip.ParAt(clip.StoryCounts[stMain] - 1);
    if (last.CharCount > 1)
        load_.ParCount = clip.StoryCounts[stMain];
    load_.HasTableRows = false;
    load_.WholeTable = false;
}

// ---------------------------------------------------------------------------------------------------
// Choosing the mode

void TPaste::ChooseMode()
{
    // The table modes the user chose from the paste options apply where the caret is in a table.
    if (data_.CommandId >= pmNewRows && data_.CommandId <= pmCellContents && doc_.IsParInTable(doc_.Caret.Par)
        && (data_.CommandId == pmCellContents || load_.HasTableRows)) {
        mode_ = data_.CommandId;
        return;
    }
    mode_ = data_.CommandId == pmPasteAsText ? pmPasteAsText : pmPaste;
    const bool selection = HasSelection(doc_);
    const bool atCaret = (data_.Flags & pfAtCaret) != 0;
    bool floatingShapes = false;
    for (const auto& shape : clip_->Shapes)
        floatingShapes = floatingShapes || (shape && shape->Props.WrapKind != wkInline);
    // The clip has no text besides the paragraph end, so there is nothing to spread over cells or
    // ranges and the ordinary paste is kept.
    if (floatingShapes && clip_->StoryCounts[stMain] == 1 && clip_->ParAt(0)->CharCount <= 1)
        return;
    if (data_.Source == psClipboard && !doc_.EditedHeaderFooter && (privateWord_ & clipBlockCopy)) {
        mode_ = pmBlock;
        return;
    }
    const int32_t caretPar = doc_.Caret.Par;
    if (mode_ == pmPaste && !plainText_ && ((!selection || atCaret) && doc_.IsParInTable(caretPar))) {
        switch (clipTableSelection_) {
        case 0:
            mode_ = pmCells;
            break;
        case 1:
            // Copied columns become new columns only when the caret is in the table's first row;
            // in a lower row their cells are pasted as cells.
            mode_ = doc_.FirstParOfRow(caretPar) == doc_.FirstParOfTable(caretPar) ? pmNewColumns : pmCells;
            break;
        case 2:
        case 3:
            // Whole rows are added as new rows, but with the caret at a row's end they are pasted
            // as cells.
            mode_ = doc_.IsRowEndPar(caretPar) ? pmCells : pmNewRows;
            break;
        default:
            // No selection type was recorded, or the clip has no rows: a whole table gives new
            // rows, and anything else goes into the cell as its contents.
            mode_ = load_.WholeTable ? pmNewRows : pmCellContents;
            break;
        }
        return;
    }
    if (selection && !atCaret && doc_.IsSelectionInOneTable()) {
        if (load_.WholeTable) {
            mode_ = pmTableOverCells;
            const int targetType = doc_.TableSelectionType();
            if ((clipTableSelection_ == 2 || clipTableSelection_ == 3) && (targetType == 2 || targetType == 3)
                && HasSingleRangeSelection(doc_)) {
                const TTextRange range = doc_.Selection->GetRange(0);
                TTextRange row;
                // The selection may end in the paragraph after its last row, so the row is looked
                // up one paragraph earlier. If the row ends at paragraph 14 and the selection at
                // 15, paragraph 14 finds the row and 15 equals 14 + 1. Whole rows over whole rows
                // then use the ordinary paste.
                doc_.GetRowRange(std::max(range.End.Par - 1, range.Start.Par), row);
                if (ComparePositions(range.End, row.End) == 0 || range.End.Par == row.End.Par + 1) {
                    mode_ = pmPaste;
                    tableFirstPar_ = doc_.FirstParOfTable(range.Start.Par);
                }
            }
            return;
        }
        mode_ = pmOverRanges;
        const TCompoundFragment& ranges = *doc_.Selection;
        // A block of cells needs its own mode only if its first and last range lie in different
        // cells; text selected within one cell is treated as ordinary ranges.
        if (IsCellBlockFragment(doc_, ranges)
            && !doc_.InSameCell(ranges.GetRange(0).Start.Par, ranges.GetRange(ranges.Count() - 1).End.Par))
            mode_ = pmTextOverCells;
        return;
    }
    if (selection && !atCaret && doc_.Selection->Count() > 1)
        mode_ = pmOverRanges;
}

void TPaste::RunMode()
{
    switch (mode_) {
    case pmNewRows:
        PasteAsNewRows();
        break;
    case pmNewColumns:
        PasteAsNewColumns();
        break;
    case pmCells:
        PasteCells();
        break;
    case pmCellContents:
        PasteAsCellContents();
        break;
    case pmTableOverCells:
        PasteTableOverCells();
        break;
    case pmTextOverCells:
        PasteTextOverCells();
        break;
    case pmOverRanges:
        PasteOverRanges();
        break;
    case pmBlock:
        PasteBlock();
        break;
    // Both pmPaste and pmPasteAsText end here; PasteAtCaret tells them apart by plainText_ and not
    // by the mode.
    default:
        PasteAtCaret();
        break;
    }
}

// ---------------------------------------------------------------------------------------------------
// The ordinary paste

void TPaste::OffsetClipShapes()
{
    const bool inTable = doc_.IsParInTable(doc_.Caret.Par);
    for (const auto& pasted : clip_->Shapes) {
        if (!pasted || pasted->Props.WrapKind == wkInline)
            continue;
        if (inTable) {
            // In a table the copied position is cleared and no distance to other shapes is kept.
            pasted->Props.PositionRect = TRect {};
            continue;
        }
        TRect& r = pasted->Props.PositionRect;
        if (r.IsEmpty())
            continue;
        // A move can bring the shape close to another one, so the search repeats until a full pass
        // moves nothing. With shapes of equal width at 1000 and 1180, one pasted at 1000 goes to
        // 1180 and then to 1360. It ends because positions only grow. Both edges move together, so
        // the size stays the same.
        for (bool moved = true; moved;) {
            moved = false;
            for (const auto& other : doc_.Shapes) {
                if (!other || other->Props.WrapKind == wkInline || (other->WorkFlags & 4))
                    continue;
                const TRect& o = other->Props.PositionRect;
                // An edge close to the same edge of a shape already there moves the pasted shape on.
                if (std::abs(r.left - o.left) < kShapeNearness
                    || std::abs(r.right - o.right) < kShapeNearness) {
                    r.left += kShapeOffset;
                    r.right += kShapeOffset;
                    moved = true;
                }
                if (std::abs(r.top - o.top) < kShapeNearness
                    || std::abs(r.bottom - o.bottom) < kShapeNearness) {
                    r.top += kShapeOffset;
                    r.bottom += kShapeOffset;
                    moved = true;
                }
            }
        }
    }
}

// Saves the clip as UTF-16 text into memory and returns it without the byte order mark. A failed
// save gives an empty string, on which PasteAtCaret inserts nothing.
std::u16string TPaste::ClipPlainText()
{
    IDocSaver* saver = &EngineService<IDocSaver>();
    TMemory out;
    TDocSavingOptions options;
    options.Destination = 1;
    options.Format = dfText;
    options.TextEncoding = kUtf16LittleEndian;
    options.Output = &out;
    const int32_t last = clip_->StoryCounts[stMain] - 1;
    options.Range = { { 0, 0, 0, 0 }, { last, clip_->ParAt(last)->CharCount, 0, 0 } };
    if (saver->Save(*clip_, options) != 0)
        return {};
    // Two bytes make one character; an odd byte at the end would be left out.
    std::u16string text(out.Size() / 2, u'\0');
    std::memcpy(text.data(), out.Data(), text.size() * 2);
    if (!text.empty() && text.front() == 0xFEFF)
        text.erase(0, 1);
    // The last paragraph of the clipboard document has no mark of its own in the pasted text.
    if (load_.ParCount < clip_->StoryCounts[stMain]) {
        while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
            text.pop_back();
    }
    return text;
}

TMemory TPaste::ClipContent(int32_t& parEnds)
{
    TMemory block;
    InsertDocument(doc_, *clip_, load_.ParCount, block);
    parEnds = load_.ParCount;
    return block;
}

// Inserts the clip in place of the selection or at the caret, in one of three ways: as a hyperlink
// for a dragged address, as typed text for a plain paste, or as formatted content that is fitted
// to its surroundings afterwards. The content is prepared in full before the document's text
// changes.
void TPaste::PasteAtCaret()
{
    TPasteState& state = PasteState();
    if (CurrentOperation(doc_) && !PasteState().LoadingInsertedFile)
        OffsetClipShapes();
    std::u16string text;
    TMemory block;
    int32_t parEnds = 0;
    if (plainText_) {
        text = ClipPlainText();
    } else {
        block = ClipContent(parEnds);
        const TTextPos at = SelStartOrCaret(doc_);
        // At offset 0 no split is needed, as the table already starts a paragraph. Otherwise a
        // paragraph end with the format of the caret's paragraph goes in front of the block, and
        // parEnds rises by one to match it.
        if (clip_->IsParInTable(0) && at.Offset > 0) {
            // A table pasted into a paragraph starts on a paragraph of its own.
            TMemory split;
            AppendContentCode(split, pcSpecialChar, scParEnd);
            AppendParagraphEnd(split, doc_.ParAt(at.Par)->Format);
            split.Append(block.Data(), block.Size());
            block = std::move(split);
            ++parEnds;
        }
    }
    if (!linkAddress_.empty()) {
        const std::u16string instruction = BuildHyperlinkInstruction(linkAddress_, u"", u"");
        // The hyperlink is built from the address alone; the text and the block prepared above are
        // not used.
        InsertHyperlink(doc_, instruction, &linkAddress_);
        return;
    }
    UpdateTypingFormat(doc_, doc_.Caret, 0);
    uint32_t flags = 0;
    const bool ordinary = mode_ == pmPaste || mode_ == pmPasteAsText;
    // Each source has its own way to switch smart spacing off: the clipboard a bit in the private
    // word, an RTF block a flag of the request. A file has none, and symbols and pictures never
    // get it.
    const bool smartSource = data_.Source == psFile
        || (data_.Source == psClipboard && !(privateWord_ & clipNoSmartSpacing))
        || (data_.Source == psRtf && !(data_.Flags & pfNoSmartSpacing));
    if (SmartCutAndPaste() && data_.Source != psSymbol && smartSource && !load_.KeepTargetFormat && ordinary)
        flags |= ifSmartSpace;
    if (state.SelectInserted && ordinary)
        flags |= ifSelectInserted;

    if (plainText_) {
        if (text.empty())
            return;
        doc_.PushFlagSetIf(TModeFlag::PastingPlainText, data_.Source == psClipboard);
        TypeText(doc_, text, flags);
        doc_.PopFlag();
        return;
    }
    if (block.Empty())
        return;
    TTextPos start = SelStartOrCaret(doc_);
    TOperation* op = CurrentOperation(doc_);
    const size_t stepsBefore = op ? op->Steps.size() : 0;
    UpdateTypingFormat(doc_, start, 0);
    // Both formats are copied before TypeContent runs, because afterwards the paragraph and the
    // text at this position may be the pasted ones.
    const TParFormat parFormat = doc_.ParAt(start.Par)->Format;
    const TCharFormat charFormat = NotedCharFormat(doc_, start);
    TypeContent(doc_, block, parEnds, flags);
    MarkState(doc_).Built = false;
    // Smart spacing may have put a blank before the inserted text: the fitted range starts there.
    for (size_t i = stepsBefore; op && i < op->Steps.size(); ++i) {
        const auto* step = dynamic_cast<const TInsDelOperation*>(op->Steps[i].get());
        if (step && step->TextInDocument() && ComparePositions(step->Range().Start, start) < 0)
            start = step->Range().Start;
    }
    FitFormatting({ start, doc_.Caret }, parFormat, charFormat);
}

// Puts a part of the clip at a given position of the document, without regard to the selection.
// Plain text is inserted paragraph by paragraph inside the loop; formatted content is gathered
// into one block, its shapes are moved over, and the block is inserted in one go and fitted.
void TPaste::TransferRange(TTextRange range, TTextPos at)
{
    TDoc& clip = *clip_;
    // A range ending in a row end is cut back to the end of the paragraph before it, so the row
    // end itself is not carried into the target.
    if (clip.IsRowEndPar(range.End.Par) && range.End.Par > 0)
        range.End = { range.End.Par - 1, clip.ParAt(range.End.Par - 1)->CharCount, 0, 0 };
    // A row end has no text to take a format from, so the typing format comes from the start of
    // the cell before it.
    if (doc_.IsRowEndPar(at.Par)) {
        TTextRange cell;
        doc_.GetNthCellRange(doc_.FirstParOfRow(at.Par), std::max(doc_.CellIndexOfPar(at.Par) - 1, 0), cell);
        UpdateTypingFormat(doc_, cell.Start, 0);
    } else {
        UpdateTypingFormat(doc_, at, 0);
    }
    // The range's paragraphs as a block: whole paragraphs with their formats, the last one's text.
    TMemory block;
    AppendCharFormatCodes(block, DefaultCharFormat(), nullptr);
    int32_t parEnds = 0;
    for (int32_t p = range.Start.Par; p <= range.End.Par && p < clip.ParCount(); ++p) {
        const TPar& par = *clip.ParAt(p);
        const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
        const int32_t to = p == range.End.Par ? range.End.Offset : par.CharCount;
        if (plainText_) {
            // The paragraph's own end is left out of the text and added as a carriage return, but
            // only if the range goes on after this paragraph or includes its end.
            std::u16string text = GetRangeTextInPar(
                clip, { { p, from, 0, 0 }, { p, std::min(to, par.CharCount - 1), 0, 0 } }, 0);
            if (p < range.End.Par || to >= par.CharCount)
                text += u"\r";
            doc_.PushFlagSetIf(TModeFlag::PastingPlainText, data_.Source == psClipboard);
            InsertPlainText(doc_, text, at, 0);
            doc_.PopFlag();
            // The next paragraph has to follow the text just inserted, so the position moves on to
            // the caret.
            at = doc_.Caret;
            continue;
        }
        const TCharFormat startFormat = par.CharFormatAt(from);
        // The bytes copied may start in the middle of a paragraph, after the codes that set their
        // format, so the format in force there is written first.
        AppendCharFormatCodes(block, startFormat, nullptr);
        const size_t begin = par.CharByteOffset(from);
        const size_t end = to >= par.CharCount ? par.Content.Size() : par.CharByteOffset(to);
        if (end > begin)
            block.Append(par.Content.Data() + begin, end - begin);
        // A whole paragraph goes with its end; the unterminated last one of a clip continues the
        // paragraph it goes into.
        const char16_t last = par.GetLastChar();
        if (to >= par.CharCount && (last == scParEnd || last == 4 || last == 5)) {
            AppendParagraphEnd(block, par.Format);
            ++parEnds;
        }
    }
    if (plainText_)
        return;
    // Objects in the transferred text go with it.
    std::set<THandle> unused;
    for (int32_t p = range.Start.Par; p <= range.End.Par && p < clip.ParCount(); ++p) {
        TContentReader reader(clip.ParAt(p)->Content);
        TContentItem item;
        while (reader.Next(item))
            if (item.IsCode && item.Entry.Code == pcShape)
                for (auto it = clip.Shapes.begin(); it != clip.Shapes.end(); ++it)
                    if (*it && (*it)->Handle() == item.Entry.Value) {
                        // The document takes over ownership of the shape and the empty slot is
                        // removed from the clip. The erase makes the iterator invalid, so the loop
                        // must be left at once.
                        AddShapeOnTop(doc_, std::move(*it));
                        clip.Shapes.erase(it);
                        break;
                    }
    }
    const TParFormat parFormat = doc_.ParAt(at.Par)->Format;
    const TCharFormat charFormat = NotedCharFormat(doc_, at);
    const int story = std::clamp(doc_.StoryOfPar(at.Par), 0, kStoryCount - 1);
    // The block is given up to InsertContent, and the position it returns closes the range that is
    // fitted next.
    const TTextPos end = InsertContent(doc_, std::move(block), at, 0, uint8_t(story), parEnds);
    FitFormatting({ at, end }, parFormat, charFormat);
}

// Adapts the inserted range to its surroundings in one of three ways: pictures take the target's
// character format, symbols take it with their own font, and a clip being fitted blends its
// formats with the target's. Any other paste keeps its formatting.
void TPaste::FitFormatting(TTextRange range, const TParFormat& parFormat, const TCharFormat& charFormat)
{
    TPasteState& state = PasteState();
    // A range that stops at the start of a paragraph must not format that paragraph. An end at
    // offset 0 of paragraph 7 goes back to paragraph 6, to offset 11 if that one has 12
    // characters.
    if (range.End.Offset == 0 && range.End.Par > range.Start.Par)
        range.End = { range.End.Par - 1, std::max(doc_.ParAt(range.End.Par - 1)->CharCount - 1, 0), 0, 0 };
    if (ComparePositions(range.End, range.Start) <= 0)
        return;
    TPostActions& actions = CurrentPostActions(doc_);
    // The formatting calls below may change the pending selection, so a copy is kept and put back
    // at the end.
    TFragmentPtr savedFragment = actions.NewFragment ? CloneFragment(*actions.NewFragment) : nullptr;
    if (load_.KeepTargetFormat) {
        FormatCharacters(doc_, nullptr, &range, charFormat);
    } else if (data_.Source == psSymbol) {
        TCharFormat format = charFormat;
        const bool named = !data_.Name.empty();
        if (named)
            if (TFontManager* fonts = FontManager())
                format.SetFont(fonts->FindOrAddFont(data_.Name, kDefaultCharSet).Handle);
        FormatCharacters(doc_, nullptr, &range, format);
        // With a named symbol font the character is also wrapped in a symbol field, whose
        // instruction holds the code and the font name. Other fonts leave it as plain text.
        if (named && FontManager() && FontManager()->IsSymbolFont(format.Font())) {
            auto field = NewField(ftSymbol);
            field->Text = BuildSymbolInstruction(int32_t(data_.CharCode), data_.Name);
            InsertMark(doc_, std::move(field), range);
        }
    } else if (state.ClipFitting && !state.KeepClipFormatting) {
        const TCharFormat& defaults = DefaultCharFormat();
        // Paragraph formats are fitted only if the range spans several paragraphs; text within a
        // single one leaves that paragraph's format alone.
        if (range.End.Par > range.Start.Par) {
            TParFormat clipFormat;
            const int32_t last = clip_->StoryCounts[stMain] - 1;
            GetCommonParFormat(*clip_, TTextRange { { 0, 0, 0, 0 }, { last, 0, 0, 0 } }, clipFormat);
            const TParFormat& base = DefaultParFormat();
            TParFormat result = clipFormat;
            for (int prop = 23; prop >= 0; --prop) {
                if (clipFormat.IsUnset(prop))
                    continue;
                if (prop == ppFirstIndent || prop == ppLeftIndent || prop == 2 || prop == 3) {
                    const int pair = prop <= ppLeftIndent ? ppFirstIndent : 2;
                    if (clipFormat.Get(prop) != base.Get(prop)) {
                        result.Set(pair, parFormat.Get(pair));
                        result.Set(pair + 1, parFormat.Get(pair + 1));
                    }
                } else if (prop == ppStyle || prop == ppTabs) {
                    // Style and tabs are left out of what is applied. Of the remaining properties,
                    // those at their default in the clip take the target's value, so only
                    // formatting that stands out in the clip is kept.
                    result.Set(prop, kUnset32);
                } else if (clipFormat.Get(prop) == base.Get(prop)) {
                    result.Set(prop, parFormat.Get(prop));
                }
            }
            result.Set(ppInTable, kUnset32);
            FormatParagraphs(doc_, nullptr, &range, result);
        }
        TCharFormat clipChars;
        const int32_t last = clip_->StoryCounts[stMain] - 1;
        GetCommonCharFormat(*clip_,
            TTextRange { { 0, 0, 0, 0 }, { last, std::max(clip_->ParAt(last)->CharCount - 1, 0), 0, 0 } },
            clipChars);
        TCharFormat result = clipChars;
        for (int slot = 22; slot >= 0; --slot) {
            // A property without one common value in the clip, or unknown at the target, is passed
            // over here.
            if (clipChars[slot] == kUnset32 || charFormat[slot] == kUnset32)
                continue;
            if (slot == csFont) {
                const bool symbol = FontManager() && FontManager()->IsSymbolFont(charFormat.Font());
                // The target's font is taken unless the clip's is to be kept or the target's is a
                // symbol font, in which ordinary letters would show as signs.
                if (!state.KeepClipFont && !symbol)
                    result[slot] = charFormat[slot];
            } else if (slot == csSize || slot == csLanguage || clipChars[slot] == defaults[slot]) {
                result[slot] = charFormat[slot];
            }
        }
        FormatCharacters(doc_, nullptr, &range, result);
    }
    // The post actions are fetched again here, after the formatting calls, and not through the
    // reference taken before them.
    CurrentPostActions(doc_).NewFragment = std::move(savedFragment);
}

void Paste(TDoc& doc, const TPasteData& data)
{
    TPaste(doc, data).Run();
}

void RegisterPasteCommands()
{
    RegisterCommandWorker<dcPaste>([](TDoc& doc, const TPasteArgs& args) {
        if (args.Data)
            Paste(doc, *args.Data);
        return true;
    });
    // A symbol goes through the same paste as other content. No flags are set here, and without a
    // font the name stays empty, so FitFormatting uses the font at the caret.
    RegisterCommandWorker<dcInsertSymbol>([](TDoc& doc, const TInsertSymbolArgs& args) {
        TPasteData data;
        data.Source = psSymbol;
        data.CharCode = args.CharCode;
        if (args.Font)
            data.Name = *args.Font;
        Paste(doc, data);
        return true;
    });
}

} // namespace vel
