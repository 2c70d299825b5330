// The printer group the printing dialogs share: the printers the system offers (the default one
// chosen), the chosen one's state, model, place and description, its own options under
// "Properties...", and "Print to file".
#pragma once

#include "platform/printing/PrintSpooler.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vel {

class TPrinterGroup : public QGroupBox {
public:
    TPrinterGroup(IPrintSpooler& spooler, QWidget* parent);

    QComboBox* PrinterCmbBx = nullptr;
    QPushButton* PropertiesBtn = nullptr;
    QLabel* StatusTxt = nullptr;
    QLabel* TypeTxt = nullptr;
    QLabel* WhereTxt = nullptr;
    QLabel* CommentTxt = nullptr;
    QCheckBox* PrintToFileChkBx = nullptr;
    // The labels, for a language pack's texts.
    QLabel* NameLbl = nullptr;
    QLabel* StatusLbl = nullptr;
    QLabel* TypeLbl = nullptr;
    QLabel* WhereLbl = nullptr;
    QLabel* CommentLbl = nullptr;

    std::string Printer() const;
    bool PrintToFile() const;

private:
    void ShowPrinter();

    IPrintSpooler& spooler_;
    std::vector<TPrinterInfo> printers_;
};

// The printer's own options, as its queue holds them.
void ShowPrinterProperties(IPrintSpooler& spooler, const std::string& printer, QWidget* parent);

} // namespace vel
