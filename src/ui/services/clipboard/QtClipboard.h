// The desktop's clipboard for the engine: IClipboard on QClipboard. A copy goes on the clipboard as a
// QMimeData that asks the copy's renderer for a format only when some program reads it; what the
// clipboard or a dropped object holds is read through offers that list the formats at once and read
// each one on demand.
#pragma once

#include "formats/clips/ClipboardManager.h"
#include "services/clipboard/Clipboard.h"
#include "shell/ShellManagers.h"

#include <QMimeData>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel {

// A copy on the clipboard or in a drag: its formats are the renderer's; each is rendered once, when it
// is first read. A format that cannot be rendered reads as no data (an invalid value), never as an
// empty success.
class TRenderedMimeData final : public QMimeData {
    Q_OBJECT
public:
    explicit TRenderedMimeData(std::shared_ptr<IClipRenderer> renderer);
    ~TRenderedMimeData() override;

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // How many renderings failed (tests and the drag's report).
    int Failures() const { return failures_; }
    // Every format rendered into plain data that needs neither the renderer nor the engine (what
    // stays on the clipboard once the program has ended).
    std::unique_ptr<QMimeData> RenderAll() const;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::shared_ptr<IClipRenderer> renderer_;
    mutable QHash<QString, QByteArray> rendered_;
    mutable int failures_ = 0;
};

// What a QMimeData holds (the clipboard's or a dropped object's), as the engine reads it. The formats
// are listed when the offer is made; the data object must outlive the offer.
class TQtClipOffer final : public IClipOffer {
public:
    TQtClipOffer(const QMimeData* data, TClipOrigin origin);
    // An offer of formats already listed (EngineFormatsOf(*data)).
    TQtClipOffer(const QMimeData* data, TClipOrigin origin, std::vector<std::string> formats);

    TClipOrigin Origin() const override { return origin_; }
    std::vector<std::string> Formats() const override { return formats_; }
    std::optional<TClipBytes> Read(
        std::string_view mime, std::chrono::milliseconds wait, size_t maxBytes) override;
    std::string SourceAddress() const override { return source_; }

private:
    QPointer<const QMimeData> data_;
    TClipOrigin origin_;
    std::vector<std::string> formats_;
    std::string source_;
};

// The MIME types of a data object as the engine names them: Qt's own text, HTML, picture and address
// types become the engine's.
std::vector<std::string> EngineFormatsOf(const QMimeData& data);

class TQtClipboard final : public QObject, public IClipboard {
    Q_OBJECT
public:
    TQtClipboard();
    ~TQtClipboard() override;

    std::unique_ptr<IClipOffer> Open(std::chrono::milliseconds wait) override;
    bool Put(std::shared_ptr<IClipRenderer> renderer) override;
    bool PutText(std::string_view utf8) override;
    uint64_t ChangeCount() const override { return changes_; }

private:
    // What the clipboard held when it was last looked at. On X11 each look asks the display server
    // (who owns the clipboard, then which formats), a round trip that waits for whatever the server
    // is busy with; the toolbars' enabling looks many times in one pass. The look stands until the
    // clipboard changes or the event loop runs again: nothing can tell a change before that anyway.
    struct TLook {
        QPointer<const QMimeData> data;
        bool present = false;
        std::vector<std::string> formats;
    };
    void Forget();

    uint64_t changes_ = 0;
    std::optional<TLook> look_;
    bool forgetPosted_ = false;
};

// The program's clipboard manager: the Qt clipboard installed as the engine's, and the manager of
// copies and the clipboard history on top of it.
class TQtClipboardManager final : public IClipboardManager {
public:
    TQtClipboardManager();
    ~TQtClipboardManager() override;
    std::string_view ClassName() const override { return "TClipboardManager"; }
    bool CopyText(const std::string& text) override;

private:
    TQtClipboard clipboard_;
    std::unique_ptr<TClipboardManager> manager_;
};

} // namespace vel
