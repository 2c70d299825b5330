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

QImage SoundRowIcon(int state, const QPalette& palette, int scalePercent)
{
    if (state < 0)
        return {};
    const int side = std::max(16, 16 * scalePercent / 100);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / 16.0, side / 16.0);
    // A custom file's speaker has the accent colour; a switched-off event's is crossed out; an event
    // with no sound at all that is switched off shows only a faint speaker.
    const bool custom = state == 3 || state == 4;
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
        p.setPen(QPen(body, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10.5, 5.5), QPointF(15, 10.5));
        p.drawLine(QPointF(15, 5.5), QPointF(10.5, 10.5));
    } else {
        p.setPen(QPen(body, 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(6.5, 5, 5, 6), -60 * 16, 120 * 16);
        p.drawArc(QRectF(6.5, 2.5, 8.5, 11), -60 * 16, 120 * 16);
    }
    return image;
}

namespace {

} // namespace

TSoundSettingsForm2::TSoundSettingsForm2(TSoundManager& manager, QWidget* parent)
    : TStdDlgForm(parent)
    , manager_(manager)
{
    setObjectName(QStringLiteral("SoundSettingsForm2"));
    setWindowTitle(QStringLiteral("Sounds"));
    SetHelpTopic(23000);
    // Offers the standard scheme when it is not there yet (only with a web server to fetch it from).
    DownloadStandardScheme(false);
    saved_ = manager_.Settings();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(11, 11, 11, DlgButtons().ReservedHeight() + 11);
    auto* schemeRow = new QHBoxLayout;
    auto* schemeLbl = new QLabel(QStringLiteral("Sound sche&me:"), this);
    schemeEdt_ = new QLineEdit(this);
    schemeEdt_->setReadOnly(true);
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
    std::vector<std::pair<uint32_t, std::string>> rows = FillListFromResourceTable(EventsTable(), roEvents);
    // Keystroke heads the list: it carries the typewriter choice.
    std::stable_partition(
        rows.begin(), rows.end(), [](const auto& r) { return r.first == kKeystrokeEventId; });
    for (const auto& [id, name] : rows) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), eventLst_);
        item->setData(Qt::UserRole, int(id));
    }
    twBox_ = new QComboBox;
    twBox_->setObjectName(QStringLiteral("TWBox"));
    if (eventLst_->count() > 0) {
        auto* holder = new QWidget;
        auto* h = new QHBoxLayout(holder);
        h->setContentsMargins(0, 0, 2, 0);
        h->addStretch(1);
        h->addWidget(twBox_);
        QListWidgetItem* first = eventLst_->item(0);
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
    volBar_->setRange(1, 10);
    volBar_->setPageStep(1);
    volBar_->setTickPosition(QSlider::TicksBelow);
    auto* volRow = new QHBoxLayout;
    volRow->addWidget(volLbl_);
    volRow->addWidget(volBar_, 1);
    layout->addLayout(volRow);

    chooseScheme = [this] {
        const fs::path current = manager_.Settings().schemeFile;
        const QString start = ToQ(current.empty() ? GetAppFolder(0) : ResolvePluginFileName(current));
        return QFileDialog::getOpenFileName(this, QStringLiteral("Choose Sound Scheme"), start,
            QStringLiteral("Sound Schemes (*.vsn);;All Files (*)"));
    };
    chooseWave = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Choose Sound File"),
            ToQ(manager_.Settings().GetOverride(SelectedEvent())),
            QStringLiteral("Sound Files (*.wav);;All Files (*)"));
    };

    connect(browseBtn_, &QPushButton::clicked, this, [this] {
        const QString file = chooseScheme();
        if (file.isEmpty())
            return;
        manager_.Settings().schemeFile = fs::path(file.toStdString());
        Refresh(true);
    });
    connect(rmvBtn_, &QPushButton::clicked, this, [this] {
        manager_.Settings().schemeFile.clear();
        Refresh(true);
    });
    connect(eventLst_, &QListWidget::currentRowChanged, this, [this] {
        if (ready_)
            Refresh(true);
    });
    connect(eventLst_, &QListWidget::itemDoubleClicked, this, [this] {
        if (playBtn_->isEnabled())
            PreviewEvent(SelectedEvent(), true);
    });
    connect(twBox_, &QComboBox::activated, this, [this](int index) {
        if (!ready_)
            return;
        eventLst_->setCurrentRow(0);
        manager_.Settings().typewriter = index + 1;
        Refresh(false);
        PreviewEvent(kKeystrokeEventId, false);
    });
    connect(custBrowseBtn_, &QPushButton::clicked, this, [this] {
        const QString file = chooseWave();
        if (file.isEmpty())
            return;
        manager_.Settings().SetOverride(SelectedEvent(), fs::path(file.toStdString()));
        Refresh(true);
    });
    connect(custClearBtn_, &QPushButton::clicked, this, [this] {
        manager_.Settings().SetOverride(SelectedEvent(), {});
        Refresh(true);
    });
    connect(playBtn_, &QPushButton::clicked, this, [this] {
        if (playBtn_->isEnabled())
            PreviewEvent(SelectedEvent(), true);
    });
    connect(enableChk_, &QCheckBox::toggled, this, [this](bool on) {
        if (!ready_)
            return;
        manager_.Settings().SetDisabled(SelectedEvent(), !on);
        Refresh(true);
    });
    connect(enableAllBtn_, &QPushButton::clicked, this, [this] {
        if (!ready_)
            return;
        manager_.Settings().disabled.clear();
        Refresh(true);
    });
    connect(disableAllBtn_, &QPushButton::clicked, this, [this] {
        if (!ready_)
            return;
        std::vector<int>& off = manager_.Settings().disabled;
        off.clear();
        for (int i = 0; i < eventLst_->count(); ++i)
            off.push_back(eventLst_->item(i)->data(Qt::UserRole).toInt());
        Refresh(true);
    });
    connect(volBar_, &QSlider::valueChanged, this, [this](int value) {
        if (!ready_)
            return;
        manager_.Settings().volume = value;
        Refresh(false);
        volumeChanged_ = Clock().TickMs();
    });
    timer_ = new QTimer(this);
    timer_->setInterval(50);
    connect(timer_, &QTimer::timeout, this, &TSoundSettingsForm2::TimerStep);

    eventLst_->setCurrentRow(0);
    resize(460, 480);
    Refresh(true);
    timer_->start();
}

int TSoundSettingsForm2::SelectedEvent() const
{
    const QListWidgetItem* item = eventLst_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

int TSoundSettingsForm2::RowState(int eventId)
{
    const TSoundSettings& s = manager_.Settings();
    const bool off = s.IsDisabled(eventId);
    if (!s.GetOverride(eventId).empty())
        return off ? 4 : 3;
    if (manager_.Scheme() && manager_.Scheme()->HasEvent(eventId))
        return off ? 2 : 1;
    return off ? 0 : -1;
}

void TSoundSettingsForm2::RepaintRows()
{
    for (int i = 0; i < eventLst_->count(); ++i) {
        QListWidgetItem* item = eventLst_->item(i);
        const int state = manager_.Loaded() ? RowState(item->data(Qt::UserRole).toInt()) : -1;
        QIcon icon;
        if (state >= 0)
            icon = QIcon(QPixmap::fromImage(SoundRowIcon(state, palette(), UiScalePercent())));
        item->setIcon(icon);
    }
}

void TSoundSettingsForm2::FillTypewriterList()
{
    const int count
        = std::max(1, manager_.Loaded() && manager_.Scheme() ? manager_.Scheme()->TypewriterCount() : 0);
    if (twBox_->count() != count) {
        twBox_->clear();
        for (int i = 1; i <= count; ++i)
            twBox_->addItem(QStringLiteral("Typewriter %1").arg(i));
    }
    twBox_->setCurrentIndex(std::min(count, std::max(1, manager_.Settings().typewriter)) - 1);
}

void TSoundSettingsForm2::Refresh(bool repaintList)
{
    ready_ = false;
    manager_.Reload();
    const TSoundSettings& s = manager_.Settings();
    schemeEdt_->setText(s.schemeFile.empty() ? QStringLiteral("(None)") : ToQ(s.schemeFile.filename()));
    rmvBtn_->setEnabled(!s.schemeFile.empty());
    if (repaintList)
        RepaintRows();
    FillTypewriterList();
    twBox_->setEnabled(twBox_->count() > 1);
    const int id = SelectedEvent();
    const fs::path custom = id ? s.GetOverride(id) : fs::path {};
    custSndEdt_->setText(ToQ(custom));
    custSndEdt_->setEnabled(!custom.empty());
    custClearBtn_->setEnabled(!custom.empty());
    playBtn_->setEnabled(!custom.empty() || (manager_.Scheme() && manager_.Scheme()->HasEvent(id)));
    enableChk_->setChecked(!s.IsDisabled(id));
    volLbl_->setText(QStringLiteral("Sound volume: %1%").arg(s.volume * 10));
    volBar_->setValue(s.volume);
    ready_ = true;
}

bool TSoundSettingsForm2::PreviewEvent(int eventId, bool showErrors)
{
    manager_.StopAll();
    TSoundSettings& s = manager_.Settings();
    const fs::path custom = s.GetOverride(eventId);
    if (!custom.empty()) {
        std::error_code ec;
        if (!fs::exists(custom, ec)) {
            if (showErrors)
                ShowWarningBoxFmtW("Cannot open file \"%s\".", custom.u16string());
            return false;
        }
        const bool played = manager_.PlayWave(custom, nullptr, eventId);
        if (!played && showErrors)
            ShowWarningBox("Unable to play sound.");
        return played;
    }
    // The preview is heard even for a switched-off event.
    const std::vector<int> disabled = std::move(s.disabled);
    s.disabled.clear();
    manager_.SetLastCharacter(65);
    const bool played = manager_.PlayEvent(eventId);
    s.disabled = disabled;
    if (!played && showErrors)
        ShowWarningBox("Unable to play sound.");
    return played;
}

void TSoundSettingsForm2::TimerStep()
{
    if (!volumeChanged_ || Clock().TickMs() - *volumeChanged_ <= 200)
        return;
    volumeChanged_.reset();
    if (!manager_.Loaded())
        return;
    if (playBtn_->isEnabled()) {
        PreviewEvent(SelectedEvent(), false);
        return;
    }
    for (int i = 0; i < eventLst_->count(); ++i) {
        const int id = eventLst_->item(i)->data(Qt::UserRole).toInt();
        if (manager_.Scheme() && manager_.Scheme()->HasEvent(id)) {
            PreviewEvent(id, false);
            return;
        }
    }
}

void TSoundSettingsForm2::DlgButtonClick(QObject* sender)
{
    TStdDlgForm::DlgButtonClick(sender);
    if (ModalResult() == 2) {
        manager_.Settings() = saved_;
        manager_.Reload();
    }
}

bool ShowSoundSettingsDialog(QWidget* parent)
{
    TSoundManager* manager = SoundManager();
    if (!manager)
        return false;
    TSoundSettingsForm2 form(*manager, parent);
    return form.exec() == 1;
}

} // namespace vel
