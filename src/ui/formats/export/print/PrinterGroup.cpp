/*
 * Fills a group box with the spooler's printers and shows the details of the one chosen. The list
 * is read once, in the constructor, into both the combo box and a stored vector in the same order,
 * so a combo index is also the index of the printer's record. Each change of the index runs the
 * same update that the constructor calls once by itself. The properties window asks the spooler
 * afresh each time it opens.
 */
#include "ui/formats/export/print/PrinterGroup.h"

#include "ui/widgets/StdDlgForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vel {

namespace {

// Any state other than stopped or processing reads as ready. The text "none" counts as no message,
// so a processing printer with the message "toner-low" gives "Printing (toner-low)", and with
// "none" just "Printing".
QString StateText(const TPrinterInfo& printer)
{
    QString state = printer.State == psStopped ? QObject::tr("Stopped")
        : printer.State == psProcessing        ? QObject::tr("Printing")
                                               : QObject::tr("Ready");
    if (!printer.StateMessage.empty() && printer.StateMessage != "none")
        state += " (" + QString::fromStdString(printer.StateMessage) + ")";
    return state;
}

} // namespace

TPrinterGroup::TPrinterGroup(IPrintSpooler& spooler, QWidget* parent)
    : QGroupBox(tr("Printer"), parent)
    , spooler_(spooler)
{
    auto* grid = new QGridLayout(this);
    PrinterCmbBx = new QComboBox(this);
    PrinterCmbBx->setObjectName("PrinterCmbBx");
    PropertiesBtn = new QPushButton(tr("&Properties..."), this);
    StatusTxt = new QLabel(this);
    TypeTxt = new QLabel(this);
    WhereTxt = new QLabel(this);
    CommentTxt = new QLabel(this);
    PrintToFileChkBx = new QCheckBox(tr("Print to fi&le"), this);
    NameLbl = new QLabel(tr("&Name:"), this);
    NameLbl->setBuddy(PrinterCmbBx);
    StatusLbl = new QLabel(tr("Status:"), this);
    TypeLbl = new QLabel(tr("Type:"), this);
    WhereLbl = new QLabel(tr("Where:"), this);
    CommentLbl = new QLabel(tr("Comment:"), this);
    grid->addWidget(NameLbl, 0, 0);
    grid->addWidget(PrinterCmbBx, 0, 1);
    grid->addWidget(PropertiesBtn, 0, 2);
    grid->addWidget(StatusLbl, 1, 0);
    grid->addWidget(StatusTxt, 1, 1, 1, 2);
    grid->addWidget(TypeLbl, 2, 0);
    grid->addWidget(TypeTxt, 2, 1, 1, 2);
    grid->addWidget(WhereLbl, 3, 0);
    grid->addWidget(WhereTxt, 3, 1, 1, 2);
    grid->addWidget(CommentLbl, 4, 0);
    // One column wide, unlike the values above it, because the check box takes the last column of
    // this row.
    grid->addWidget(CommentTxt, 4, 1);
    grid->addWidget(PrintToFileChkBx, 4, 2);

    printers_ = spooler_.Printers();
    // Qt makes the first item added to an empty combo box current, so without a default printer
    // the first one is chosen.
    for (const TPrinterInfo& info : printers_) {
        PrinterCmbBx->addItem(QString::fromStdString(info.Name));
        if (info.IsDefault)
            PrinterCmbBx->setCurrentIndex(PrinterCmbBx->count() - 1);
    }
    PropertiesBtn->setEnabled(!printers_.empty());
    // Called by hand because the signal is connected only after the list is filled.
    ShowPrinter();
    connect(PrinterCmbBx, &QComboBox::currentIndexChanged, this, [this] { ShowPrinter(); });
    // The name is read at the click, so the window follows the current choice. The spooler is held
    // by reference and must outlive the group.
    connect(PropertiesBtn, &QPushButton::clicked, this,
        [this] { ShowPrinterProperties(spooler_, Printer(), window()); });
}

// Empty when the spooler offered no printer.
std::string TPrinterGroup::Printer() const
{
    return PrinterCmbBx->currentText().toStdString();
}

bool TPrinterGroup::PrintToFile() const
{
    return PrintToFileChkBx->isChecked();
}

void TPrinterGroup::ShowPrinter()
{
    const int i = PrinterCmbBx->currentIndex();
    // The index is -1 when the list is empty.
    if (i < 0 || i >= int(printers_.size())) {
        StatusTxt->setText(tr("No printer is set up"));
        return;
    }
    const TPrinterInfo& info = printers_[size_t(i)];
    StatusTxt->setText(StateText(info));
    TypeTxt->setText(QString::fromStdString(info.MakeAndModel));
    WhereTxt->setText(QString::fromStdString(info.Location));
    CommentTxt->setText(QString::fromStdString(info.Info));
}

void ShowPrinterProperties(IPrintSpooler& spooler, const std::string& printer, QWidget* parent)
{
    TStdDlgForm form(parent);
    form.setWindowTitle(QObject::tr("Properties of %1").arg(QString::fromStdString(printer)));
    form.DlgButtons().buttonSet = 1u << dbkOK;
    form.DlgButtons().CreateButtons();
    auto* layout = new QVBoxLayout(&form);
    const TPrintOptionList options = spooler.PrinterOptions(printer);
    // The table is a read-only picture of the options at this moment; it owns the items put into
    // it.
    auto* table = new QTableWidget(int(options.size()), 2, &form);
    table->setObjectName("OptionsTbl");
    table->setHorizontalHeaderLabels({ QObject::tr("Option"), QObject::tr("Value") });
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (size_t i = 0; i < options.size(); ++i) {
        table->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(options[i].first)));
        table->setItem(int(i), 1, new QTableWidgetItem(QString::fromStdString(options[i].second)));
    }
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table);
    // The buttons are not part of the layout, so the bottom margin keeps their height free below
    // the table.
    layout->setContentsMargins(11, 11, 11, form.DlgButtons().ReservedHeight() + 11);
    form.resize(480, 360);
    // Comes after the resize so that the buttons are placed for the final size.
    form.DlgButtons().PlaceButtons();
    form.exec();
}

} // namespace vel
