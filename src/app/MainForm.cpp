#include "app/MainForm.h"

#include "commands/ui/FormBases.h"
#include "services/shell/Links.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace vel {

namespace {

constexpr int kInitialWidth = 1024;
constexpr int kInitialHeight = 720;

} // namespace

TMainForm2::TMainForm2()
{
    setObjectName(QStringLiteral("MainForm2"));
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    notice_ = new QLabel(tr("Velmoria"), content);
    notice_->setAlignment(Qt::AlignCenter);
    requests_ = new QListWidget(content);
    requests_->setObjectName(QStringLiteral("requestedFiles"));
    requests_->hide();
    connect(requests_, &QListWidget::itemActivated, this, [](QListWidgetItem* item) {
        if (IDesktopLauncher* desktop = DesktopLauncher())
            ShowInFolder(fs::path(item->data(Qt::UserRole).toString().toStdString()), *desktop);
    });
    layout->addWidget(notice_, 1);
    layout->addWidget(requests_, 1);
    setCentralWidget(content);
    resize(kInitialWidth, kInitialHeight);
}

void TMainForm2::SetCaption(std::string_view caption)
{
    setWindowTitle(QString::fromUtf8(caption.data(), qsizetype(caption.size())));
}

void TMainForm2::Show()
{
    if (!isVisible())
        show();
}

void TMainForm2::ShowMinimized()
{
    showMinimized();
}

bool TMainForm2::IsMinimized() const
{
    return isMinimized();
}

void TMainForm2::Activate()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TMainForm2::BringToFront()
{
    if (isVisible() && !isMinimized()) {
        raise();
        activateWindow();
    }
}

void TMainForm2::Minimize()
{
    showMinimized();
}

void TMainForm2::UpdateBarsNow()
{
    // No bars yet: the toolbar manager that lays them out is not built.
}

void TMainForm2::RequestUpdateBars() { }

void TMainForm2::ShowRequestedFiles(const std::vector<TPendingDocDispatcher::TRequest>& requests)
{
    requests_->clear();
    for (const auto& request : requests) {
        const QString path = QString::fromStdString(request.path.string());
        auto* item = new QListWidgetItem(QString::fromStdString(request.how) + " " + path, requests_);
        item->setData(Qt::UserRole, path);
    }
    requests_->setVisible(!requests.empty());
    notice_->setText(requests.empty()
            ? tr("Velmoria")
            : tr("Velmoria cannot open documents in a window yet. It was asked to:"));
}

void TMainForm2::keyPressEvent(QKeyEvent* event)
{
    if (RouteClipboardKey(*event))
        return;
    QMainWindow::keyPressEvent(event);
}

} // namespace vel
