#include "ui/services/clipboard/QtClipboard.h"

#include "document/interfaces/ImportServices.h"
#include "document/interfaces/ShellServices.h"
#include "document/interfaces/UiPresenters.h"
#include "services/EngineServices.h"
#include "services/settings/ConfigMan.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTimer>

#include <utility>

namespace vel {

namespace {

// General FlagsDOff bit 12: the clipboard is emptied at exit when it holds the program's copy.
constexpr int32_t kDOffClearClipboardOnExit = 1 << 12;

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool IsPlainText(const QString& mime)
{
    return mime == QLatin1String("text/plain") || mime.startsWith(QLatin1String("text/plain;"));
}

} // namespace

// ---------------------------------------------------------------------------------------------------

TRenderedMimeData::TRenderedMimeData(std::shared_ptr<IClipRenderer> renderer)
    : renderer_(std::move(renderer))
{
}

TRenderedMimeData::~TRenderedMimeData() = default;

QStringList TRenderedMimeData::formats() const
{
    QStringList list;
    for (const std::string& mime : renderer_->Formats())
        list << ToQString(mime);
    return list;
}

bool TRenderedMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QVariant TRenderedMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (!hasFormat(mimeType))
        return {};
    auto found = rendered_.find(mimeType);
    if (found == rendered_.end()) {
        const TClipBytes bytes = renderer_->Render(mimeType.toStdString());
        if (bytes.empty()) {
            // Nothing rendered: the reader is told there is no data, it does not get an empty block.
            ++failures_;
            return {};
        }
        found = rendered_.insert(
            mimeType, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    if (IsPlainText(mimeType) && type.id() == QMetaType::QString)
        return QString::fromUtf8(*found);
    if (mimeType == QLatin1String("image/png") && type.id() == QMetaType::QImage)
        return QImage::fromData(*found, "PNG");
    return *found;
}

std::unique_ptr<QMimeData> TRenderedMimeData::RenderAll() const
{
    auto data = std::make_unique<QMimeData>();
    for (const QString& mime : formats()) {
        const QVariant value = retrieveData(mime, QMetaType(QMetaType::QByteArray));
        if (value.isValid())
            data->setData(mime, value.toByteArray());
    }
    return data;
}

// ---------------------------------------------------------------------------------------------------

std::vector<std::string> EngineFormatsOf(const QMimeData& data)
{
    std::vector<std::string> formats;
    bool png = false;
    bool image = false;
    // One look at the list: on X11 every question to a foreign clipboard (formats(), hasImage(),
    // each of the many formats hasImage() tries) asks the display server who owns it. The list
    // already names Qt's image type when the data holds a picture in any format Qt reads.
    for (const QString& mime : data.formats()) {
        formats.push_back(mime.toStdString());
        png = png || mime == QLatin1String("image/png");
        image = image || mime == QLatin1String("application/x-qt-image");
    }
    // A picture another Qt program put on the clipboard may be offered only as Qt's image type.
    if (!png && image)
        formats.emplace_back(clipmime::Png);
    return formats;
}

TQtClipOffer::TQtClipOffer(const QMimeData* data, TClipOrigin origin)
    : data_(data)
    , origin_(origin)
{
    if (data)
        formats_ = EngineFormatsOf(*data);
}

TQtClipOffer::TQtClipOffer(const QMimeData* data, TClipOrigin origin, std::vector<std::string> formats)
    : data_(data)
    , origin_(origin)
    , formats_(std::move(formats))
{
}

std::optional<TClipBytes> TQtClipOffer::Read(
    std::string_view mime, std::chrono::milliseconds, size_t maxBytes)
{
    if (!data_ || std::find(formats_.begin(), formats_.end(), mime) == formats_.end())
        return std::nullopt;
    const QString type = ToQString(mime);
    QByteArray bytes = data_->data(type);
    if (bytes.isEmpty() && type == QLatin1String("image/png") && data_->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data_->imageData());
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    if (bytes.isEmpty() || size_t(bytes.size()) > maxBytes)
        return std::nullopt;
    return TClipBytes(bytes.begin(), bytes.end());
}

// ---------------------------------------------------------------------------------------------------

TQtClipboard::TQtClipboard()
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        ++changes_;
        look_.reset();
    });
}

TQtClipboard::~TQtClipboard() = default;

void TQtClipboard::Forget()
{
    forgetPosted_ = false;
    look_.reset();
}

std::unique_ptr<IClipOffer> TQtClipboard::Open(std::chrono::milliseconds)
{
    // A look whose data object has gone since is no answer.
    if (!look_ || (look_->present && !look_->data)) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
        look_ = TLook { data, data != nullptr, data ? EngineFormatsOf(*data) : std::vector<std::string> {} };
        if (!std::exchange(forgetPosted_, true))
            QTimer::singleShot(0, this, &TQtClipboard::Forget);
    }
    if (!look_->present)
        return nullptr;
    return std::make_unique<TQtClipOffer>(look_->data.data(), TClipOrigin::Clipboard, look_->formats);
}

bool TQtClipboard::Put(std::shared_ptr<IClipRenderer> renderer)
{
    if (!renderer)
        return false;
    QGuiApplication::clipboard()->setMimeData(
        new TRenderedMimeData(std::move(renderer)), QClipboard::Clipboard);
    return true;
}

bool TQtClipboard::PutText(std::string_view utf8)
{
    if (utf8.empty())
        return false;
    QGuiApplication::clipboard()->setText(ToQString(utf8), QClipboard::Clipboard);
    return true;
}

// ---------------------------------------------------------------------------------------------------

TQtClipboardManager::TQtClipboardManager()
    : manager_(std::make_unique<TClipboardManager>(ClipHistoryFolder()))
{
    UiPresenters().Clipboard = &clipboard_;
}

TQtClipboardManager::~TQtClipboardManager()
{
    // A copy of ours stays on the clipboard after exit unless the user asked for it to go. Either way
    // the copy's document must go now, while the engine that frees it still runs: the clipboard
    // itself lives until the application object is destroyed, long after the engine has stopped.
    QClipboard* system = QGuiApplication::clipboard();
    if (const auto* ours = qobject_cast<const TRenderedMimeData*>(system->mimeData(QClipboard::Clipboard))) {
        if (GetConfigMan().General().flagsDOff & kDOffClearClipboardOnExit)
            system->clear(QClipboard::Clipboard);
        else
            system->setMimeData(ours->RenderAll().release(), QClipboard::Clipboard);
    } else if ((GetConfigMan().General().flagsDOff & kDOffClearClipboardOnExit) && system->ownsClipboard()) {
        system->clear(QClipboard::Clipboard);
    }
    manager_->ShutDown();
    const std::filesystem::path folder = manager_->History().Folder();
    manager_.reset(); // the history's files are shredded with their items
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (UiPresenters().Clipboard == &clipboard_)
        UiPresenters().Clipboard = nullptr;
}

bool TQtClipboardManager::CopyText(const std::string& text)
{
    return clipboard_.PutText(text);
}

} // namespace vel
