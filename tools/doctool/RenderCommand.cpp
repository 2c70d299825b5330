#include "RenderCommand.h"

#include "ReadOnlyLoad.h"
#include "containers/pictures/PngImage.h"
#include "document/borders/BorderSet.h"
#include "document/colors/ColorManager.h"
#include "document/doc/Doc.h"
#include "document/fields/Field.h"
#include "document/fields/MarkRanges.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/BoxGeometry.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/view/Zoom.h"
#include "document/model/Par.h"
#include "document/model/ParContent.h"
#include "document/model/TabStops.h"
#include "document/pages/Section.h"
#include "document/paint/lines/LinePainter.h"
#include "document/paint/view/ViewPainter.h"
#include "document/pictures/Shape.h"
#include "document/tables/TableRow.h"
#include "formats/export/pages/PageByPage.h"
#include "formats/import/load/DocLoad.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/graphics/CairoCanvas.h"
#include "services/settings/ConfigMan.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <sched.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace vel {

namespace {

// The sample, built in memory so that it shows the painter whatever the readers support yet: a
// heading, the underline styles, colours and effects, a two-level list with labels, a shaded
// paragraph with a border, a table with a thick shared edge and cell shading, tabs with a dot
// leader, an inline picture, a selected floating picture, a footnote, and a selection.
class TSampleBuilder {
public:
    explicit TSampleBuilder(TDoc& doc)
        : doc_(doc)
    {
        doc_.Pars.clear();
        doc_.StoryCounts = { 0, 0, 0, 0 };
        doc_.ResetTableCaches();
    }

    TPar& Par(int story = stMain)
    {
        TPar* par = doc_.AppendPar(story, doc_.NewPar());
        par->AppendCode(uint8_t(csSize), 22);
        return *par;
    }
    static void Run(TPar& par, int slot, int32_t value, std::u16string_view text, int32_t reset)
    {
        par.AppendCode(uint8_t(slot), uint32_t(value));
        par.AppendText(text);
        par.AppendCode(uint8_t(slot), uint32_t(reset));
    }
    static void End(TPar& par) { par.AppendCode(pcSpecialChar, scParEnd); }

    void Build()
    {
        TPar& title = Par();
        title.AppendCode(uint8_t(csSize), 36);
        Run(title, csBold, 1, u"Painting sample", 0);
        End(title);
        title.Format.Set(ppSpaceAfter, 120);

        TPar& styles = Par();
        styles.AppendText(u"Underlines: ");
        const std::pair<int32_t, const char16_t*> kStyles[] = { { 1, u"single" }, { 2, u"words only style" },
            { 3, u"double" }, { 4, u"dotted" }, { 6, u"thick" }, { 7, u"dash" }, { 9, u"dot dash" },
            { 10, u"dot dot dash" }, { 11, u"wave" }, { 20, u"heavy dotted" }, { 23, u"heavy dash" },
            { 25, u"heavy dot dash" }, { 26, u"heavy dot dot dash" }, { 27, u"heavy wave" },
            { 39, u"long dash" }, { 43, u"double wave" }, { 55, u"heavy long dash" } };
        for (const auto& [style, name] : kStyles) {
            Run(styles, csUnderline, style, name, 0);
            styles.AppendText(u", ");
        }
        styles.AppendCode(uint8_t(csUnderlineColor), 0x0000C0);
        Run(styles, csUnderline, 1, u"red underline", 0);
        styles.AppendCode(uint8_t(csUnderlineColor), uint32_t(kAutoColor));
        styles.AppendText(u". Effects: ");
        Run(styles, csColor, 0x0000C0, u"red text", kAutoColor);
        styles.AppendText(u", ");
        Run(styles, csHighlight, 0x00FFFF, u"highlighted", kAutoColor);
        styles.AppendText(u", ");
        Run(styles, csStrike, 1, u"struck", 0);
        styles.AppendText(u", ");
        Run(styles, csDoubleStrike, 1, u"double struck", 0);
        styles.AppendText(u", E = mc");
        Run(styles, csVertPos, 1, u"2", 0);
        styles.AppendText(u", H");
        Run(styles, csVertPos, 2, u"2", 0);
        styles.AppendText(u"O, ");
        Run(styles, csSmallCaps, 1, u"Small Caps", 0);
        styles.AppendText(u", ");
        Run(styles, csShadow, 1, u"shadow", 0);
        styles.AppendText(u". A footnote follows here");
        // The note reference: a mark around the automatic number.
        TField* ref = doc_.AddMark(NewMark(mkNoteReference));
        styles.AppendCode(pcMarkStart, ref->Handle());
        styles.AppendCode(uint8_t(csVertPos), 1);
        styles.AppendCode(pcSpecialChar, scAutoNoteNumber);
        styles.AppendCode(uint8_t(csVertPos), 0);
        styles.AppendCode(pcMarkEnd, ref->Handle());
        styles.AppendText(u".");
        End(styles);
        styles.Format.Set(ppSpaceAfter, 120);

        const char16_t* kItems[] = { u"First item of the list", u"Second level item",
            u"Another second level item", u"Second item of the list" };
        const char16_t* kLabels[] = { u"1.", u"a)", u"b)", u"2." };
        const int kLevels[] = { 0, 1, 1, 0 };
        for (int i = 0; i < 4; ++i) {
            TPar& item = Par();
            item.AppendText(kItems[i]);
            End(item);
            item.Format.Set(ppLeftIndent, kLevels[i] ? 1440 : 720);
            item.Format.Set(ppFirstIndent, -360);
            auto label = std::make_unique<TAutoListPar>(item);
            label->AppendCode(uint8_t(csSize), 22);
            label->AppendText(kLabels[i]);
            label->AppendCode(pcSpecialChar, scTab);
            label->RecountChars();
            item.SetLabelPar(std::move(label));
        }

        TPar& shaded = Par();
        shaded.AppendText(u"A shaded paragraph with a border around it, long enough to wrap onto a second "
                          u"line so that the band and the border span both lines.");
        End(shaded);
        shaded.Format.Set(ppShading, 0xF1E6DC);
        TBorderSet set;
        InitBorderSet(set);
        for (int side : { bsLeft, bsTop, bsRight, bsBottom })
            set.Sides[side] = { 15, 1, kAutoColor, 80 };
        shaded.Format.Set(ppBorders, InternBorderSet(set));
        shaded.Format.Set(ppSpaceBefore, 120);
        shaded.Format.Set(ppSpaceAfter, 120);

        TPar& intro = Par();
        intro.AppendText(u"A table:");
        End(intro);
        const char16_t* kCells[2][3]
            = { { u"Name", u"Value", u"Note" }, { u"Alpha", u"1", u"a thick shared edge" } };
        for (int row = 0; row < 2; ++row) {
            for (int c = 0; c < 3; ++c) {
                TPar& cell = Par();
                cell.Format.Set(ppInTable, 1);
                if (row == 0)
                    Run(cell, csBold, 1, kCells[row][c], 0);
                else
                    cell.AppendText(kCells[row][c]);
                cell.AppendCode(pcCellEnd, 0);
            }
            auto record = std::make_unique<TTableRow>();
            InitNewRowFormat(record->Format, 3);
            for (int c = 0; c < 3; ++c) {
                TCellFormat& f = record->Format.Cells[c];
                f.Right = 3000 * (c + 1);
                for (int side = 0; side < 4; ++side)
                    f.Borders[side] = { 10, 1, kAutoColor, 0 };
                if (row == 0)
                    f.BackColor = 0xF1E6DC;
            }
            record->Format.Cells[1].Borders[2].Width = 40; // the stronger of the shared edge
            TTableRow* raw = doc_.AddRow(std::move(record));
            TPar& end = Par();
            end.Format.Set(ppInTable, 1);
            end.AppendCode(pcRowEnd, raw->Handle());
        }

        TPar& tabs = Par();
        tabs.AppendText(u"Chapter one");
        tabs.AppendCode(pcSpecialChar, scTab);
        tabs.AppendText(u"12");
        End(tabs);
        tabs.Format.Set(ppSpaceBefore, 120);
        tabs.Format.Set(ppTabs, TabTableWithRightDotLeader(9000));

        TPar& pictures = Par();
        // The floating picture's anchor mark stands in front of its paragraph's text.
        TField* anchor = doc_.AddMark(NewMark(mkShapeAnchor));
        pictures.AppendCode(pcMarkStart, anchor->Handle());
        pictures.AppendCode(pcMarkEnd, anchor->Handle());
        pictures.AppendText(u"An inline picture ");
        TShape* inlinePicture = Picture(960, 600);
        if (inlinePicture)
            pictures.AppendCode(pcShape, inlinePicture->Handle());
        pictures.AppendText(u" sits on the baseline; the picture below at the right floats, selected, and "
                            u"the anchor icon marks its paragraph.");
        End(pictures);
        pictures.Format.Set(ppSpaceBefore, 120);
        if (TShape* floating = Picture(1800, 1200)) {
            floating->Props.WrapKind = 3;
            floating->PageRect = { 8400, 7600, 10200, 8800 };
            floating->AnchorPar = &pictures;
            floating->AnchorOffset = 0;
            doc_.SelectedShapes.push_back(floating->Handle());
        }

        TPar& header = Par(stHeadersFooters);
        Run(header, csItalic, 1, u"Velmoria painting sample: a header laid out for its page", 0);
        End(header);
        header.Format.Set(ppAlignment, 2);

        TPar& note = Par(stFootnotes);
        TField* text = doc_.AddMark(NewMark(mkNoteText));
        note.AppendCode(pcMarkStart, text->Handle());
        note.AppendCode(uint8_t(csVertPos), 1);
        note.AppendCode(pcSpecialChar, scAutoNoteNumber);
        note.AppendCode(uint8_t(csVertPos), 0);
        note.AppendText(u" The footnote text, at the bottom of the page.");
        note.AppendCode(pcMarkEnd, text->Handle());
        End(note);
        ref->Partner = text;
        text->Partner = ref;
        styles.RecountChars();
        note.RecountChars();
        for (int32_t k = 0; k < styles.CharCount; ++k)
            if (styles.GetChar(k) == scAutoNoteNumber)
                ref->Range = { { styles.GetIndex(), k, 0, 0 }, { styles.GetIndex(), k + 1, 0, 0 } };
        text->Range = { { note.GetIndex(), 0, 0, 0 }, { note.GetIndex(), note.CharCount - 1, 0, 0 } };
        ref->NoteNumberText = text->NoteNumberText = u"1";
        header.RecountChars();
        auto headerMark = NewMark(mkHeaderFooter);
        headerMark->Range = { { header.GetIndex(), 0, 0, 0 }, { header.GetIndex(), header.CharCount, 0, 0 } };
        if (!doc_.Sections.empty())
            doc_.Sections.front()->Header = doc_.AddMark(std::move(headerMark));
        for (const auto& p : doc_.Pars) {
            p->RecountChars();
            p->ContentChanged();
        }
        doc_.SetFlag(TModeFlag::SectionRangesStale, true);
        RefreshMarkRanges(doc_);
        // A selection across the end of the underline paragraph and into the list.
        doc_.Selection = AcquireFragment();
        doc_.Selection->SetRange(1, 30, 2, 5);
    }

private:
    // A picture of a colour gradient, shown at the given size in twips.
    TShape* Picture(int32_t width, int32_t height)
    {
        TRaster raster;
        raster.Allocate(64, 40, TPixelFormat::Argb32);
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 64; ++x)
                raster.Row32(y)[x]
                    = MakeArgb(255, uint8_t(60 + x * 3), uint8_t(120 + y * 3), uint8_t(200 - x * 2));
        TPNGImage png(raster);
        TMemory bytes;
        png.SaveToStream(bytes);
        auto shape = std::make_unique<TShape>(&doc_);
        if (!shape->Graphic->SetDataFile(nullptr, bytes.Bytes(), false))
            return nullptr;
        shape->Graphic->SetPictureKind(pkPng);
        shape->Props.NaturalWidth = width;
        shape->Props.NaturalHeight = height;
        return doc_.AddShape(std::move(shape));
    }
    static int32_t TabTableWithRightDotLeader(int32_t position)
    {
        TTabTable table;
        AddPackedTabStop(table, PackTabStop(position, 2, 1));
        return TabManager().InternTable(table);
    }
    TDoc& doc_;
};

int32_t ParseZoom(const char* text)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end != 0 || v < 10 || v > 500)
        return -1;
    return int32_t(v);
}

std::filesystem::path PageFile(const std::filesystem::path& outDir, int32_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, "page-%03d.png", index + 1);
    return outDir / name;
}

// Threads that compress and write page pictures while the next pages are painted. A picture handed
// over comes back with whether it was written, its bitmap free to be painted over, the page's ground
// laid over it again for the next page; without threads (none could be started) a picture is written
// as it is handed over. A thread can also make a new bitmap with the ground laid, for the painter to
// take up without laying it (a new bitmap's memory is slow to touch the first time).
class TPictureWriters {
public:
    struct TPicture {
        size_t Index = 0;
        std::unique_ptr<TBitmap> Bitmap;
        std::filesystem::path File;
        TPageGround Ground; // laid over the bitmap once written
        bool Written = false;
        bool Blank = false; // no page: a new bitmap of the ground's size, the ground laid
    };

    explicit TPictureWriters(size_t threads)
    {
        try {
            for (size_t i = 0; i < threads; ++i)
                threads_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
        }
    }
    ~TPictureWriters()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }
    TPictureWriters(const TPictureWriters&) = delete;
    TPictureWriters& operator=(const TPictureWriters&) = delete;

    void Write(TPicture picture)
    {
        std::unique_lock lock(mutex_);
        ++pending_;
        if (threads_.empty()) {
            if (picture.Blank)
                Make(picture);
            else {
                picture.Written = picture.Bitmap->WritePng(picture.File);
                picture.Ground = {};
            }
            done_.push_back(std::move(picture));
            return;
        }
        waiting_.push_back(std::move(picture));
        wake_.notify_one();
    }
    size_t Pending()
    {
        std::lock_guard lock(mutex_);
        return pending_;
    }
    // The next picture written (or not), waiting for one when none is done yet; Pending() > 0.
    TPicture Next()
    {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return !done_.empty(); });
        TPicture picture = std::move(done_.front());
        done_.pop_front();
        --pending_;
        return picture;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<TPicture> waiting_, done_;
    size_t pending_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;

    static void Make(TPicture& blank)
    {
        blank.Bitmap = std::make_unique<TBitmap>(blank.Ground.Width, blank.Ground.Height);
        LayPageGround(*blank.Bitmap, blank.Ground);
    }

    void Work()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !waiting_.empty(); });
            if (waiting_.empty())
                return;
            TPicture picture = std::move(waiting_.front());
            waiting_.pop_front();
            lock.unlock();
            if (picture.Blank)
                Make(picture);
            else {
                picture.Written = picture.Bitmap->WritePng(picture.File);
                if (picture.Ground.Width > 0)
                    LayPageGround(*picture.Bitmap, picture.Ground);
            }
            lock.lock();
            done_.push_back(std::move(picture));
            finished_.notify_one();
        }
    }
};

// The processors this process may run on, at least 1.
size_t UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return size_t(std::max(CPU_COUNT(&set), 1));
    return std::max<size_t>(std::thread::hardware_concurrency(), 1);
}

// Paints pages in the order they are handed over and has them written beside the painting, a few
// pictures in hand at most, their bitmaps painted over again. The painting thread keeps one
// processor; the others compress and write.
class TPagePictures {
public:
    TPagePictures(int32_t zoom, std::filesystem::path outDir)
        : zoom_(zoom)
        , outDir_(std::move(outDir))
        , writers_(std::clamp<size_t>(UsableProcessors() - 1, 1, 7))
        , inHand_(writers_ + 1)
        , pictures_(writers_)
    {
    }

    // Paints the laid-out page and hands it to a writer (nothing when the document has no such page).
    void Paint(TDoc& doc, int32_t index)
    {
        while (pictures_.Pending() >= inHand_)
            Collect();
        TSpare bitmap;
        if (!spare_.empty()) {
            bitmap = std::move(spare_.back());
            spare_.pop_back();
        }
        if (size_t(index) >= written_.size())
            written_.resize(size_t(index) + 1, 0);
        if (!PaintPagePicture(doc, index, zoom_, bitmap.Bitmap, bitmap.Ground) || !bitmap.Bitmap) {
            if (bitmap.Bitmap)
                spare_.push_back({ std::move(bitmap.Bitmap), {} });
            return;
        }
        const TPageGround ground = bitmap.Ground;
        pictures_.Write({ size_t(index), std::move(bitmap.Bitmap), PageFile(outDir_, index), ground, false });
        // The other bitmaps in hand are made beside the painting, the ground of this first page laid.
        if (!blanksAsked_ && ground.Width > 0) {
            blanksAsked_ = true;
            for (size_t i = 1; i < inHand_; ++i)
                pictures_.Write({ 0, nullptr, {}, ground, false, true });
        }
    }

    // Waits for the pictures still being written; answers a byte per page, 1 where its picture was
    // written.
    const std::string& Finish()
    {
        while (pictures_.Pending() > 0)
            Collect();
        return written_;
    }

private:
    void Collect()
    {
        TPictureWriters::TPicture done = pictures_.Next();
        if (!done.Blank)
            written_[done.Index] = done.Written ? 1 : 0;
        spare_.push_back({ std::move(done.Bitmap), done.Ground });
    }

    struct TSpare {
        std::unique_ptr<TBitmap> Bitmap;
        TPageGround Ground; // what the bitmap holds
    };

    int32_t zoom_;
    std::filesystem::path outDir_;
    size_t writers_, inHand_;
    TPictureWriters pictures_;
    std::vector<TSpare> spare_;
    std::string written_;
    bool blanksAsked_ = false;
};

// Lays the document out for its pictures and paints every page. Most documents are laid out a page
// at a time, each page painted as soon as it is final and the layout behind it dropped, so that page
// 1 is painted first and a long document never holds all its pages; the others are laid out whole
// first (ChooseExportRoad). Answers a byte per page, 1 where its picture was written.
std::string PaintPages(TDoc& doc, int32_t zoom, const std::filesystem::path& outDir)
{
    TPagePictures pictures(zoom, outDir);
    SetUpPagePictureLayout(doc, zoom);
    const TExportRoad road = ChooseExportRoad(doc);
    if (road == TExportRoad::Whole) {
        Paginate(doc, 0, 0x7FFFFFFF);
        const int32_t pages = PageCount(doc);
        for (int32_t i = 0; i < pages; ++i)
            pictures.Paint(doc, i);
    } else {
        if (road == TExportRoad::CountThenPageByPage)
            CountPagesFirst(doc);
        TPageRelease release(doc);
        PaginateEachPage(doc, [&](TPage& page) {
            UpdatePixelGeometry(page);
            pictures.Paint(doc, page.PageIndex);
            release.PageDone(page);
        });
    }
    std::string written = pictures.Finish();
    written.resize(size_t(PageCount(doc)), 0);
    return written;
}

} // namespace

int RunRenderCommand(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: doctool render FILE OUTDIR [--zoom PERCENT]\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    int32_t zoom = 100;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zoom") == 0 && i + 1 < argc)
            zoom = ParseZoom(argv[++i]);
        else
            zoom = -1;
        if (zoom < 0) {
            std::fprintf(stderr, "doctool render: --zoom takes a percentage from 10 to 500\n");
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "doctool render: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
        return 1;
    }

    auto doc = NewDocWithForm();
    if (std::strcmp(argv[0], "sample") == 0) {
        doc->InitNewDocument();
        TSampleBuilder(*doc).Build();
    } else {
        TDocOpeningOptions options;
        options.Format = 7; // detect
        options.FileName = argv[0];
        if (!LoadForReading(*doc, options)) {
            std::fprintf(stderr, "doctool render: %s could not be read\n", argv[0]);
            return 1;
        }
    }
    // The zoom a file remembers (RTF \viewscale) is the editing view's; page pictures are laid out for
    // the size --zoom asks (as PDF export lays pages out, at 100 % and more).
    const std::string written = PaintPages(*doc, zoom, outDir);
    int status = 0;
    for (int32_t i = 0; i < int32_t(written.size()); ++i) {
        const std::filesystem::path file = PageFile(outDir, i);
        if (written[size_t(i)] == 1)
            std::printf("%s\n", file.c_str());
        else {
            std::fprintf(stderr, "doctool render: cannot write %s\n", file.c_str());
            status = 1;
        }
    }
    FreeLayout(*doc);
    return status;
}

} // namespace vel
