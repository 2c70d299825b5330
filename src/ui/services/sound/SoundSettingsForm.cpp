/*
 * Builds the sound settings dialog and keeps its controls in step with a TSoundChoice that the
 * caller owns. A control's handler passes the user's change to the choice, and Refresh then
 * rewrites the controls from it, so the settings live in the choice and not in the widgets. While
 * Refresh writes, `ready_` is false, and handlers that its own writes could set off return early.
 * A timer polls the choice for the delayed preview of a volume change. ShowSoundSettingsDialog
 * runs the form modally and gives back the chosen settings.
 */
#include "ui/services/sound/SoundSettingsForm.h"

#include "commands/manager/CommandManager.h"
#include "platform/Clock.h"
#include "services/CommandIds.h"
#include "services/MessageBox.h"
#include "services/folders/AppFolders.h"
#include "services/settings/ConfigMan.h"
#include "services/startup/SystemData.h"
#include "services/texts/ResourceTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace vel {

namespace {

QString ToQ(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

// Draws in a fixed 16 by 16 grid that the painter scales to the real size, so the shapes need only
// one set of coordinates.
QImage SoundRowIcon(int state, const QPalette& palette, int scalePercent)
{
    if (state < 0)
        return {};
    // Never below 16 pixels: 150 percent gives 24, while 75 percent would give 12 and is raised to
    // 16.
    const int side = std::max(16, 16 * scalePercent / 100);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is drawn over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // At a side of 24 the factor is 1.5, and the speaker's corner (8, 14) lands on pixel (12, 21).
    p.scale(side / 16.0, side / 16.0);
    // A custom file's speaker has the accent colour; a switched-off event's is crossed out; an event
    // with no sound at all that is switched off shows only a faint speaker.
    const bool custom = state == 3 || state == 4;
    // State 4 is both custom and off, so it gets the accent colour and the cross; state 3 gets the
    // accent colour and the sound waves.
    const bool off = state == 0 || state == 2 || state == 4;
    QColor body = custom ? palette.color(QPalette::Highlight) : palette.color(QPalette::WindowText);
    if (state == 0)
        body.setAlphaF(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    const QPointF speaker[] = { { 1, 5.5 }, { 4, 5.5 }, { 8, 2 }, { 8, 14 }, { 4, 10.5 }, { 1, 10.5 } };
    p.drawPolygon(speaker, 6);
    p.setBrush(Qt::NoBrush);
    if (off) {
        // The cross takes the body's colour, so in state 0 it is as faint as the speaker.
        p.setPen(QPen(body, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 5.5), QPointF(15, 10.5));
        p.drawLine(QPointF(15, 5.5), QPointF(10.5, 10.5));
    } else {
        p.setPen(QPen(body, 1.4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
        // starting at -60 and spanning 120 degrees, the wave opens to the right.
        p.drawArc(QRectF(6.5, 5, 5, 6), -60 * 16, 120 * 16);
        p.drawArc(QRectF(6.5, 2.5, 8.5, 11), -60 * 16, 120 * 16);
    }
    return image;
}

namespace {

} // namespace

// The form keeps a reference to the choice, which must outlive it. `ready_` stays false until the
// Refresh near the end, so signals raised while the controls are being built change no setting.
TSoundSettingsForm2::TSoundSettingsForm2(TSoundChoice& choice, QWidget* parent)
    : TStdDlgForm(parent)
    , choice_(choice)
{
    setObjectName(QStringLiteral("SoundSettingsForm2"));
    setWindowTitle(QStringLiteral("Sounds"));
    SetHelpTopic(23000);

    auto* layout = new QVBoxLayout(this);
    // The bottom margin keeps the layout clear of the height the dialog buttons reserve.
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    auto* schemeRow = new QHBoxLayout;
    auto* schemeLbl = new QLabel(QStringLiteral("Sound sche&me:"), this);
    schemeEdt_ = new QLineEdit(this);
    schemeEdt_->setReadOnly(true);
    // The buddy makes Alt+M in the label move the focus to the edit.
    schemeLbl->setBuddy(schemeEdt_);
    browseBtn_ = new QPushButton(QStringLiteral("&Browse..."), this);
    rmvBtn_ = new QPushButton(QStringLiteral("&Remove"), this);
    schemeRow->addWidget(schemeLbl);
    schemeRow->addWidget(schemeEdt_, 1);
    schemeRow->addWidget(browseBtn_);
    schemeRow->addWidget(rmvBtn_);
    layout->addLayout(schemeRow);

    events_ = new QGroupBox(QStringLiteral("Events"), this);
    auto* grid = new QGridLayout(events_);
    eventLst_ = new QListWidget(events_);
    eventLst_->setObjectName(QStringLiteral("EventLstBx"));
    eventLst_->setIconSize(QSize(16, 16));
    // The partition below is a stable one, so the events after Keystroke keep the order in which
    // the table gave them.
    std::vector<std::pair<uint32_t, std::string>> rows = FillListFromResourceTable(EventsTable(), roEvents);
    // Keystroke heads the list: it carries the typewriter choice.
    std::stable_partition(
        rows.begin(), rows.end(), [](const auto& r) { return r.first == kKeystrokeEventId; });
    for (const auto& [id, name] : rows) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), eventLst_);
        // The id travels with the row; SelectedEvent and EventIds read it back, so nothing else
        // depends on a row's position except the typewriter box on row 0.
        item->setData(Qt::UserRole, int(id));
    }
    // Made without a parent: the holder's layout adopts it below, and the list then owns the
    // holder.
    twBox_ = new QComboBox;
    twBox_->setObjectName(QStringLiteral("TWBox"));
    if (eventLst_->count() > 0) {
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 2, 0);
        h->addStretch(1);
        h->addWidget(twBox_);
        QListWidgetItem* first = eventLst_->item(0);
        // A row does not grow to fit its item widget, so the height is set here from the box.
        first->setSizeHint(QSize(0, twBox_->sizeHint().height() + 2));
        eventLst_->setItemWidget(first, holder);
    }
    grid->addWidget(eventLst_, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Custom sound:"), events_), 1, 0);
    custSndEdt_ = new QLineEdit(events_);
    custSndEdt_->setReadOnly(true);
    grid->addWidget(custSndEdt_, 1, 1, 1, 3);
    custBrowseBtn_ = new QPushButton(QStringLiteral("Br&owse..."), events_);
    custClearBtn_ = new QPushButton(QStringLiteral("C&lear"), events_);
    playBtn_ = new QPushButton(QStringLiteral("&Play"), events_);
    enableChk_ = new QCheckBox(QStringLiteral("&Enabled"), events_);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(enableChk_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(custBrowseBtn_);
    buttonRow->addWidget(custClearBtn_);
    buttonRow->addWidget(playBtn_);
    grid->addLayout(buttonRow, 2, 0, 1, 4);
    enableAllBtn_ = new QPushButton(QStringLiteral("Enable &All"), events_);
    disableAllBtn_ = new QPushButton(QStringLiteral("Di&sable All"), events_);
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(enableAllBtn_);
    allRow->addWidget(disableAllBtn_);
    allRow->addStretch(1);
    grid->addLayout(allRow, 3, 0, 1, 4);
    layout->addWidget(events_, 1);

    volLbl_ = new QLabel(this);
    volBar_ = new QSlider(Qt::Horizontal, this);
    // One step is ten percent, and the lowest setting is 10 percent, not silence.
    volBar_->setRange(1, 10);
    volBar_->setPageStep(1);
    volBar_->setTickPosition(QSlider::TicksBelow);
    auto* volRow = new QHBoxLayout;
    volRow->addWidget(volLbl_);
    volRow->addWidget(volBar_, 1);
    layout->addLayout(volRow);

    // Starts at the current scheme, or in the program's folder when there is none.
    chooseScheme = [this] {
        const fs::path current = choice_.Chosen().schemeFile;
        const QString start = ToQ(current.empty() ? GetAppFolder(0) : ResolvePluginFileName(current));
        return QFileDialog::getOpenFileName(this, QStringLiteral("Choose Sound Scheme"), start,
            QStringLiteral("Sound Schemes (*.vsn);;All Files (*)"));
    };
    chooseWave = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Choose Sound File"),
            ToQ(choice_.Chosen().GetOverride(SelectedEvent())),
            QStringLiteral("Sound Files (*.wav);;All Files (*)"));
    };

    connect(browseBtn_, &QPushButton::clicked, this, [this] {
        const QString file = chooseScheme();
        // An empty name means the chooser was cancelled, and the scheme stays as it is.
        if (file.isEmpty())
            return;
        choice_.SetScheme(fs::path(file.toStdString()));
        Refresh(true);
    });
    connect(rmvBtn_, &QPushButton::clicked, this, [this] {
        // An empty path stands for no scheme; Refresh then shows "(None)" and disables Remove.
        choice_.SetScheme({});
        Refresh(true);
    });
    connect(eventLst_, &QListWidget::currentRowChanged, this, [this] {
        if (ready_)
            Refresh(true);
    });
    // A double click obeys the same condition as the Play button, whose enabled state Refresh sets
    // from CanPlay.
    connect(eventLst_, &QListWidget::itemDoubleClicked, this, [this] {
        if (playBtn_->isEnabled())
            PreviewEvent(SelectedEvent(), true);
    });
    // `activated` comes only from the user's choice, not from setCurrentIndex, so refilling the
    // box does not start a preview.
    connect(twBox_, &QComboBox::activated, this, [this](int index) {
        if (!ready_)
            return;
        // Using the box selects its row. If another row was selected, this runs a full Refresh
        // that puts the box back to the old typewriter, so the next line must use `index` and not
        // the box's current index.
        eventLst_->setCurrentRow(0);
        // The choice numbers typewriters from 1, the box from 0: the first entry gives 1.
        choice_.SetTypewriter(index + 1);
        Refresh(false);
        // Errors stay quiet here, since the user chose a typewriter and did not ask to play a
        // sound.
        PreviewEvent(kKeystrokeEventId, false);
    });
    connect(custBrowseBtn_, &QPushButton::clicked, this, [this] {
        const QString file = chooseWave();
        if (file.isEmpty())
            return;
        choice_.SetOverride(SelectedEvent(), fs::path(file.toStdString()));
        Refresh(true);
    });
    connect(custClearBtn_, &QPushButton::clicked, this, [this] {
        // An empty path removes the event's custom file.
        choice_.SetOverride(SelectedEvent(), {});
        Refresh(true);
    });
    connect(playBtn_, &QPushButton::clicked, this, [this] {
        if (playBtn_->isEnabled())
            PreviewEvent(SelectedEvent(), true);
    });
    // `toggled` also fires when Refresh sets the tick for a newly selected event; without the
    // check that would be taken for a change by the user.
    connect(enableChk_, &QCheckBox::toggled, this, [this](bool on) {
        if (!ready_)
            return;
        choice_.SetEnabled(SelectedEvent(), on);
        Refresh(true);
    });
    connect(enableAllBtn_, &QPushButton::clicked, this, [this] {
        if (!ready_)
            return;
        choice_.EnableAll();
        Refresh(true);
    });
    connect(disableAllBtn_, &QPushButton::clicked, this, [this] {
        if (!ready_)
            return;
        // The ids come from the list, so the events switched off are exactly those the dialog
        // shows.
        choice_.DisableAll(EventIds());
        Refresh(true);
    });
    connect(volBar_, &QSlider::valueChanged, this, [this](int value) {
        if (!ready_)
            return;
        // The tick goes along so that the preview can wait; TimerStep later passes the current
        // tick for comparison. The row icons do not show the volume, so they are not repainted.
        choice_.SetVolume(value, Clock().TickMs());
        Refresh(false);
    });
    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &TSoundSettingsForm2::TimerStep);

    // `ready_` is still false, so this selection does not refresh; the Refresh below does it once
    // for all controls.
    eventLst_->setCurrentRow(0);
    resize(460, 480);
    Refresh(true);
    timer_->start();
}

// Returns 0 without a selection, which Refresh treats as no event: no custom file and nothing to
// play.
int TSoundSettingsForm2::SelectedEvent() const
{
    const QListWidgetItem* item = eventLst_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

std::vector<int> TSoundSettingsForm2::EventIds() const
{
    std::vector<int> ids;
    for (int i = 0; i < eventLst_->count(); ++i)
        ids.push_back(eventLst_->item(i)->data(Qt::UserRole).toInt());
    return ids;
}

// Until the choice is loaded each row gets state -1 and so an empty icon, which also clears an
// earlier one.
void TSoundSettingsForm2::RepaintRows()
{
    for (int i = 0; i < eventLst_->count(); ++i) {
        QListWidgetItem* item = eventLst_->item(i);
        const int state = choice_.Loaded() ? choice_.RowState(item->data(Qt::UserRole).toInt()) : -1;
        QIcon icon;
        if (state >= 0)
            icon = QIcon(QPixmap::fromImage(SoundRowIcon(state, palette(), UiScalePercent())));
        item->setIcon(icon);
    }
}

void TSoundSettingsForm2::FillTypewriterList()
{
    const int count = choice_.TypewriterCount();
    // Refilled only when the number of typewriters changes, as the entries are just numbered
    // names: a count of 3 gives "Typewriter 1" to "Typewriter 3".
    if (twBox_->count() != count) {
        twBox_->clear();
        for (int i = 1; i <= count; ++i)
            twBox_->addItem(QStringLiteral("Typewriter %1").arg(i));
    }
    // Typewriter 1 is index 0; a shown value of 0 would give -1, which leaves the box without a
    // selection.
    twBox_->setCurrentIndex(choice_.TypewriterShown() - 1);
}

// The writes must stay between the two settings of `ready_`. An early return in between would
// leave it false and the guarded handlers dead.
void TSoundSettingsForm2::Refresh(bool repaintList)
{
    ready_ = false;
    const TSoundSettings& s = choice_.Chosen();
    schemeEdt_->setText(s.schemeFile.empty() ? QStringLiteral("(None)") : ToQ(s.schemeFile.filename()));
    rmvBtn_->setEnabled(!s.schemeFile.empty());
    if (repaintList)
        RepaintRows();
    FillTypewriterList();
    // With fewer than two typewriters there is nothing to choose.
    twBox_->setEnabled(twBox_->count() > 1);
    const int id = SelectedEvent();
    const fs::path custom = id ? s.GetOverride(id) : fs::path {};
    custSndEdt_->setText(ToQ(custom));
    custSndEdt_->setEnabled(!custom.empty());
    custClearBtn_->setEnabled(!custom.empty());
    playBtn_->setEnabled(id != 0 && choice_.CanPlay(id));
    enableChk_->setChecked(!s.IsDisabled(id));
    volLbl_->setText(QStringLiteral("Sound volume: %1%").arg(s.volume * 10));
    // Changing the slider raises `valueChanged`; its handler returns because `ready_` is still
    // false, so no volume preview is set off.
    volBar_->setValue(s.volume);
    ready_ = true;
}

// True only when the sound was played. A missing file and a failure to play get different
// messages, the first naming the event's custom file.
bool TSoundSettingsForm2::PreviewEvent(int eventId, bool showErrors)
{
    const TSoundPreview result = choice_.Preview(eventId);
    if (showErrors && result == TSoundPreview::FileMissing)
        ShowWarningBoxFmtW("Cannot open file \"%s\".", choice_.Chosen().GetOverride(eventId).u16string());
    else if (showErrors && result == TSoundPreview::Failed)
        ShowWarningBox("Unable to play sound.");
    return result == TSoundPreview::Played;
}

void TSoundSettingsForm2::TimerStep()
{
    // Called on each tick of the 50 ms timer; the choice decides from the time whether a preview
    // is due, and gets the selected event and the whole list to pick a sound from.
    choice_.PreviewVolumeIfDue(Clock().TickMs(), SelectedEvent(), EventIds());
}

std::optional<TSoundSettings> ShowSoundSettingsDialog(TSoundChoice& choice, QWidget* parent)
{
    TSoundSettingsForm2 form(choice, parent);
    // exec() gives 1 when the dialog is accepted. The edits went into `choice` as they were made,
    // so nullopt does not undo them: the caller has to put the old settings back.
    if (form.exec() != 1)
        return std::nullopt;
    return choice.Chosen();
}

} // namespace vel
