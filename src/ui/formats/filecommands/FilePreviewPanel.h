// The preview beside the program's file dialogs: the selected document, loaded quietly into a hidden
// read-only document and shown readable (reflowed to the panel), as pages, or as its properties; or
// the selected picture fitted to the panel. A zoom button or a double click opens the big preview.
#pragma once
#include "document/interfaces/ImportServices.h"

#include <QImage>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QScrollBar;
class QToolButton;

namespace vel {

class TDoc;

// The preview modes of document dialogs, kept in the first byte of the open-dialog settings.
enum TPreviewMode : uint8_t { pmNone = 0, pmReadable = 1, pmPageLayout = 2, pmProperties = 3 };

// Loads a file for a preview: quietly (no message, question, password or download; the loader's own
// limits hold), read-only and not recorded anywhere. Null when the file cannot be previewed (missing,
// a folder, a wildcard name, password-protected, unreadable). `format` 7 detects the format.
std::unique_ptr<TDoc> LoadPreviewDocument(const std::filesystem::path& file, int32_t format);

// Prepares a loaded preview document for its mode: readable reflows the text to `widthPx` on one tall
// page without margins; page layout keeps the pages as they print. Lays out the first page.
void PreparePreviewLayout(TDoc& doc, TPreviewMode mode, int32_t widthPx);
// The zoom that fits a whole page of the document into a box of the size (10 to 100 %).
int32_t PreviewFitZoom(TDoc& doc, int32_t width, int32_t height);

// One line of the document-properties view: its label and its value (empty: "(None)").
struct TPropertyLine {
    std::string label;
    std::string value;
};
// The property lines of a loaded document in the order the view shows them; plain text lists only its
// creation date.
std::vector<TPropertyLine> PreviewPropertyLines(const TDoc& doc, bool plainText);

class TFilePreviewPanel final : public QWidget {
    Q_OBJECT
public:
    explicit TFilePreviewPanel(QWidget* parent = nullptr);
    ~TFilePreviewPanel() override;

    // Picture dialogs preview pictures and have no mode combo.
    void SetPictureMode(bool picture);
    // The format to load documents with (7 detects; a save dialog passes its chosen type's format).
    void SetLoadFormat(int32_t format) { format_ = format; }
    // Shows the file (nothing for an empty name); the same name again reuses the preview.
    void ShowFile(const QString& file);
    // Forgets the last name, so the next ShowFile loads again (the file type changed).
    void ForgetLastName() { lastName_.clear(); }
    // Frees the preview documents and the picture (a dialog run ended).
    void Clear();
    void OpenBigPreview();

    bool HasPreview() const { return hasPreview_; }
    TPreviewMode Mode() const;
    TDoc* PreviewDoc() const { return doc_.get(); }
    const QImage& Picture() const { return picture_; }
    QString Caption() const;
    // The page picture shown for page `index` (made when first needed).
    const QImage& PageImage(int32_t index);
    int32_t PageZoom() const { return zoom_; }
    QComboBox* ModeCombo() const { return modeCombo_; }
    QScrollBar* ScrollBar() const { return scroll_; }
    // The panel's drawing area as it paints now (for tests and the big preview's snapshot).
    QImage Snapshot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The properties' label column and the value column beside it; each row as tall as its value
    // wraps to.
    int PropertyTab() const;
    int PropertyValueWidth(int areaWidth) const;
    std::vector<int> PropertyRowHeights(int areaWidth) const;
    void Rebuild();
    void PaintArea(QPainter& painter, const QSize& size);
    void UpdateScrollRange();
    QSize AreaSize() const;

    bool pictureMode_ = false;
    bool busy_ = false;
    bool hasPreview_ = false;
    int32_t format_ = dfDetect;
    QString lastName_;
    std::unique_ptr<TDoc> doc_;
    QImage picture_;
    QImage thumb_;
    int32_t zoom_ = 100;
    int32_t layoutWidth_ = 0;
    std::map<int32_t, QImage> pages_;
    std::vector<TPropertyLine> properties_;
    QLabel* caption_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QComboBox* modeCombo_ = nullptr;
    QToolButton* zoomButton_ = nullptr;
    QWidget* area_ = nullptr;
    QScrollBar* scroll_ = nullptr;
};

// The modal big previews: a picture (sizeable keeps its aspect while resized) and a document's pages.
// Both close on a click or Escape.
void ShowPicturePreview(const QImage& picture, const QString& file, bool sizeable, QWidget* parent);
void ShowDocPreview(TDoc& doc, QWidget* parent);

} // namespace vel
