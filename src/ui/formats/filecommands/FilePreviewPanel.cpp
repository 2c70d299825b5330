/*
 * Loads a chosen file silently into a temporary document or image and draws it as running text,
 * fitted pages, property rows or a picture, with larger modal windows for pages and pictures. In
 * the panel, ShowFile loads and lays out, Rebuild sets up the caption and scroll bar, and
 * PaintArea draws from the state they leave. A preview without a document in document mode means
 * that just the property rows were kept. Page images are cached for one document at one zoom, so
 * they are dropped together with it. A document must be prepared by PreparePreviewLayout before it
 * is measured or painted, and its layout is freed before the document itself goes.
 */
#include "ui/formats/filecommands/FilePreviewPanel.h"

#include "document/doc/Doc.h"
#include "document/interfaces/UiPresenters.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/layout/pageview/PageView.h"
#include "document/layout/view/Zoom.h"
#include "document/pages/Section.h"
#include "document/paint/view/ViewPainter.h"
#include "formats/import/load/DocLoad.h"
#include "formats/import/load/LoadEnvironment.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "services/DateTime.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/ProgramTrace.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vel {

namespace fs = std::filesystem;

namespace {

// Twips per pixel at the layout's 96 pixels per inch.
constexpr int32_t kTwipsPerPixel = 15;
// The gap between pages and around them in the page views, pixels.
constexpr int kPageGap = 8;
// Readable text keeps this far from each side of the area, so no letter at a line's start or end
// touches the edge or the scroll bar.
constexpr int kReadableInset = 10;
constexpr QRgb kNoneColor = qRgb(192, 192, 192);

// Answers every question of a quiet load the way that asks nothing further: No, Cancel, or OK.
class TSilentMessages final : public IMessageBoxPresenter {
public:
    // The order of the tests decides: a Yes/No/Cancel question gets No, an OK/Cancel one gets
    // Cancel, and a box with neither No nor Cancel gets OK.
    TMessageBoxAnswer Present(const TMessageBoxRequest& request) override
    {
        if (request.buttons & mbNo)
            return { mrNo, false };
        if (request.buttons & mbCancel)
            return { mrCancel, false };
        return { mrOk, false };
    }
};

// Nothing of a preview reaches the user: message boxes are answered silently, no password is asked,
// progress and the encoding question stay away. Everything is restored on every path.
class TQuietLoadScope {
public:
    // The presenters in force are saved by the initialisers before the body replaces them, so
    // nested scopes unwind correctly as long as they end in reverse order.
    TQuietLoadScope()
        : presenter_(MessageBoxes().Presenter())
        , passwords_(UiPresenters().Passwords)
    {
        // The presenter is a member of this object, so the pointer handed out here is valid just
        // for the scope's lifetime; the destructor must take it back.
        MessageBoxes().SetPresenter(&silent_);
        UiPresenters().Passwords = nullptr;
        // A counter rather than a flag, so that the end of an inner scope does not end the quiet
        // of an outer one.
        ++LoadEnvironment().QuietWorkCounter;
    }
    ~TQuietLoadScope()
    {
        --LoadEnvironment().QuietWorkCounter;
        UiPresenters().Passwords = passwords_;
        MessageBoxes().SetPresenter(presenter_);
    }
    // A copy would restore the presenters and lower the counter a second time, so copying is ruled
    // out.
    TQuietLoadScope(const TQuietLoadScope&) = delete;
    TQuietLoadScope& operator=(const TQuietLoadScope&) = delete;

private:
    TSilentMessages silent_;
    IMessageBoxPresenter* presenter_;
    IPasswordPrompts* passwords_;
};

// The QImage constructor used here merely wraps the bitmap's memory; copy() gives the result its
// own pixels, so it stays valid after the bitmap is destroyed. The stride is passed because rows
// may be longer than width times four bytes.
QImage ImageOfBitmap(const TBitmap& bitmap)
{
    return QImage(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
        bitmap.Stride(), QImage::Format_RGB32)
        .copy();
}

std::string DateText(double value)
{
    // Zero counts as "no date". The empty text it gives is drawn as "(None)" by the panel.
    if (value == 0)
        return {};
    const TDateTimeParts p = DecodeDateTime(value);
    const QDateTime time(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
    return QLocale().toString(time, QLocale::LongFormat).toStdString();
}

QColor AreaColor(TPreviewMode mode)
{
    return mode == pmPageLayout ? QColor(0x80, 0x80, 0x80) : QColor(Qt::white);
}

} // namespace

// Returns null for an empty name, a wildcard, anything that is not a regular file, or a failed
// load. The caller owns the result, which is not laid out yet: PreparePreviewLayout comes next if
// pages are to be shown.
std::unique_ptr<TDoc> LoadPreviewDocument(const fs::path& file, int32_t format)
{
    const std::string name = file.string();
    // Names with * or ? are treated as filter patterns, not files, even where the file system
    // would allow such a name.
    if (file.empty() || name.find_first_of("*?") != std::string::npos)
        return nullptr;
    std::error_code ec;
    // A link is followed to its target; a folder, or a link to one, has nothing to preview.
    const fs::path target = fs::is_symlink(file, ec) ? fs::canonical(file, ec) : file;
    // For a broken link canonical leaves its error in ec and an empty path, so ec is tested first.
    // Pipes and devices fail the regular-file test and are never opened.
    if (ec || !fs::is_regular_file(target, ec))
        return nullptr;
    // Declared before the document, so it is destroyed after it: on a failed load even the
    // document's destruction still happens inside the quiet scope.
    TQuietLoadScope quiet;
    auto doc = NewDocWithForm();
    TDocOpeningOptions options;
    // A format outside the range from dfRtf to dfText falls back to detection, so callers may pass
    // a code that names no concrete format. The test relies on the codes between those two being
    // contiguous.
    options.Format = format >= dfRtf && format <= dfText ? format : dfDetect;
    options.FileName = target;
    options.FetchWebPictures = false;
    TLoadFlags flags = DefaultLoadFlags(*doc);
    flags.Preview = true;
    flags.WorkDocument = true;
    if (!LoadDocument(*doc, options, flags))
        return nullptr;
    // Set after the load, so that nothing the load itself does can leave the document marked as
    // modified.
    doc->SetFlag(TModeFlag::ReadOnly, true);
    doc->SetModified(false);
    return doc;
}

// Brings a loaded document to print layout at 100 percent and starts its pagination. The readable
// mode overwrites the page setup of every section, so such a document cannot go back to its real
// pages; a change of mode loads the file again. The width matters to the readable mode alone.
void PreparePreviewLayout(TDoc& doc, TPreviewMode mode, int32_t widthPx)
{
    if (mode == pmReadable) {
        // One page as wide as the panel and as tall as a page may be, without margins: the text runs
        // on as it reads, broken at the panel's width.
        const int32_t width = std::clamp(widthPx * kTwipsPerPixel, kMinPageSide, kMaxPageSide);
        for (auto& section : doc.Sections) {
            TPageParams& p = section->PageSetup;
            p.PageWidth = width;
            p.PageHeight = kMaxPageSide;
            p.LeftMargin = p.RightMargin = p.TopMargin = p.BottomMargin = 0;
            p.HeaderDistance = p.FooterDistance = 0;
            p.MirrorMargins = 0;
            p.TextWidth = width;
        }
        // Lines already broken to the old page width would not fit the new one, so they have to go
        // before pagination runs.
        DropAllLines(doc);
    }
    if (doc.ViewMode != TViewMode::PrintLayout)
        SetViewMode(doc, TViewMode::PrintLayout);
    doc.ZoomMode = zmPercent;
    // The flag covers just the SetZoom call; the push and the pop must stay paired around it.
    doc.PushFlagSet(TModeFlag::NoRepaintAfterZoom);
    // At 100 percent one pixel is 15 twips, so a readable page comes out exactly as wide as the
    // pixels asked for.
    SetZoom(doc, 100, nullptr);
    doc.PopFlag();
    ResetPageLayout(doc);
    Paginate(doc, 0, 0);
}

// Finds the zoom at which the first page fits the area with a gap on each side, never above 100. A
// page of 816 by 1056 pixels in an area of 400 by 600 gives 384 * 100 / 816 = 47 by width and 584
// * 100 / 1056 = 55 by height, so 47 is used. The other pages are shown at the same zoom even if
// their size differs.
int32_t PreviewFitZoom(TDoc& doc, int32_t width, int32_t height)
{
    const TRect page = PagePixelRect(doc, 0);
    if (page.Width() <= 0 || page.Height() <= 0)
        return 100;
    // The rectangle is measured at the document's current zoom, so it is first converted back to
    // its size at 100 percent.
    const int32_t laidOut = std::max(1, doc.Zoom);
    const int64_t pageW = int64_t(page.Width()) * 100 / laidOut,
                  pageH = int64_t(page.Height()) * 100 / laidOut;
    // The area less its gaps can be zero or negative in a very small panel; the lower bound of 1
    // keeps the quotient from going negative, and kMinZoom then sets the floor.
    const int64_t byWidth = int64_t(std::max(1, width - 2 * kPageGap)) * 100 / std::max<int64_t>(1, pageW);
    const int64_t byHeight = int64_t(std::max(1, height - 2 * kPageGap)) * 100 / std::max<int64_t>(1, pageH);
    return int32_t(std::clamp<int64_t>(std::min(byWidth, byHeight), kMinZoom, 100));
}

// Builds the rows in display order. Empty texts and a missing creation date keep their row, while
// the modification rows and the revision number are left out when they have nothing to tell. Plain
// text yields the creation row alone.
std::vector<TPropertyLine> PreviewPropertyLines(const TDoc& doc, bool plainText)
{
    const TDocProperties& p = doc.Properties;
    std::vector<TPropertyLine> lines;
    if (!plainText) {
        const std::pair<const char*, const std::u16string*> kTexts[]
            = { { "Title:", &p.Title }, { "Subject:", &p.Subject }, { "Author:", &p.Author },
                  { "Manager:", &p.Manager }, { "Company:", &p.Company }, { "Category:", &p.Category },
                  { "Keywords:", &p.Keywords }, { "Comment:", &p.Comments } };
        for (const auto& [label, value] : kTexts)
            lines.push_back({ label, Utf16ToUtf8(*value) });
    }
    lines.push_back({ "Created on:", DateText(p.CreationTime) });
    if (!plainText) {
        // A revision time equal to the creation time says nothing new, so it is skipped, and the
        // name of the last saver goes with it, as it is added just under that date.
        if (p.RevisionTime != 0 && p.RevisionTime != p.CreationTime) {
            lines.push_back({ "Last modified on:", DateText(p.RevisionTime) });
            if (!p.LastSavedBy.empty())
                lines.push_back({ "Last modified by:", Utf16ToUtf8(p.LastSavedBy) });
        }
        if (p.Revision >= 1)
            lines.push_back({ "Revision number:", std::to_string(p.Revision) });
    }
    return lines;
}

// ---------------------------------------------------------------------------------------------------
// The panel

TFilePreviewPanel::TFilePreviewPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FilePreviewPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    auto* row = new QHBoxLayout;
    caption_ = new QLabel(this);
    caption_->setObjectName(QStringLiteral("PreviewCaption"));
    modeCombo_ = new QComboBox(this);
    modeCombo_->setObjectName(QStringLiteral("PreviewMode"));
    // The item order must follow the values of TPreviewMode: the index is stored as it is and
    // Mode() casts it back.
    modeCombo_->addItems({ QStringLiteral("No preview"), QStringLiteral("Readable preview"),
        QStringLiteral("Page layout preview"), QStringLiteral("Document properties") });
    modeCombo_->setFixedWidth(140);
    // A stored byte beyond the last mode is read as pmProperties, here and in Mode(). The index is
    // set before the signal is connected, so opening the panel neither rewrites the setting nor
    // loads anything.
    modeCombo_->setCurrentIndex(std::min<int>(GetConfigMan().General().oDlgData[0], pmProperties));
    zoomButton_ = new QToolButton(this);
    zoomButton_->setObjectName(QStringLiteral("PreviewZoom"));
    zoomButton_->setToolTip(QStringLiteral("Preview"));
    zoomButton_->setText(QStringLiteral("\u2922"));
    zoomButton_->setFixedSize(26, 26);
    zoomButton_->setAutoRaise(true);
    // The mode is reached from the keyboard by its label, like the dialog's own fields.
    modeLabel_ = new QLabel(QStringLiteral("Pre&view:"), this);
    modeLabel_->setBuddy(modeCombo_);
    row->addWidget(caption_, 1);
    row->addWidget(modeLabel_);
    row->addWidget(modeCombo_);
    row->addWidget(zoomButton_);
    column->addLayout(row);
    auto* inner = new QHBoxLayout;
    inner->setSpacing(0);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("PreviewArea"));
    area_->setMinimumSize(160, 160);
    // The area is a plain widget; its painting, clicks and wheel are handled in eventFilter.
    area_->installEventFilter(this);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    inner->addWidget(area_, 1);
    inner->addWidget(scroll_);
    column->addLayout(inner, 1);
    setMinimumWidth(240);

    connect(modeCombo_, &QComboBox::currentIndexChanged, this, [this](int index) {
        uint8_t& stored = GetConfigMan().General().oDlgData[0];
        if (stored == uint8_t(index))
            return;
        // Stored before anything is reloaded, because ShowFile and Rebuild read the mode from the
        // setting through Mode(), not from the combo.
        stored = uint8_t(index);
        Trace("file preview: mode " + std::to_string(index));
        // A copy is needed because Clear empties lastName_. Without Clear, ShowFile would find the
        // same file already shown and keep the picture of the old mode.
        const QString name = lastName_;
        Clear();
        ShowFile(name);
        // Focus goes to the scroll bar so that the arrow and page keys scroll the text straight
        // after the choice.
        if (index == pmReadable || index == pmPageLayout)
            scroll_->setFocus();
    });
    connect(zoomButton_, &QToolButton::clicked, this, &TFilePreviewPanel::OpenBigPreview);
    // The pixels are not shifted; a new value just repaints the area, and PaintArea offsets its
    // content by the bar's value.
    connect(scroll_, &QScrollBar::valueChanged, area_, qOverload<>(&QWidget::update));
    Rebuild();
}

TFilePreviewPanel::~TFilePreviewPanel() = default;

TPreviewMode TFilePreviewPanel::Mode() const
{
    return TPreviewMode(std::min<int>(GetConfigMan().General().oDlgData[0], pmProperties));
}

// Loads nothing itself: ShowFile reads the flag to choose between the image loader and the
// document loader, and in picture mode the stored preview mode is ignored.
void TFilePreviewPanel::SetPictureMode(bool picture)
{
    pictureMode_ = picture;
    modeCombo_->setVisible(!picture);
    modeLabel_->setVisible(!picture);
}

QString TFilePreviewPanel::Caption() const
{
    return caption_->text();
}

// At least 1 by 1, so that scaling and snapshots never work with an empty size.
QSize TFilePreviewPanel::AreaSize() const
{
    return area_->size().expandedTo(QSize(1, 1));
}

void TFilePreviewPanel::Clear()
{
    // The layout belongs to the document, so it is released while the document still exists.
    if (doc_)
        FreeLayout(*doc_);
    doc_.reset();
    picture_ = QImage();
    thumb_ = QImage();
    pages_.clear();
    properties_.clear();
    hasPreview_ = false;
    lastName_.clear();
    Rebuild();
}

// Shows a file, or "(None)" when the name is empty, the mode is off or the load fails. A call that
// arrives while another is still loading is dropped, not queued.
void TFilePreviewPanel::ShowFile(const QString& file)
{
    if (busy_)
        return;
    busy_ = true;
    const fs::path path(file.toStdString());
    std::error_code ec;
    // The same name with a preview already up is not loaded again, so its scroll position
    // survives. A file whose preview failed is tried again, and resizeEvent clears hasPreview_ to
    // force a new load through this test.
    const bool same = hasPreview_ && file == lastName_ && !file.isEmpty() && fs::exists(path, ec);
    if (!same) {
        if (doc_)
            FreeLayout(*doc_);
        doc_.reset();
        picture_ = QImage();
        thumb_ = QImage();
        pages_.clear();
        properties_.clear();
        hasPreview_ = false;
        // "No preview" applies to documents; a picture dialog shows its picture whatever the
        // stored mode is.
        if (!file.isEmpty() && !(Mode() == pmNone && !pictureMode_)) {
            if (pictureMode_) {
                if (file.indexOf(QLatin1Char('*')) < 0 && file.indexOf(QLatin1Char('?')) < 0
                    && fs::is_regular_file(path, ec))
                    picture_.load(file);
                hasPreview_ = !picture_.isNull();
            } else if ((doc_ = LoadPreviewDocument(path, format_))) {
                const TPreviewMode mode = Mode();
                // For properties the texts are copied out and the document is dropped at once.
                // PaintArea and UpdateScrollRange take the null doc_ as the sign to work with rows
                // instead of pages.
                if (mode == pmProperties) {
                    properties_ = PreviewPropertyLines(*doc_, doc_->FormatCode == dfText);
                    FreeLayout(*doc_);
                    doc_.reset();
                } else {
                    // Remembered so that resizeEvent can tell whether the area's width has changed
                    // enough to need a new layout.
                    layoutWidth_ = AreaSize().width() - 2 * kReadableInset;
                    PreparePreviewLayout(*doc_, mode, layoutWidth_);
                    // Readable text was already broken to the panel's width, so it is painted
                    // unscaled; real pages are shrunk to fit.
                    zoom_ = mode == pmPageLayout
                        ? PreviewFitZoom(*doc_, AreaSize().width(), AreaSize().height())
                        : 100;
                }
                hasPreview_ = true;
            }
            if (hasPreview_)
                Trace("file preview: showing " + path.string());
        }
        scroll_->setValue(0);
    }
    // Set before Rebuild, which takes the picture's type from the file name, and set after a
    // failed load too.
    lastName_ = file;
    Rebuild();
    busy_ = false;
}

// Brings the caption, button and scroll bar in line with what is loaded, without loading anything,
// so it can be called again after a change of size.
void TFilePreviewPanel::Rebuild()
{
    if (!hasPreview_) {
        caption_->clear();
        zoomButton_->hide();
        scroll_->hide();
        area_->update();
        return;
    }
    // There is no big preview of the properties, so the button is hidden in that mode.
    zoomButton_->setVisible(pictureMode_ || Mode() != pmProperties);
    if (pictureMode_) {
        // The type is just the upper-case suffix; an 800 by 600 file named a.png reads "
        // (800x600), PNG".
        const QString type = QFileInfo(lastName_).suffix().toUpper();
        caption_->setText(
            QStringLiteral(" (%1x%2), %3").arg(picture_.width()).arg(picture_.height()).arg(type));
        // A picture larger than the area is scaled down to fit; a smaller one shows at its own size.
        const QSize area = AreaSize();
        // In an area of 200 by 300 a picture of 800 by 600 becomes 200 by 150. It is scaled from
        // picture_ each time, so repeated resizing does not blur it further.
        if (picture_.width() > area.width() || picture_.height() > area.height())
            thumb_ = picture_.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else
            thumb_ = picture_;
        scroll_->hide();
    } else {
        caption_->clear();
        scroll_->show();
        UpdateScrollRange();
    }
    area_->update();
}

// Paints a page at its first request and keeps the image. A page that cannot be painted is stored
// as a null image, which PaintArea takes as the end of the pages. The key is the index alone, so
// the cache must be emptied whenever the document or zoom_ changes.
const QImage& TFilePreviewPanel::PageImage(int32_t index)
{
    auto found = pages_.find(index);
    if (found != pages_.end())
        return found->second;
    QImage image;
    std::unique_ptr<TBitmap> bitmap;
    if (doc_ && PaintPagePicture(*doc_, index, zoom_, bitmap) && bitmap)
        image = ImageOfBitmap(*bitmap);
    return pages_.emplace(index, std::move(image)).first->second;
}

void TFilePreviewPanel::UpdateScrollRange()
{
    // Pages are laid out as they come into view: the range covers the pages known so far and grows
    // while the user scrolls on, so a long document does not hold up the dialog.
    int total = kPageGap;
    if (doc_) {
        // The count is taken once before the loop, so pages that appear while these are painted do
        // not lengthen it. At least one page is requested even if none is known yet.
        const int32_t known = std::max<int32_t>(1, PageCount(*doc_));
        for (int32_t i = 0; i < known; ++i)
            total += PageImage(i).height() + kPageGap;
        // One extra screen of range lets the user scroll past the known pages, which makes
        // PaintArea ask for the next ones. With two pages of 500 pixels and an area of 600, the
        // total is 8 + 508 + 508 = 1024, plus 600 while text remains, so the maximum is 1024
        // instead of 424.
        if (!IsMainTextDone(*doc_))
            total += AreaSize().height();
    } else {
        for (const int height : PropertyRowHeights(AreaSize().width()))
            total += height;
    }
    const int page = AreaSize().height();
    scroll_->setRange(0, std::max(0, total - page));
    // A tenth of the screen stays in view after a page step: 540 pixels in an area of 600, against
    // 30 for a single step.
    scroll_->setPageStep(page * 9 / 10);
    scroll_->setSingleStep(std::max(1, page / 20));
}

// Draws for both the widget and Snapshot. Each branch fills the whole rectangle first, which
// Snapshot relies on because its new image has undefined pixels.
void TFilePreviewPanel::PaintArea(QPainter& painter, const QSize& size)
{
    const QRect all(QPoint(0, 0), size);
    if (!hasPreview_) {
        painter.fillRect(all, palette().button());
        painter.setPen(palette().buttonText().color());
        painter.drawText(all, Qt::AlignCenter, QStringLiteral("(None)"));
        return;
    }
    if (pictureMode_) {
        painter.fillRect(all, palette().window());
        const QImage& shown = thumb_.isNull() ? picture_ : thumb_;
        painter.drawImage(
            QPoint((size.width() - shown.width()) / 2, (size.height() - shown.height()) / 2), shown);
        return;
    }
    const TPreviewMode mode = Mode();
    painter.fillRect(all, AreaColor(mode));
    if (!doc_) {
        // The document's properties: a label, a tab and the value; an empty value is "(None)". A
        // value wider than its column (a long date) wraps under itself, as a hanging indent.
        const std::vector<int> heights = PropertyRowHeights(size.width());
        // Tab, value width and row heights come from the same helpers that UpdateScrollRange uses,
        // so the rows drawn match the scroll range.
        const int tab = PropertyTab();
        const int line = fontMetrics().height() + 4;
        painter.setFont(font());
        int y = kPageGap - scroll_->value();
        for (size_t i = 0; i < properties_.size(); ++i) {
            const TPropertyLine& property = properties_[i];
            painter.setPen(Qt::black);
            painter.drawText(
                QRect(kPageGap, y, tab, line), Qt::AlignVCenter, QString::fromStdString(property.label));
            if (property.value.empty())
                painter.setPen(QColor(kNoneColor));
            painter.drawText(QRect(kPageGap + tab, y + 2, PropertyValueWidth(size.width()), heights[i]),
                Qt::AlignTop | Qt::TextWordWrap,
                property.value.empty() ? QStringLiteral("(None)") : QString::fromStdString(property.value));
            y += heights[i];
        }
        return;
    }
    int y = kPageGap - scroll_->value();
    // Painting can cause more pages to be laid out, so the count is compared after the loop and
    // the range is extended if it has grown.
    const int before = PageCount(*doc_);
    for (int32_t i = 0; y < size.height(); ++i) {
        const QImage& page = PageImage(i);
        // The loop has no page count as its limit: it stops when the area is full or here, at the
        // first page that gives no image.
        if (page.isNull())
            break;
        // Pages above the visible part are still requested, because their heights are needed to
        // place the ones below.
        if (y + page.height() > 0) {
            const int x = mode == pmReadable ? kReadableInset : (size.width() - page.width()) / 2;
            if (mode == pmPageLayout) {
                painter.setPen(Qt::black);
                // The frame lies just outside the page: for a page 100 pixels wide at x = 50, its
                // lines fall on 49 and 150.
                painter.drawRect(QRect(x - 1, y - 1, page.width() + 1, page.height() + 1));
            }
            painter.drawImage(QPoint(x, y), page);
        }
        y += page.height() + kPageGap;
    }
    if (PageCount(*doc_) != before)
        UpdateScrollRange();
}

int TFilePreviewPanel::PropertyTab() const
{
    // Measured from one long label instead of all of them; a longer label added to
    // PreviewPropertyLines would run into the values unless this text changes too.
    return fontMetrics().horizontalAdvance(QStringLiteral("Last modified on:")) + 16;
}

int TFilePreviewPanel::PropertyValueWidth(int areaWidth) const
{
    // With a tab of 120 in an area of 300, 164 pixels remain. The minimum of 40 keeps wrapping
    // possible in a very narrow panel.
    return std::max(40, areaWidth - PropertyTab() - 2 * kPageGap);
}

// Must measure exactly what PaintArea draws, with the same "(None)" text, wrapping and width, or
// rows would overlap and the scroll range would be wrong.
std::vector<int> TFilePreviewPanel::PropertyRowHeights(int areaWidth) const
{
    const int width = PropertyValueWidth(areaWidth);
    std::vector<int> heights;
    for (const TPropertyLine& property : properties_) {
        const QString value
            = property.value.empty() ? QStringLiteral("(None)") : QString::fromStdString(property.value);
        // The rectangle is made so tall that just its width limits the text.
        const QRect needed = fontMetrics().boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, value);
        heights.push_back(std::max(fontMetrics().height(), needed.height()) + 4);
    }
    return heights;
}

QImage TFilePreviewPanel::Snapshot()
{
    QImage image(AreaSize(), QImage::Format_RGB32);
    QPainter painter(&image);
    PaintArea(painter, image.size());
    return image;
}

bool TFilePreviewPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_) {
        switch (event->type()) {
        case QEvent::Paint: {
            QPainter painter(area_);
            PaintArea(painter, area_->size());
            // Returning true keeps the area's own paint handling from running after this one.
            return true;
        }
        case QEvent::MouseButtonPress:
            if (scroll_->isVisible())
                scroll_->setFocus();
            break;
        case QEvent::MouseButtonDblClick:
            OpenBigPreview();
            return true;
        case QEvent::Wheel:
            // The scroll bar turns the wheel movement into a new value, and that change repaints
            // the area.
            if (scroll_->isVisible())
                QCoreApplication::sendEvent(scroll_, event);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A picture is just scaled anew. A laid-out document is loaded again when the area's width differs
// from the one laid out by more than 2 pixels; a change in height alone does not refit the pages.
void TFilePreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!hasPreview_)
        return;
    if (pictureMode_) {
        Rebuild();
        return;
    }
    // The readable text and the fitted pages follow the panel's new size.
    if (doc_ && std::abs(AreaSize().width() - 2 * kReadableInset - layoutWidth_) > 2) {
        const QString name = lastName_;
        // Makes ShowFile treat the file as not shown, so it loads and lays it out afresh at the
        // new width.
        hasPreview_ = false;
        ShowFile(name);
    }
}

void TFilePreviewPanel::OpenBigPreview()
{
    if (!hasPreview_)
        return;
    if (pictureMode_) {
        // The full-size image is passed on, not the thumbnail, so the window can show more detail
        // than the panel.
        ShowPicturePreview(picture_, lastName_, true, window());
        return;
    }
    if (Mode() == pmProperties)
        return;
    // A second copy is loaded because the panel's own may have had its page setup replaced for
    // readable text and stays in use there.
    std::unique_ptr<TDoc> full = LoadPreviewDocument(fs::path(lastName_.toStdString()), format_);
    if (!full)
        return;
    // The width of 0 is not used in page layout mode.
    PreparePreviewLayout(*full, pmPageLayout, 0);
    ShowDocPreview(*full, window());
    // ShowDocPreview returns after its window has closed, so nothing paints from the layout any
    // more when it is freed.
    FreeLayout(*full);
}

// ---------------------------------------------------------------------------------------------------
// The big previews

namespace {

// The modal picture window: a click or Escape closes it; sizeable, it keeps the picture's aspect.
class TImagePreviewForm final : public QDialog {
public:
    TImagePreviewForm(const QImage& picture, bool sizeable, QWidget* parent)
        : QDialog(parent, sizeable ? Qt::Window : Qt::FramelessWindowHint | Qt::Dialog)
        , picture_(picture)
        , sizeable_(sizeable)
    {
        setObjectName(QStringLiteral("ImagePreviewForm"));
        const QRect screen
            = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
                  ->availableGeometry();
        QSize size = picture.size();
        if (sizeable) {
            // Fitted into the screen less 50 pixels each way, never enlarged, at least 120 wide.
            const QSize room = screen.size() - QSize(50, 50);
            // A picture of 4000 by 3000 on a screen of 1920 by 1080 has room for 1870 by 1030; the
            // factors are 1, 0.4675 and 0.343, and the smallest gives about 1373 by 1030.
            double factor = std::min({ 1.0, double(room.width()) / std::max(1, picture.width()),
                double(room.height()) / std::max(1, picture.height()) });
            size = QSize(int(picture.width() * factor), int(picture.height() * factor));
            // The minimum width overrides the ban on enlarging: a picture of 60 by 40 opens at 120
            // by 80.
            if (size.width() < 120) {
                factor = 120.0 / std::max(1, picture.width());
                size = QSize(120, int(picture.height() * factor));
            }
        } else {
            size = size.boundedTo(screen.size());
        }
        resize(size.expandedTo(QSize(1, 1)));
        move(screen.center() - rect().center());
        UpdateCaption();
    }

    // Derived from the width alone, which is enough while the aspect is kept: 1373 pixels for a
    // 4000 pixel picture reads 34.
    int ZoomPercent() const { return picture_.width() > 0 ? width() * 100 / picture_.width() : 100; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture is stretched to the whole window without a check of its own; resizeEvent is
        // what keeps it undistorted.
        if (sizeable_)
            painter.drawImage(rect(), picture_);
        else
            painter.drawImage(QPoint(0, 0), picture_);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        if (!sizeable_ || adjusting_ || picture_.isNull())
            return;
        // The picture's aspect is kept: the side the user changed more leads.
        adjusting_ = true;
        // The first event carries no valid old size; using the new one makes both differences 0,
        // so the width leads.
        const QSize old = event->oldSize().isValid() ? event->oldSize() : event->size();
        const QSize now = event->size();
        const bool byWidth = std::abs(now.width() - old.width()) >= std::abs(now.height() - old.height());
        // If a 400 by 300 picture's window is dragged from 400 by 300 to 500 by 310, the width
        // changed more, so the factor is 1.25 and the window becomes 500 by 375.
        const double factor = byWidth ? double(std::max(120, now.width())) / picture_.width()
                                      : double(now.height()) / picture_.height();
        // This resize triggers another resizeEvent; adjusting_ makes that one return early instead
        // of adjusting again.
        resize(std::max(120, int(picture_.width() * factor)), std::max(1, int(picture_.height() * factor)));
        adjusting_ = false;
        UpdateCaption();
    }
    void mousePressEvent(QMouseEvent*) override { accept(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape)
            reject();
        else
            QDialog::keyPressEvent(event);
    }

private:
    void UpdateCaption() { setWindowTitle(QStringLiteral("Preview (zoom: %1%)").arg(ZoomPercent())); }

    QImage picture_;
    bool sizeable_;
    bool adjusting_ = false;
};

// The modal document window: every page white on the palette's background, scrolled by keys.
class TDocPreviewForm final : public QDialog {
public:
    // Keeps a reference, so the document must outlive the window, and it must already be in page
    // layout at 100 percent.
    TDocPreviewForm(TDoc& doc, QWidget* parent)
        : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
        , doc_(doc)
    {
        setObjectName(QStringLiteral("DocPreviewForm"));
        const QRect screen
            = (parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen())
                  ->availableGeometry();
        // The window is still hidden here, so Qt delivers the resize event when it is shown, by
        // which time scroll_ exists.
        setGeometry(screen);
        scroll_ = new QScrollBar(Qt::Vertical, this);
        connect(scroll_, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        scroll_->setGeometry(width() - scroll_->sizeHint().width(), 0, scroll_->sizeHint().width(), height());
        int total = kPageGap;
        // Unlike the panel, this window lays out every page up front, so the scroll range is exact
        // from the start and paintEvent can rely on the page count.
        PaginateToEnd(doc_);
        for (int32_t i = 0; i < PageCount(doc_); ++i)
            total += PagePixelRect(doc_, i).Height() + kPageGap;
        scroll_->setRange(0, std::max(0, total - height()));
        scroll_->setPageStep(height() * 9 / 10);
        scroll_->setSingleStep(std::max(1, height() / 20));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
        int y = kPageGap - scroll_->value();
        for (int32_t i = 0; i < PageCount(doc_) && y < height(); ++i) {
            const TRect r = PagePixelRect(doc_, i);
            // Heights come from the layout, so pages above the view are skipped without being
            // painted. Visible ones are painted anew each time, as nothing is cached here.
            if (y + r.Height() > 0) {
                std::unique_ptr<TBitmap> bitmap;
                // The fixed 100 must match the zoom set by PreparePreviewLayout, or the images
                // would not fit the heights measured by PagePixelRect.
                if (PaintPagePicture(doc_, i, 100, bitmap) && bitmap) {
                    const QImage page = ImageOfBitmap(*bitmap);
                    // Centred in the part left of the scroll bar, not in the whole window.
                    const int x = (width() - scroll_->width() - page.width()) / 2;
                    painter.drawImage(QPoint(x, y), page);
                    painter.setPen(Qt::black);
                    painter.drawRect(QRect(x - 1, y - 1, page.width() + 1, page.height() + 1));
                }
            }
            y += r.Height() + kPageGap;
        }
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A click on a page or the background closes the window; one over the scroll bar must not.
        if (!scroll_->geometry().contains(event->position().toPoint()))
            accept();
    }
    // The keys are translated into scroll bar actions, which stay within its range and repaint the
    // window through its valueChanged signal.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Escape:
            reject();
            return;
        case Qt::Key_PageUp:
            scroll_->triggerAction(QAbstractSlider::SliderPageStepSub);
            return;
        case Qt::Key_PageDown:
            scroll_->triggerAction(QAbstractSlider::SliderPageStepAdd);
            return;
        case Qt::Key_Home:
            scroll_->setValue(0);
            return;
        case Qt::Key_End:
            scroll_->setValue(scroll_->maximum());
            return;
        case Qt::Key_Up:
            scroll_->triggerAction(QAbstractSlider::SliderSingleStepSub);
            return;
        case Qt::Key_Down:
            scroll_->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            return;
        default:
            QDialog::keyPressEvent(event);
        }
    }

private:
    TDoc& doc_;
    QScrollBar* scroll_;
};

} // namespace

void ShowPicturePreview(const QImage& picture, const QString& file, bool sizeable, QWidget* parent)
{
    // A null picture has no size to scale or take an aspect from, so no window is opened for it.
    if (picture.isNull())
        return;
    TImagePreviewForm form(picture, sizeable, parent);
    // The visible title remains the zoom caption, because Qt derives a title from the file path
    // just when none has been set.
    form.setWindowFilePath(file);
    form.exec();
}

// Blocks until the window is closed. The caller keeps ownership of the document and frees its
// layout afterwards.
void ShowDocPreview(TDoc& doc, QWidget* parent)
{
    TDocPreviewForm form(doc, parent);
    form.exec();
}

} // namespace vel
