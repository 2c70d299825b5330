// The Envelopes dialog: an envelope for one addressee or for several taken from the address books,
// printed at once or added to the active document as envelope pages; or the envelopes a document
// already holds, printed. The size, the places of the two addresses, their fonts and the printer's
// feed method are the envelope settings, kept as the user changes them.
#pragma once

#include "commands/handlers/EnvelopeHandlers.h"
#include "formats/addressbook/AddressBook.h"
#include "formats/export/print/EnvelopePrint.h"
#include "platform/printing/PrintSpooler.h"
#include "ui/widgets/FormEx.h"
#include "ui/widgets/StdDlgForm.h"

#include <QImage>
#include <QPointer>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace vel {

class TCommandManager;
class TDoc;
class TPrinterGroup;
class TUpDownEdit;

class TEnvelopeForm : public TFormEx {
    Q_OBJECT
public:
    static constexpr int kHelpTopic = 37000;

    // `doc` is the active document (null without one).
    TEnvelopeForm(TDoc* doc, QWidget* parent = nullptr);

    QRadioButton* AddresseeRadBtn1 = nullptr;
    QRadioButton* AddresseeRadBtn2 = nullptr;
    QRadioButton* AddresseeRadBtn3 = nullptr;
    QLabel* DelivAddrLbl = nullptr;
    QPlainTextEdit* DelivAddrMemo = nullptr;
    QLabel* DelivAddr2Lbl = nullptr;
    QLineEdit* MailListEdt = nullptr;
    QLabel* DelivAddr3Lbl = nullptr;
    QLabel* RetAddrLbl = nullptr;
    QCheckBox* OmitChkBx = nullptr;
    QPlainTextEdit* RetAddrMemo = nullptr;
    QGroupBox* OptGrpBx = nullptr;
    QComboBox* SizeCmbBx = nullptr;
    TUpDownEdit* WidthUpDnEdt = nullptr;
    TUpDownEdit* HeightUpDnEdt = nullptr;
    TUpDownEdit* DelivAddrLeftUpDnEdt = nullptr;
    TUpDownEdit* DelivAddrTopUpDnEdt = nullptr;
    TUpDownEdit* RetAddrLeftUpDnEdt = nullptr;
    TUpDownEdit* RetAddrTopUpDnEdt = nullptr;
    std::array<QLabel*, 4> PercentLbls {};
    QPushButton* DelivAddrFntBtn = nullptr;
    QPushButton* RetAddrFntBtn = nullptr;
    QWidget* PreviewPaintBx = nullptr;
    std::array<QWidget*, 6> FeedLstBxs {};
    QRadioButton* FaceUpRadBtn = nullptr;
    QRadioButton* FaceDnRadBtn = nullptr;
    QPushButton* PrintBtn = nullptr;
    QPushButton* AddToDocBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    std::array<QToolButton*, 4> PictureBtns {}; // delivery, delivery list, return, preview

    // 0 single addressee, 1 multiple addressees, 2 envelopes selected in the document.
    int AddresseeMode() const;
    std::vector<TEnvAddress>& ChosenAddresses() { return chosen_; }
    bool EnvelopeFound() const { return envelopeFound_; }

    void UpdateControls();
    bool ValidateInputs();
    // The three buttons' handler: Print, Add to Document or Close.
    void OKBtnClick(QPushButton* sender);
    // The envelope of the dialog (the delivery memo's, or the first chosen address) as a picture of
    // the printed page.
    QImage PreviewPicture();
    void ShowPreview();
    // The delivery addresses the dialog makes envelopes for.
    std::vector<std::u16string> Deliveries() const;
    std::u16string ReturnAddress() const;
    // After Add to Document: the envelopes the command adds (to a new document when there is none).
    const std::optional<TEnvelopeInsertion>& Insertion() const { return insertion_; }

    // Chooses addresses from the books; tests put their own in place.
    std::function<bool(std::vector<TEnvAddress>& result, bool multiple)> chooseAddresses;
    // Shows the preview picture; tests put their own in place.
    std::function<void(const QImage&)> showPicture;

private:
    void ControlChange(QObject* sender);
    void ChooseAddress(int button);
    void AddrFntBtnClick(int styleId);
    void PrintEnvelopes();
    void StoreReturnAddress();
    QWidget* MakeFeedBox(int method);

    TDoc* doc_;
    std::optional<TEnvelopeInsertion> insertion_;
    QLabel* previewLbl_ = nullptr;
    std::vector<TEnvAddress> chosen_;
    bool envelopeFound_ = false;
    bool ready_ = false;
    bool centre_ = true;
    friend class TEnvelopePreviewBox;
    friend class TFeedBox;
};

// The Print Envelopes dialog: the printer (or a file), the number of copies and collation.
class TPrintEnvelopesForm : public TStdDlgForm {
public:
    TPrintEnvelopesForm(IPrintSpooler& spooler, QWidget* parent = nullptr);
    TPrinterGroup* PrinterGrp = nullptr;
    QComboBox* PrinterCmbBx = nullptr;
    QCheckBox* PrintToFileChkBx = nullptr;
    QSpinBox* CopiesEdt = nullptr;
    QCheckBox* CollateChkBx = nullptr;

    // Asks for the file of "Print to file"; tests put their own in place.
    std::function<std::filesystem::path()> askFileName;
    // Filled when the dialog was confirmed: the printer or the file, the copies and collation.
    const TEnvelopePrintRequest& Request() const { return request_; }
    void DlgButtonClick(QObject* sender) override;

private:
    TEnvelopePrintRequest request_;
};

// The Envelopes dialog as the Envelopes command asks it.
class TQtEnvelopeDialog final : public IEnvelopeDialog {
public:
    void SetParent(QWidget* parent) { parent_ = parent; }
    std::optional<TEnvelopeInsertion> Envelopes(TDoc* doc) override;
    void OfferToAddAddress(const std::u16string& address) override;

private:
    QPointer<QWidget> parent_;
};

// The Envelopes command (1200) with the program's dialog.
void RegisterEnvelopeCommands(TCommandManager& manager, QWidget* parent);

} // namespace vel
