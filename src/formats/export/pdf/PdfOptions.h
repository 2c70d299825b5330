// The PDF options dialog without its window: what it starts with (the document's properties and the
// remembered check boxes), which controls are enabled (PDF/A files cannot be encrypted; the
// properties and opening the file belong to a single document, not to batch conversion), the checks
// of the password on OK, and the options record it gives. The Qt dialog (ui/formats/export/pdf/PdfForm) only
// shows this model.
#pragma once

#include "formats/export/pdf/PdfDoc.h"
#include "services/MessageBox.h"

#include <optional>
#include <string>

namespace vel {

class TDoc;

inline constexpr int32_t kMinPdfPasswordLength = 6;
inline constexpr int32_t kMaxPdfPasswordLength = 32;

// The check-box flags remembered in the settings (LoadSave "PDF"), and remembering them.
int32_t RememberedPdfFlags();
void RememberPdfFlags(int32_t flags);

class TPdfOptionsModel {
public:
    // The starting state: the document's title, subject, author and keywords (empty and disabled
    // without a document) and the remembered check boxes; encryption is never remembered.
    TPdfOptionsModel(const TDoc* doc, int32_t rememberedFlags);

    std::u16string Title;
    std::u16string Subject;
    std::u16string Author;
    std::u16string Keywords;
    bool Outlines = false;
    bool OpenAfterExport = false;
    std::u16string Password;
    std::u16string Retyped;

    bool PdfA() const { return pdfA_; }
    bool Encrypt() const { return encrypt_; }
    // Checking PDF/A unchecks encryption and disables it; unchecking enables it again, unchecked.
    void SetPdfA(bool on);
    // Encryption can be checked only while PDF/A is not.
    void SetEncrypt(bool on);

    bool PropertiesEnabled() const { return hasDocument_; }
    bool OpenAfterExportEnabled() const { return hasDocument_; }
    bool EncryptEnabled() const { return !pdfA_; }
    bool PasswordEnabled() const { return encrypt_; }

    // Why OK cannot close the dialog: the message, its kind, which edit gets the focus and which
    // edits are emptied.
    enum class TField : uint8_t { Password, Retyped };
    struct TRefusal {
        std::string Message;
        TMessageKind Kind = TMessageKind::Information;
        TField Focus = TField::Password;
        bool ClearPassword = false;
        bool ClearRetyped = false;
    };
    // Nothing when the dialog may close with OK; otherwise the first check that failed, in the order
    // blank, character set, length, retyped blank, mismatch.
    std::optional<TRefusal> CheckOk() const;
    // The options of an accepted dialog (call after CheckOk passed).
    TPDFDoc_Options Accepted() const;

private:
    bool hasDocument_;
    bool pdfA_ = false;
    bool encrypt_ = false;
};

// The options when the dialog is cancelled: only the remembered flags.
TPDFDoc_Options CancelledPdfOptions(int32_t rememberedFlags);

} // namespace vel
