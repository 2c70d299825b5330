/*
 * Runs the envelope dialog and its print dialog, and connects both to the envelope commands.
 * TEnvelopeForm edits the configured envelope options in place: ControlChange writes the changed
 * control's value into them, then UpdateControls reads them back into the widgets, and the
 * miniature and feed pictures repaint from the same options. The texts stay in the memos and the
 * picked address list until Deliveries and ReturnAddress collect them. From those texts the form
 * previews, prints, or fills an insertion that the command receives after the dialog has closed.
 * ready_ guards the loop between the two update methods, so programmatic changes don't count as
 * user input.
 */
#include "ui/editing/envelopes/EnvelopeForm.h"

#include "commands/handlers/EnvelopeHandlers.h"
#include "commands/handlers/FormatHandlers.h"
#include "commands/manager/CommandManager.h"
#include "document/doc/Doc.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/pages/Paginate.h"
#include "document/measurement/MeasureUnits.h"
#include "document/pages/PaperSizes.h"
#include "document/paint/view/ViewPainter.h"
#include "document/styles/Style.h"
#include "document/styles/StyleList.h"
#include "editing/envelopes/Envelope.h"
#include "editing/sections/HeaderFooterEditing.h"
#include "editing/selection/DocRanges.h"
#include "editing/selection/Selection.h"
#include "editing/selection/SelectionQueries.h"
#include "editing/selection/SelectionRepaint.h"
#include "formats/envelopes/EnvelopeDocs.h"
#include "formats/export/print/EnvelopePrint.h"
#include "platform/TextConv.h"
#include "platform/graphics/Bitmap.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/settings/ConfigMan.h"
#include "services/texts/UiTexts.h"
#include "ui/editing/formatting/FontFormatForm.h"
#include "ui/formats/addressbook/AddressBookForms.h"
#include "ui/formats/export/print/PackLayoutTexts.h"
#include "ui/formats/export/print/PrinterGroup.h"
#include "ui/formats/filecommands/DocPreviewer.h"
#include "ui/formats/filecommands/FilePreviewPanel.h"
#include "ui/widgets/UpDownEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

// Ids that UiText turns into the messages, hints and label patterns of this form.
constexpr int kTextCannotInitPrinter = 513;
constexpr int kTextOfWidth = 978;
constexpr int kTextOfHeight = 979;
constexpr int kTextNoReturnAddress = 980;
constexpr int kTextSelectDelivery = 981;
constexpr int kTextSelectDeliveries = 982;
constexpr int kTextSelectReturn = 983;
constexpr int kTextAddressesSelected = 993;
constexpr int kTextNoAddressesSelected = 994;
constexpr int kTextPreview = 198;
// Counted in memo characters, where a line break is one character, not in the stored form, where
// it is two.
constexpr int kMaxReturnAddress = 512;
// The id GetPaperSizeName takes for the extra list entry shown when the sides match none of the
// listed envelopes.
constexpr int kCustomSizeEntry = 36;

// The length is passed along, so the view needs no terminating zero.
QString Q(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

std::u16string U(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

// The stored return address keeps its lines joined by "||".
QString MemoOfStored(const std::u16string& stored)
{
    return Q(stored).replace(QStringLiteral("||"), QStringLiteral("\n"));
}

// The inverse of MemoOfStored: "A\nB" is stored as "A||B". Carriage returns go first, so that a
// "\r\n" pair doesn't leave a stray one in front of the separator.
std::u16string StoredOfMemo(const QString& memo)
{
    QString text = memo;
    text.remove(QChar('\r'));
    return U(text.replace(QChar('\n'), QStringLiteral("||")));
}

// A share of a length given in hundredths of a percent.
int32_t MulDivTwips(int32_t length, int32_t hundredthsPercent)
{
    // The product is formed in 64 bits so that it can't overflow before the division, which
    // truncates. A length of 12000 at 2500 (25.00 %) gives 3000.
    return int32_t(int64_t(length) * hundredthsPercent / 10000);
}

// A reference into the live configuration, not a copy: what the form writes through it takes
// effect at once, and closing the dialog doesn't take it back.
TEnvelopeOptions& Options()
{
    return GetConfigMan().envelopes;
}

QImage ImageOfBitmap(const TBitmap& bitmap)
{
    // The QImage constructor merely wraps the bitmap's rows, so copy() is needed to give the image
    // its own pixels. Without it the picture would point into freed memory once PreviewPicture's
    // bitmap is gone.
    return QImage(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
        bitmap.Stride(), QImage::Format_RGB32)
        .copy();
}

// A small picture of an envelope in a printer's feed slot: the slot, the envelope at its place
// (long edge first for methods 0-2, short edge first for 3-5), its stamp corner shown when it lies
// face up and hidden (dashed) when face down, and the arrow of the feed.
void DrawFeedPicture(QPainter& p, const QRect& box, int method, bool faceUp)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // For a 40 by 44 box the slot is 28 by 30 pixels. A long-edge envelope then measures 21 by 12
    // and a short-edge one 11 by 22, by the integer divisions below.
    const QRect slot = box.adjusted(6, 10, -6, -4);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawLine(slot.left(), slot.top(), slot.left(), slot.bottom());
    p.drawLine(slot.right(), slot.top(), slot.right(), slot.bottom());
    const bool longFirst = method < 3;
    const int w = longFirst ? slot.width() * 3 / 4 : slot.width() * 2 / 5;
    const int h = longFirst ? slot.height() * 2 / 5 : slot.height() * 3 / 4;
    // Within each group of three the methods go left, centre, right: method 4 is short edge first
    // (4 >= 3) in the centre column (4 % 3 = 1).
    const int column = method % 3;
    const int x = column == 0 ? slot.left() + 1 : column == 1 ? slot.center().x() - w / 2 : slot.right() - w;
    const QRect envelope(x, slot.bottom() - h, w, h);
    p.setBrush(Qt::white);
    p.setPen(QPen(Qt::black, 1, faceUp ? Qt::SolidLine : Qt::DashLine));
    p.drawRect(envelope);
    if (faceUp) {
        // A quarter of the shorter side, but at least 3 pixels, or the stamp would nearly vanish:
        // an 11 pixel wide envelope would get just 2.
        const int s = std::max(3, std::min(w, h) / 4);
        p.fillRect(QRect(envelope.right() - s - 1, envelope.top() + 2, s, s), Qt::darkRed);
    }
    p.setPen(QPen(Qt::darkBlue, 1));
    const int ax = envelope.center().x();
    // The shaft runs from above the envelope to the top of the box. The two short strokes start at
    // its upper end, so the arrow points up, away from the envelope.
    p.drawLine(ax, box.top() + 2, ax, envelope.top() - 2);
    p.drawLine(ax, box.top() + 2, ax - 3, box.top() + 5);
    p.drawLine(ax, box.top() + 2, ax + 3, box.top() + 5);
    p.restore();
}

} // namespace

// The miniature envelope: the envelope without margins, short lines where the return address goes
// (unless omitted), longer ones where the delivery address goes and a stamp box at the top right.
class TEnvelopePreviewBox final : public QWidget {
public:
    TEnvelopePreviewBox(TEnvelopeForm& form, QWidget* parent)
        : QWidget(parent)
        , form_(form)
    {
        setObjectName("PreviewPaintBx");
        setMinimumSize(180, 110);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The geometry is worked out anew from the options at each paint, so after a change of the
    // options a plain update() is enough to bring the miniature up to date.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        const TEnvelopeGeometry g = EnvelopeGeometryOf(Options());
        // The smaller of the two ratios keeps the envelope's proportions and fits it both ways,
        // with 8 pixels left free on each side of the tighter direction.
        const double scale = std::min((width() - 16) / double(g.Width), (height() - 16) / double(g.Height));
        const int w = int(g.Width * scale), h = int(g.Height * scale);
        const QRect envelope((width() - w) / 2, (height() - h) / 2, w, h);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(envelope);
        const int stamp = std::max(6, h / 5);
        p.setBrush(Qt::NoBrush);
        p.drawRect(envelope.right() - stamp - 4, envelope.top() + 4, stamp * 4 / 5, stamp);
        // Draws `count` lines `gap` pixels apart. Those with an odd index are a fifth shorter, so
        // that they look like text: a length of 60 gives 60, 48, 60.
        auto lines = [&](int left, int top, int count, int length, int gap) {
            for (int i = 0; i < count; ++i)
                p.drawLine(left, top + i * gap, left + length - (i % 2) * length / 5, top + i * gap);
        };
        p.setPen(QPen(Qt::darkGray, 1));
        // flags[0] is the "Omit" choice. The lower bounds on length and gap keep the lines apart
        // when the miniature is small.
        if (!Options().flags[0])
            lines(envelope.left() + int(g.ReturnLeft * scale), envelope.top() + int(g.ReturnTop * scale) + 2,
                3, std::max(8, w / 5), std::max(3, h / 18));
        p.setPen(QPen(Qt::black, 2));
        lines(envelope.left() + int(g.DeliveryLeft * scale), envelope.top() + int(g.DeliveryTop * scale), 3,
            std::max(12, w / 3), std::max(4, h / 12));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            form_.ShowPreview();
    }

private:
    TEnvelopeForm& form_;
};

// One feed method's picture; the chosen one is drawn on the highlight colour.
class TFeedBox final : public QWidget {
public:
    // `method` counts from 0 and is the value kept in flags[1], while the object names count from
    // 1: method 0 is "Feed1LstBx".
    TFeedBox(TEnvelopeForm& form, int method, QWidget* parent)
        : QWidget(parent)
        , form_(form)
        , method_(method)
    {
        setObjectName(QStringLiteral("Feed%1LstBx").arg(method + 1));
        setFixedSize(40, 44);
        setFocusPolicy(Qt::NoFocus);
    }
    int Method() const { return method_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const bool chosen = Options().flags[1] == method_;
        p.fillRect(rect(), chosen ? palette().highlight() : palette().base());
        DrawFeedPicture(p, rect(), method_, Options().flags[2] != 0);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The box passes itself as the sender. ControlChange recognises it by its type and takes
        // the method from it, so no separate signal is needed.
        if (event->button() == Qt::LeftButton)
            form_.ControlChange(this);
    }

private:
    TEnvelopeForm& form_;
    int method_;
};

// Builds the widgets, lays them out, connects the choice controls, then looks for envelopes in the
// document and fills everything through UpdateControls. `doc` may be null; the document is then
// not searched and the third addressee choice gets no envelopes from it.
TEnvelopeForm::TEnvelopeForm(TDoc* doc, QWidget* parent)
    : TFormEx(parent)
    , doc_(doc)
{
    setWindowTitle(tr("Envelopes"));
    SetHelpTopic(kHelpTopic);
    TEnvelopeOptions& o = Options();

    AddresseeRadBtn1 = new QRadioButton(tr("Create envelope for a &single addressee"), this);
    AddresseeRadBtn2 = new QRadioButton(tr("Create envelopes for &multiple addressees"), this);
    AddresseeRadBtn3 = new QRadioButton(tr("Print envelope(s) selected in the document"), this);
    AddresseeRadBtn1->setChecked(true);
    DelivAddrLbl = new QLabel(tr("<b>&Delivery address:</b>"), this);
    DelivAddrMemo = new QPlainTextEdit(this);
    DelivAddrMemo->setObjectName("DelivAddrMemo");
    DelivAddrLbl->setBuddy(DelivAddrMemo);
    DelivAddr2Lbl = new QLabel(tr("<b>&Delivery addresses:</b>"), this);
    MailListEdt = new QLineEdit(this);
    MailListEdt->setReadOnly(true);
    DelivAddr2Lbl->setBuddy(MailListEdt);
    DelivAddr3Lbl = new QLabel(tr("Envelopes will be printed for all selected addresses."), this);
    RetAddrLbl = new QLabel(tr("<b>&Return address:</b>"), this);
    OmitChkBx = new QCheckBox(tr("&Omit"), this);
    RetAddrMemo = new QPlainTextEdit(this);
    RetAddrMemo->setObjectName("RetAddrMemo");
    RetAddrLbl->setBuddy(RetAddrMemo);
    // The separators become line breaks before the cut, so the limit counts characters as the memo
    // shows them. The text is set before the handler below is connected, so that handler doesn't
    // run for it.
    RetAddrMemo->setPlainText(MemoOfStored(o.retAddr).left(kMaxReturnAddress));
    connect(RetAddrMemo, &QPlainTextEdit::textChanged, this, [this] {
        // The memo holds at most 512 characters.
        const QString text = RetAddrMemo->toPlainText();
        if (text.size() > kMaxReturnAddress) {
            // Setting the text would emit textChanged again from within its own handler.
            // setPlainText also puts the cursor at the start, so it is moved to the end for typing
            // to go on there.
            QSignalBlocker block(RetAddrMemo);
            RetAddrMemo->setPlainText(text.left(kMaxReturnAddress));
            RetAddrMemo->moveCursor(QTextCursor::End);
        }
    });

    // The order is that of PictureBtns: 0 to 2 are the address buttons, whose index ChooseAddress
    // receives, and 3 opens the preview.
    const int hints[4] = { kTextSelectDelivery, kTextSelectDeliveries, kTextSelectReturn, kTextPreview };
    for (int i = 0; i < 4; ++i) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setIcon(
            style()->standardIcon(i == 3 ? QStyle::SP_FileDialogContentsView : QStyle::SP_DirHomeIcon));
        button->setToolTip(QString::fromUtf8(UiText(hints[i])));
        button->setObjectName(QStringLiteral("PictureBtn%1").arg(i + 1));
        PictureBtns[size_t(i)] = button;
        if (i < 3)
            connect(button, &QToolButton::clicked, this, [this, i] { ChooseAddress(i); });
        else
            connect(button, &QToolButton::clicked, this, [this] { ShowPreview(); });
    }

    OptGrpBx = new QGroupBox(tr("Options"), this);
    SizeCmbBx = new QComboBox(OptGrpBx);
    SizeCmbBx->setObjectName("SizeCmbBx");
    // Entry i stands for paper size kFirstEnvelopeSize + i. ControlChange and UpdateControls
    // convert with the same offset and the same count of 22, so the three places must change
    // together.
    for (int i = kFirstEnvelopeSize; i < kFirstEnvelopeSize + 22; ++i)
        SizeCmbBx->addItem(QString::fromStdString(GetPaperSizeName(i, false)));
    // Makes one number edit of the options group. With `measure` the limits come in twips and are
    // converted to the user's unit; otherwise they are hundredths of a percent and are used as
    // they are.
    auto makeEdit = [this](const char* name, int min, int max, bool measure) {
        auto* edit = new TUpDownEdit(OptGrpBx);
        edit->setObjectName(name);
        // Both keep hundredths: of the measurement unit, and of a percent.
        edit->SetSepDigits(2);
        if (measure) {
            edit->SetRange(TwipsToUnits(min), TwipsToUnits(max));
            edit->ShowUnitSuffix();
            // With two decimal digits kept, a step of 10 is 0.10 of the unit, and the 100 of the
            // other branch is 1.00 %.
            edit->Increment = 10;
        } else {
            edit->SetRange(min, max);
            edit->SetTailString(QStringLiteral("%"));
            edit->Increment = 100;
        }
        connect(edit, &TValEdit::ValChanged, this, [this, edit] { ControlChange(edit); });
        return edit;
    };
    WidthUpDnEdt = makeEdit("WidthUpDnEdt", kMinPageSide, kMaxPageSide, true);
    HeightUpDnEdt = makeEdit("HeightUpDnEdt", kMinPageSide, kMaxPageSide, true);
    // Positions are shares of the envelope's side: 0 to 8000 is 0 to 80 %. The delivery address
    // starts at least 40 % down and the return address at most 20 % down, so their tops can't
    // change places.
    DelivAddrLeftUpDnEdt = makeEdit("DelivAddrLeftUpDnEdt", 0, 8000, false);
    DelivAddrTopUpDnEdt = makeEdit("DelivAddrTopUpDnEdt", 4000, 8000, false);
    RetAddrLeftUpDnEdt = makeEdit("RetAddrLeftUpDnEdt", 0, 8000, false);
    RetAddrTopUpDnEdt = makeEdit("RetAddrTopUpDnEdt", 0, 2000, false);
    for (QLabel*& label : PercentLbls)
        label = new QLabel(OptGrpBx);
    DelivAddrFntBtn = new QPushButton(tr("&Font..."), OptGrpBx);
    RetAddrFntBtn = new QPushButton(tr("Fo&nt..."), OptGrpBx);
    connect(DelivAddrFntBtn, &QPushButton::clicked, this, [this] { AddrFntBtnClick(kEnvelopeAddressStyle); });
    connect(RetAddrFntBtn, &QPushButton::clicked, this, [this] { AddrFntBtnClick(kEnvelopeReturnStyle); });

    auto* options = new QGridLayout(OptGrpBx);
    auto addRow = [&](int row, const QString& text, QWidget* edit, QWidget* extra) {
        auto* label = new QLabel(text, OptGrpBx);
        label->setBuddy(edit);
        options->addWidget(label, row, 0);
        options->addWidget(edit, row, 1);
        if (extra)
            options->addWidget(extra, row, 2);
    };
    addRow(0, tr("Envelope si&ze:"), SizeCmbBx, nullptr);
    // Adding the box again takes it out of the single cell addRow gave it and lets it span the
    // three columns to the right of the label.
    options->addWidget(SizeCmbBx, 0, 1, 1, 3);
    addRow(1, tr("&Width:"), WidthUpDnEdt, nullptr);
    addRow(2, tr("&Height:"), HeightUpDnEdt, nullptr);
    options->addWidget(new QLabel(tr("<b>Delivery address</b>"), OptGrpBx), 3, 0, 1, 2);
    options->addWidget(DelivAddrFntBtn, 3, 2);
    // PercentLbls goes delivery left, delivery top, return left, return top. UpdateControls fills
    // the labels in this order.
    addRow(4, tr("From &left:"), DelivAddrLeftUpDnEdt, PercentLbls[0]);
    addRow(5, tr("From &top:"), DelivAddrTopUpDnEdt, PercentLbls[1]);
    options->addWidget(new QLabel(tr("<b>Return address</b>"), OptGrpBx), 6, 0, 1, 2);
    options->addWidget(RetAddrFntBtn, 6, 2);
    addRow(7, tr("From l&eft:"), RetAddrLeftUpDnEdt, PercentLbls[2]);
    addRow(8, tr("From to&p:"), RetAddrTopUpDnEdt, PercentLbls[3]);

    PreviewPaintBx = new TEnvelopePreviewBox(*this, this);
    auto* feedPanel = new QWidget(this);
    feedPanel->setObjectName("FeedPanel");
    auto* feedLayout = new QGridLayout(feedPanel);
    feedLayout->setContentsMargins(0, 0, 0, 0);
    feedLayout->addWidget(new QLabel(tr("Feed method:"), feedPanel), 0, 0, 1, 6);
    for (int m = 0; m < 6; ++m) {
        // The array index equals the feed method, and so does the column in the layout.
        FeedLstBxs[size_t(m)] = new TFeedBox(*this, m, feedPanel);
        feedLayout->addWidget(FeedLstBxs[size_t(m)], 1, m);
    }
    // Radio buttons with the same parent exclude one another. These two belong to feedPanel and
    // the addressee buttons to the form, so choosing a side doesn't clear the addressee choice.
    FaceUpRadBtn = new QRadioButton(tr("Face &up"), feedPanel);
    FaceDnRadBtn = new QRadioButton(tr("Fa&ce down"), feedPanel);
    feedLayout->addWidget(FaceUpRadBtn, 2, 0, 1, 3);
    feedLayout->addWidget(FaceDnRadBtn, 2, 3, 1, 3);

    PrintBtn = new QPushButton(tr("Print"), this);
    PrintBtn->setDefault(true);
    AddToDocBtn = new QPushButton(tr("&Add to Document"), this);
    CloseBtn = new QPushButton(tr("Close"), this);
    for (QPushButton* b : { PrintBtn, AddToDocBtn, CloseBtn })
        connect(b, &QPushButton::clicked, this, [this, b] { OKBtnClick(b); });

    // The addresses at the left, the options and the preview at the right.
    auto* left = new QVBoxLayout();
    left->addWidget(AddresseeRadBtn1);
    left->addWidget(AddresseeRadBtn2);
    left->addWidget(AddresseeRadBtn3);
    auto* delivHead = new QHBoxLayout();
    delivHead->addWidget(DelivAddrLbl);
    delivHead->addWidget(DelivAddr2Lbl);
    delivHead->addWidget(PictureBtns[0]);
    delivHead->addStretch();
    left->addLayout(delivHead);
    left->addWidget(DelivAddrMemo, 2);
    auto* listRow = new QHBoxLayout();
    listRow->addWidget(MailListEdt);
    listRow->addWidget(PictureBtns[1]);
    left->addLayout(listRow);
    left->addWidget(DelivAddr3Lbl);
    auto* retHead = new QHBoxLayout();
    retHead->addWidget(RetAddrLbl);
    retHead->addWidget(PictureBtns[2]);
    retHead->addStretch();
    retHead->addWidget(OmitChkBx);
    left->addLayout(retHead);
    left->addWidget(RetAddrMemo, 1);

    auto* right = new QVBoxLayout();
    right->addWidget(OptGrpBx);
    auto* previewHead = new QHBoxLayout();
    previewHead->addWidget(PictureBtns[3]);
    // Kept as a member because UpdateControls hides it together with the preview.
    previewLbl_ = new QLabel(tr("Preview:"), this);
    previewHead->addWidget(previewLbl_);
    previewHead->addStretch();
    right->addLayout(previewHead);
    right->addWidget(PreviewPaintBx, 1);
    right->addWidget(feedPanel);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(PrintBtn);
    buttons->addWidget(AddToDocBtn);
    buttons->addWidget(CloseBtn);
    right->addLayout(buttons);

    auto* main = new QHBoxLayout(this);
    main->addLayout(left, 1);
    main->addLayout(right, 1);

    // One click toggles two buttons, the old one off and the new one on. Acting on the "on" signal
    // alone makes ControlChange run once for each switch.
    for (QRadioButton* r : { AddresseeRadBtn1, AddresseeRadBtn2, AddresseeRadBtn3 })
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (on)
                ControlChange(r);
        });
    connect(OmitChkBx, &QCheckBox::toggled, this, [this] { ControlChange(OmitChkBx); });
    // activated comes from the user's choice and not from setCurrentIndex, so filling the box in
    // UpdateControls doesn't come back as a change of size.
    connect(SizeCmbBx, &QComboBox::activated, this, [this] { ControlChange(SizeCmbBx); });
    for (QRadioButton* r : { FaceUpRadBtn, FaceDnRadBtn })
        connect(r, &QRadioButton::toggled, this, [this, r](bool on) {
            if (on)
                ControlChange(r);
        });

    // A document whose last pages are envelopes, with nothing selected, offers to print them.
    if (doc_ && CaretStory(*doc_) == stMain) {
        envelopeFound_ = EnvelopeSelected(*doc_);
        if (!envelopeFound_ && !HasSelection(*doc_) && CountEnvelopePages(*doc_) > 0) {
            // EnvelopeSelected is asked again after the caret has gone to the last paragraph of
            // the main text. The caret stays there, and PrintEnvelopes later takes the page from
            // it.
            SetPosBeforeParMark(*doc_, doc_->Caret, doc_->LastParOfStory(stMain));
            envelopeFound_ = EnvelopeSelected(*doc_);
        }
    }
    {
        // Blocked so that this first choice doesn't run ControlChange, which would also ask for
        // the window to be centred. The first addressee button still reports that it went off, but
        // its handler ignores that.
        QSignalBlocker block(AddresseeRadBtn3);
        AddresseeRadBtn3->setChecked(envelopeFound_);
    }
    AddresseeRadBtn3->setEnabled(envelopeFound_);
    resize(760, 480);
    UpdateControls();
    // When envelopes were found the delivery memo is hidden, so it can't take the focus.
    if (!envelopeFound_)
        DelivAddrMemo->setFocus();
}

// 0 is a single addressee, 1 several addressees, 2 the envelopes in the document. The rest of the
// form decides by these numbers.
int TEnvelopeForm::AddresseeMode() const
{
    return AddresseeRadBtn3->isChecked() ? 2 : AddresseeRadBtn2->isChecked() ? 1 : 0;
}

// Takes over the value of the control that changed, found by comparing `sender`, then refreshes
// the whole form. Omit and the face choice are read whoever the sender is; their buttons mirror
// the options after each refresh, so this changes nothing unless the user switched them.
void TEnvelopeForm::ControlChange(QObject* sender)
{
    // UpdateControls sets check boxes and numbers itself. Without this guard those signals would
    // write half-refreshed widgets back into the options and start another refresh.
    if (!ready_)
        return;
    // While a number is half typed or out of range, the options keep their last good value and the
    // text is left for the user to finish.
    if (auto* edit = dynamic_cast<TValEdit*>(sender); edit && !edit->IsValid())
        return;
    TEnvelopeOptions& o = Options();
    // The modes show different sets of widgets, so the window is sized and centred again by the
    // refresh below.
    if (sender == AddresseeRadBtn1 || sender == AddresseeRadBtn2 || sender == AddresseeRadBtn3)
        centre_ = true;
    o.flags[0] = OmitChkBx->isChecked() ? 1 : 0;
    // Index 22 is the custom entry. It has no paper size behind it, so choosing it leaves the
    // sides as they are.
    if (sender == SizeCmbBx && SizeCmbBx->currentIndex() >= 0 && SizeCmbBx->currentIndex() < 22) {
        const TPaperSize& paper = GetPaperSize(kFirstEnvelopeSize + SizeCmbBx->currentIndex());
        // The longer side becomes the width whichever way the paper is listed: 6000 by 12000 twips
        // gives a width of 12000 and a height of 6000.
        o.width = std::max(paper.width, paper.height);
        o.height = std::min(paper.width, paper.height);
    } else if (sender == WidthUpDnEdt)
        o.width = std::clamp(WidthUpDnEdt->GetTwips(), kMinPageSide, kMaxPageSide);
    else if (sender == HeightUpDnEdt)
        o.height = std::clamp(HeightUpDnEdt->GetTwips(), kMinPageSide, kMaxPageSide);
    else if (sender == DelivAddrLeftUpDnEdt)
        o.daLeft = DelivAddrLeftUpDnEdt->CurrentValue();
    else if (sender == DelivAddrTopUpDnEdt)
        o.daTop = DelivAddrTopUpDnEdt->CurrentValue();
    else if (sender == RetAddrLeftUpDnEdt)
        o.raLeft = RetAddrLeftUpDnEdt->CurrentValue();
    else if (sender == RetAddrTopUpDnEdt)
        o.raTop = RetAddrTopUpDnEdt->CurrentValue();
    // Null for any sender that isn't a feed box, and the method then stays as it was.
    if (auto* feed = dynamic_cast<TFeedBox*>(sender))
        o.flags[1] = uint8_t(feed->Method());
    o.flags[2] = FaceUpRadBtn->isChecked() ? 1 : 0;
    UpdateControls();
}

// Brings visibility, texts, numbers and pictures in line with the options and the addressee mode.
// It stores nothing in the options, so it can be called after any change to them.
void TEnvelopeForm::UpdateControls()
{
    // Stays false until the last line. A return added in between would leave the form deaf to its
    // controls.
    ready_ = false;
    const TEnvelopeOptions& o = Options();
    const int mode = AddresseeMode();
    const bool ofDocument = mode == 2;
    DelivAddrLbl->setVisible(mode == 0);
    PictureBtns[0]->setVisible(mode == 0);
    DelivAddrMemo->setVisible(mode == 0);
    DelivAddr2Lbl->setVisible(mode == 1);
    MailListEdt->setVisible(mode == 1);
    DelivAddr3Lbl->setVisible(mode == 1);
    PictureBtns[1]->setVisible(mode == 1);
    for (QWidget* w : std::initializer_list<QWidget*> { RetAddrLbl, PictureBtns[2], OmitChkBx, RetAddrMemo })
        w->setVisible(!ofDocument);
    // This may emit toggled, which ControlChange drops because ready_ is false.
    OmitChkBx->setChecked(o.flags[0] != 0);
    RetAddrMemo->setReadOnly(o.flags[0] != 0);
    // An omitted return address stays readable but can't be edited, and the button colour as
    // background shows it. The colours come from the form's palette, so the normal one returns
    // when Omit is cleared.
    QPalette palette = RetAddrMemo->palette();
    palette.setColor(QPalette::Base,
        o.flags[0] ? this->palette().color(QPalette::Button) : this->palette().color(QPalette::Base));
    RetAddrMemo->setPalette(palette);

    // Printing the document's envelopes needs only the feed: the rest goes out of sight.
    OptGrpBx->setVisible(!ofDocument);
    PreviewPaintBx->setVisible(!ofDocument);
    previewLbl_->setVisible(!ofDocument);
    PictureBtns[3]->setVisible(!ofDocument);
    AddToDocBtn->setVisible(!ofDocument);
    if (!ofDocument) {
        MailListEdt->setText(
            QString::fromStdString(FormatTextInt(UiText(kTextAddressesSelected), int(chosen_.size()))));
        // Negative when the sides match no listed envelope. The list then gets a 23rd entry, index
        // 22, for the custom size; a later match removes it again, so it is there just while it
        // applies.
        const int size = FindEnvelopeSize(o.width, o.height);
        QSignalBlocker block(SizeCmbBx);
        if (size >= 0) {
            while (SizeCmbBx->count() > 22)
                SizeCmbBx->removeItem(22);
            SizeCmbBx->setCurrentIndex(size - kFirstEnvelopeSize);
        } else {
            // Checked by count, so that repeated refreshes with custom sides don't add the entry
            // twice.
            if (SizeCmbBx->count() == 22)
                SizeCmbBx->addItem(QString::fromStdString(GetPaperSizeName(kCustomSizeEntry, false)));
            SizeCmbBx->setCurrentIndex(22);
        }
        // Leaves alone the edit the user is typing in as long as its text is valid, since
        // rewriting it would disturb the typing. A focused edit with invalid text does get the
        // stored value back.
        auto show = [](TUpDownEdit* edit, int value, bool twips) {
            if (edit->hasFocus() && edit->IsValid())
                return;
            QSignalBlocker block(edit);
            if (twips)
                edit->SetTwips(value);
            else
                edit->SetValue(value);
        };
        show(WidthUpDnEdt, o.width, true);
        show(HeightUpDnEdt, o.height, true);
        show(DelivAddrLeftUpDnEdt, o.daLeft, false);
        show(DelivAddrTopUpDnEdt, o.daTop, false);
        show(RetAddrLeftUpDnEdt, o.raLeft, false);
        show(RetAddrTopUpDnEdt, o.raTop, false);
        // Left distances are shares of the width and top distances of the height, hence the even
        // and odd test below. With a width of 12000 and daLeft at 4000 (40 %) the label shows the
        // measure of 4800 twips.
        const int32_t distances[4] = { MulDivTwips(o.width, o.daLeft), MulDivTwips(o.height, o.daTop),
            MulDivTwips(o.width, o.raLeft), MulDivTwips(o.height, o.raTop) };
        for (int i = 0; i < 4; ++i)
            PercentLbls[size_t(i)]->setText(QString::fromStdString(
                FormatText(UiText(i % 2 == 0 ? kTextOfWidth : kTextOfHeight), FormatMeasure(distances[i]))));
    }
    for (QWidget* feed : FeedLstBxs)
        feed->update();
    PreviewPaintBx->update();
    {
        // Qt refuses to uncheck the checked button of an exclusive pair, so turning to face down
        // works through the second call, which checks one button and thereby clears the other.
        // Both are blocked so that neither reports a change.
        QSignalBlocker up(FaceUpRadBtn), down(FaceDnRadBtn);
        FaceUpRadBtn->setChecked(o.flags[2] != 0);
        FaceDnRadBtn->setChecked(o.flags[2] == 0);
    }
    // Done after the widgets have been shown or hidden, because adjustSize depends on them. The
    // screen is the parent's when there is a parent, else the primary one.
    if (centre_) {
        centre_ = false;
        adjustSize();
        if (QScreen* screen = parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    ready_ = true;
}

// Stops at the first problem, so the user gets one message at a time: the delivery side first,
// then the return address unless it is omitted, then the numbers. Both callers leave out mode 2,
// where these fields are hidden.
bool TEnvelopeForm::ValidateInputs()
{
    const int mode = AddresseeMode();
    if (mode == 0 && DelivAddrMemo->toPlainText().trimmed().isEmpty()) {
        ReportBlankValue([this] { DelivAddrMemo->setFocus(); });
        return false;
    }
    if (mode == 1 && chosen_.empty()) {
        ShowInfoBox(UiText(kTextNoAddressesSelected));
        MailListEdt->setFocus();
        return false;
    }
    if (!Options().flags[0] && RetAddrMemo->toPlainText().trimmed().isEmpty()) {
        ShowInfoBox(UiText(kTextNoReturnAddress));
        RetAddrMemo->setFocus();
        return false;
    }
    for (TUpDownEdit* edit : { WidthUpDnEdt, HeightUpDnEdt, DelivAddrLeftUpDnEdt, DelivAddrTopUpDnEdt,
             RetAddrLeftUpDnEdt, RetAddrTopUpDnEdt })
        if (!edit->Validate())
            return false;
    return true;
}

// One entry for each picked address in mode 1, which may be none, and otherwise exactly one from
// the memo. That is why PrintEnvelopes may take front() in mode 0 without a test.
std::vector<std::u16string> TEnvelopeForm::Deliveries() const
{
    std::vector<std::u16string> out;
    if (AddresseeMode() == 1) {
        for (const TEnvAddress& address : chosen_)
            out.push_back(address.Address);
    } else
        out.push_back(AddressOfMemo(DelivAddrMemo->toPlainText()));
    return out;
}

// An empty string stands for "no return address"; the text in the memo is kept.
std::u16string TEnvelopeForm::ReturnAddress() const
{
    return Options().flags[0] ? std::u16string() : AddressOfMemo(RetAddrMemo->toPlainText());
}

void TEnvelopeForm::StoreReturnAddress()
{
    // The cut comes before the line breaks turn into "||", so the stored string can be longer than
    // the limit: 512 characters with 3 line breaks are stored as 515. Loading converts back before
    // it cuts, so nothing is lost.
    Options().retAddr = StoredOfMemo(RetAddrMemo->toPlainText().left(kMaxReturnAddress));
}

void TEnvelopeForm::OKBtnClick(QPushButton* sender)
{
    // Runs ahead of the button tests, so the return address is remembered on Close as well, and
    // without any validation.
    StoreReturnAddress();
    if (sender == CloseBtn) {
        // The dialog ends with 2 for Close and with 1 after Print or Add to Document.
        done(2);
        return;
    }
    const bool ofDocument = AddresseeMode() == 2;
    if (!ofDocument && !ValidateInputs())
        return;
    if (sender == PrintBtn) {
        PrintEnvelopes();
        done(1);
        return;
    }
    // Add to Document: the command adds them once the dialog is closed.
    insertion_ = TEnvelopeInsertion { Deliveries(), ReturnAddress(), AddresseeMode() == 0 };
    done(1);
}

// Builds a real envelope document for the first delivery address and renders it, so the picture
// comes from the same builder as the printed envelope. A null image means there was no address or
// the rendering failed.
QImage TEnvelopeForm::PreviewPicture()
{
    const std::vector<std::u16string> deliveries = Deliveries();
    if (deliveries.empty())
        return {};
    TDocPreviewer previewer;
    previewer.Adopt(NewEnvelopeDocument({ deliveries.front() }, ReturnAddress()));
    std::unique_ptr<TBitmap> bitmap;
    if (!previewer.RenderToBitmap(bitmap))
        return {};
    return ImageOfBitmap(*bitmap);
}

// Reached from the preview button and from a click on the miniature. It validates as printing
// does, and it stores the return address even though the dialog stays open.
void TEnvelopeForm::ShowPreview()
{
    if (AddresseeMode() == 2 || !ValidateInputs())
        return;
    StoreReturnAddress();
    const QImage picture = PreviewPicture();
    if (picture.isNull())
        return;
    // When showPicture is set it receives the picture in place of the preview window.
    if (showPicture)
        showPicture(picture);
    else
        ShowPicturePreview(picture, QString::fromUtf8(UiText(kTextPreview)), false, this);
}

// `button` is 0 for the delivery address, 1 for the list of deliveries and 2 for the return
// address. A set chooseAddresses callback replaces the address book dialog, and the check that
// address books are available is then skipped.
void TEnvelopeForm::ChooseAddress(int button)
{
    if (chooseAddresses == nullptr && !AddressBooksAvailable(this))
        return;
    std::vector<TEnvAddress> result;
    const bool multiple = button == 1;
    const bool ok
        = chooseAddresses ? chooseAddresses(result, multiple) : ChooseAddresses({}, result, multiple, this);
    if (!ok)
        return;
    // The new choice replaces the earlier list instead of adding to it. The single-address buttons
    // use the first result and leave the memo as it is when there is none.
    if (multiple)
        chosen_ = std::move(result);
    else if (!result.empty())
        (button == 0 ? DelivAddrMemo : RetAddrMemo)->setPlainText(MemoOfAddress(result.front().Address));
    // Refreshes the text that counts the chosen addresses.
    UpdateControls();
}

// The address fonts are kept in the options as RTF. This opens them as a small document, changes
// the character format of the style of kind `styleId`, and writes the whole document back, so the
// other address's font is carried along.
void TEnvelopeForm::AddrFntBtnClick(int styleId)
{
    TEnvelopeOptions& o = Options();
    auto fonts = OpenEnvelopeFontsDoc(o.addrFont);
    const int32_t index = fonts->Styles->FindByKind(styleId);
    TStyle* style = fonts->Styles->At(index);
    if (!style)
        return;
    // The dialog works on a copy, so cancelling leaves the style and the options unchanged.
    TCharFormat record = style->CharFormat;
    if (!ShowFontFormatDialog(record, 0, kFontDialogHelp, fonts.get()))
        return;
    style->CharFormat = record;
    const std::string rtf = EnvelopeFontsRtf(*fonts);
    // An empty result keeps the previous fonts instead of wiping them.
    if (!rtf.empty())
        o.addrFont = rtf;
    PreviewPaintBx->update();
}

// Asks for printer, file and copies first, then prints either pages of the open document or a new
// document built from the entered addresses. Cancelling the print dialog ends it before anything
// is printed.
void TEnvelopeForm::PrintEnvelopes()
{
    TPrintEnvelopesForm form(SystemSpooler(), this);
    if (form.exec() != 1)
        return;
    TEnvelopePrintRequest request = form.Request();
    // A request needs at least one destination, a printer or a file.
    if (request.Printer.empty() && request.File.empty()) {
        ShowErrorBox(UiText(kTextCannotInitPrinter));
        return;
    }
    // The print dialog doesn't offer feed method and face; they come from the main form's options.
    request.FeedMethod = Options().flags[1];
    request.FaceUp = Options().flags[2] != 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (AddresseeMode() == 2 && doc_) {
        // The document's own envelopes: the pages of the selected paragraphs, else the caret's page.
        PaginateToEnd(*doc_);
        // The page numbers asked for here depend on the pagination finished just above. The
        // caret's page is the default, and it also stands when the selection consists of several
        // ranges.
        int32_t first = PageOfPar(*doc_, doc_->Caret.Par), last = first;
        if (HasSelection(*doc_) && doc_->Selection->Count() == 1) {
            first = PageOfPar(*doc_, (*doc_->Selection)[0].Start.Par);
            last = PageOfPar(*doc_, (*doc_->Selection)[0].End.Par);
        }
        // The range's start may lie after its end, so the pages are put in order: 7 and 5 become 5
        // to 7.
        request.FirstPage = std::min(first, last);
        request.LastPage = std::max(first, last);
        PrintEnvelopePages(*doc_, request, SystemSpooler());
    } else {
        auto doc = NewEnvelopeDocument(Deliveries(), ReturnAddress());
        PrintEnvelopePages(*doc, request, SystemSpooler());
    }
    QApplication::restoreOverrideCursor();
    // A single address may be new to the user's address book, whereas those of mode 1 were picked
    // through ChooseAddress.
    if (AddresseeMode() == 0)
        OfferToAddAddress(Deliveries().front(), this);
}

TPrintEnvelopesForm::TPrintEnvelopesForm(IPrintSpooler& spooler, QWidget* parent)
    : TStdDlgForm(parent)
{
    setWindowTitle(tr("Print Envelopes"));
    SetHelpTopic(36000);
    auto* layout = new QGridLayout(this);
    PrinterGrp = new TPrinterGroup(spooler, this);
    // Shortcuts to the group's own controls; the group created them.
    PrinterCmbBx = PrinterGrp->PrinterCmbBx;
    PrintToFileChkBx = PrinterGrp->PrintToFileChkBx;
    auto* copiesLbl = new QLabel(tr("Number of &copies:"), this);
    CopiesEdt = new QSpinBox(this);
    CopiesEdt->setRange(1, 9999);
    CopiesEdt->setValue(1);
    copiesLbl->setBuddy(CopiesEdt);
    CollateChkBx = new QCheckBox(tr("C&ollate"), this);
    CollateChkBx->setChecked(true);
    auto* copiesBox = new QGroupBox(tr("Copies"), this);
    auto* copiesLayout = new QGridLayout(copiesBox);
    copiesLayout->addWidget(copiesLbl, 0, 0);
    copiesLayout->addWidget(CopiesEdt, 0, 1);
    copiesLayout->addWidget(CollateChkBx, 1, 1);
    layout->addWidget(PrinterGrp, 0, 0, 1, 2);
    layout->addWidget(copiesBox, 1, 0);
    layout->setColumnStretch(1, 1);
    // The bottom margin keeps room for the row of dialog buttons, which isn't part of this layout.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    // Pairs control ids with widgets so that ApplyPackLayoutTexts can find the text for each. The
    // group brings its own pairs and the copies controls are added to them.
    TLayoutControls controls = PrinterGroupLayoutControls(*PrinterGrp);
    controls.insert(controls.end(), { { 1073, copiesBox }, { 1092, copiesLbl }, { 1041, CollateChkBx } });
    ApplyPackLayoutTexts(*this, "PRINTENVDLG", controls);
    // The size is adjusted after the texts are set, as they can change the widths, and the buttons
    // are placed last, against the final size.
    adjustSize();
    DlgButtons().PlaceButtons();
}

void TPrintEnvelopesForm::DlgButtonClick(QObject* sender)
{
    // The base class goes first because it sets the modal result tested next. For anything but 1
    // the request is left as it was.
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() != 1)
        return;
    TEnvelopePrintRequest r;
    r.Printer = PrinterGrp->Printer();
    // Without a printer the envelopes go to a file, as with "Print to file".
    if (PrinterGrp->PrintToFile() || r.Printer.empty()) {
        // A set askFileName callback replaces the file dialog. An empty path means the user
        // cancelled; the result then goes back to 0 and no request is stored.
        r.File = askFileName ? askFileName()
                             : std::filesystem::path(QFileDialog::getSaveFileName(
                                 this, tr("Print to File"), QString(), tr("PDF files (*.pdf)"))
                                                         .toStdString());
        if (r.File.empty()) {
            SetModalResult(0);
            return;
        }
    }
    r.Copies = CopiesEdt->value();
    r.Collate = CollateChkBx->isChecked();
    // Stored as a whole at the very end, so Request() never returns a half-filled one.
    request_ = std::move(r);
}

std::optional<TEnvelopeInsertion> TQtEnvelopeDialog::Envelopes(TDoc* doc)
{
    TEnvelopeForm form(doc, parent_.data());
    // The exit code isn't needed: the insertion itself tells whether there is something to add to
    // the document.
    form.exec();
    return form.Insertion();
}

void TQtEnvelopeDialog::OfferToAddAddress(const std::u16string& address)
{
    // The qualifier is required: inside the class the plain name finds this member, which takes
    // one argument, and hides the free function.
    vel::OfferToAddAddress(address, parent_.data());
}

void RegisterEnvelopeCommands(TCommandManager& manager, QWidget* parent)
{
    // Static because the handler is given a reference to the dialog object, which must still exist
    // when a command runs later. A second registration reuses the same object with the new parent.
    static TQtEnvelopeDialog dialog;
    dialog.SetParent(parent);
    RegisterEnvelopeDialogHandler(manager, dialog);
}

} // namespace vel
