#include "reference/ui/frmsystemsetup.h"

#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "reference/systemsetup.h"
#include "reference/ui/uihelpers.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

frmSystemSetup::frmSystemSetup(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSystemSetup"));
    setWindowTitle(QStringLiteral("System Setup"));
    unloadOnClose(this);
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);

    auto* switches = new QGroupBox(QStringLiteral("Settings"), this);
    auto* sw = new QVBoxLayout(switches);
    addCheck(sw, QStringLiteral("cheSeekAuthorization"), QStringLiteral("Seek Authorization On Supervisory Modules"));
    addCheck(sw, QStringLiteral("chePriceChangeOnPOS"), QStringLiteral("Allow Price Change on POS Window"));
    addCheck(sw, QStringLiteral("cheAskDeliveryAddress"), QStringLiteral("Ask For Delivery Address"));
    addCheck(sw, QStringLiteral("chePrintInvoice"), QStringLiteral("Enable Invoice Printing"));
    addCheck(sw, QStringLiteral("cheGetNewPOSUser"), QStringLiteral("Get New POS User for every transaction"));
    addCheck(sw, QStringLiteral("cheEnableGRNPrinting"), QStringLiteral("Enable G.R.N Printing"));
    addCheck(sw, QStringLiteral("cheTillSlipMsg"), QStringLiteral("Print Message on Till Slip"));
    addCheck(sw, QStringLiteral("cheAdjustCostWhenTooLow"), QStringLiteral("Adjust Cost When Too Low"));
    addCheck(sw, QStringLiteral("cheRoundOffPrices"), QStringLiteral("Round Up Prices"));
    addCheck(sw, QStringLiteral("cheDisableSaleIntoNegative"), QStringLiteral("Lock Selling Into Negative Stock"));
    addCheck(sw, QStringLiteral("cheDetailedScript"), QStringLiteral("Show Details Of Script When Selling"));
    addCheck(sw, QStringLiteral("cheUseForex"), QStringLiteral("Use Prices in Forex "));
    addCheck(sw, QStringLiteral("cheCompressedTillSlip"), QStringLiteral("Compressed Till Slip"));
    addCheck(sw, QStringLiteral("cheUsePOSPole"), QStringLiteral("Use POS Pole Display"));
    sw->addStretch();
    columns->addWidget(switches);

    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    auto* vf = new QFormLayout(values);
    addText(vf, QStringLiteral("txtCopies"), QStringLiteral("Copies for Account Invoice"))->setText(QStringLiteral("1"));
    addText(vf, QStringLiteral("txtReceiptCopies"), QStringLiteral("Copies for Account Receipt"))->setText(QStringLiteral("1"));
    addText(vf, QStringLiteral("txtDispensaryCode"), QStringLiteral("Dispensary Code"));
    addText(vf, QStringLiteral("txtDispenseSectionID"), QStringLiteral("Disp Section ID"));
    addText(vf, QStringLiteral("txtMixtureProdCode"), QStringLiteral("Mixture Prod Code"));
    addText(vf, QStringLiteral("txtBupLocation"), QStringLiteral("Backup Location"));
    addText(vf, QStringLiteral("txtPasswordExpiryDays"), QStringLiteral("Password Expiry Days"));
    addText(vf, QStringLiteral("txtCurrencySymbol"), QStringLiteral("Currency Symbol"));
    columns->addWidget(values);

    auto* station = new QGroupBox(QStringLiteral("Workstation"), this);
    auto* wf = new QFormLayout(station);
    addText(wf, QStringLiteral("txtTillNo"), QStringLiteral("Till Number"));
    addText(wf, QStringLiteral("txtFiscalPort"), QStringLiteral("Fiscal Port No"));
    addText(wf, QStringLiteral("txtFiscalPort2"), QStringLiteral("Fiscal Port 2 No"));
    addText(wf, QStringLiteral("txtBaudRate"), QStringLiteral("Port Baud Rate"));
    addText(wf, QStringLiteral("txtFiscalPrinterType"), QStringLiteral("Fiscal Printer Type"));
    addText(wf, QStringLiteral("txtFiscalPrinter2Type"), QStringLiteral("Fiscal Printer Type"));
    auto* revMax = new QCheckBox(QStringLiteral("Use RevMax"), station);
    revMax->setObjectName(QStringLiteral("cheIsRevMax"));
    m_checks.insert(revMax->objectName(), revMax);
    wf->addRow(revMax);
    addText(wf, QStringLiteral("txtRevMaxPath"), QStringLiteral("RevMax Target"));
    addText(wf, QStringLiteral("txtPrinterName"), QStringLiteral("Receipt Printer"));
    auto* col80 = new QCheckBox(QStringLiteral("Print Invoice On 80 Column Paper"), station);
    col80->setObjectName(QStringLiteral("chePrintOn80Col"));
    m_checks.insert(col80->objectName(), col80);
    wf->addRow(col80);
    auto* col32 = new QCheckBox(QStringLiteral("Use 32 Col Printer"), station);
    col32->setObjectName(QStringLiteral("che32ColPrinter"));
    m_checks.insert(col32->objectName(), col32);
    wf->addRow(col32);
    addText(wf, QStringLiteral("txtLabelPrn"), QStringLiteral("Label Printer"));
    columns->addWidget(station);

    auto* buttons = new QHBoxLayout;
    auto* saveButton = new QPushButton(QStringLiteral("&Save"), this);
    saveButton->setObjectName(QStringLiteral("cmdSave"));
    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);
    outer->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &frmSystemSetup::save);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    loadValues();
}

QLineEdit* frmSystemSetup::addText(QFormLayout* form, const QString& name, const QString& label)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    m_texts.insert(name, e);
    form->addRow(label, e);
    return e;
}

QCheckBox* frmSystemSetup::addCheck(QVBoxLayout* box, const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption, this);
    c->setObjectName(name);
    m_checks.insert(name, c);
    box->addWidget(c);
    return c;
}

void frmSystemSetup::toForm(SetupForm& f) const
{
    for (const SetupField& field : SystemSetup::fields()) {
        if (field.kind == SetupField::CheckOneZero || field.kind == SetupField::CheckTrueFalse)
            f.checks[field.control] = m_checks[field.control]->isChecked();
        else
            f.texts[field.control] = m_texts[field.control]->text();
    }
    f.till.tillNo = m_texts[QStringLiteral("txtTillNo")]->text();
    f.till.fiscalPort = m_texts[QStringLiteral("txtFiscalPort")]->text();
    f.till.fiscalPort2 = m_texts[QStringLiteral("txtFiscalPort2")]->text();
    f.till.baudRate = m_texts[QStringLiteral("txtBaudRate")]->text();
    f.till.printerType = m_texts[QStringLiteral("txtFiscalPrinterType")]->text();
    f.till.printer2Type = m_texts[QStringLiteral("txtFiscalPrinter2Type")]->text();
    f.till.isRevMax = m_checks[QStringLiteral("cheIsRevMax")]->isChecked();
    f.till.revMaxPath = m_texts[QStringLiteral("txtRevMaxPath")]->text();
    f.printers.posPrinter = m_texts[QStringLiteral("txtPrinterName")]->text();
    f.printers.is80Col = m_checks[QStringLiteral("chePrintOn80Col")]->isChecked();
    f.printers.is32Col = m_checks[QStringLiteral("che32ColPrinter")]->isChecked();
    f.printers.labelPrinter = m_texts[QStringLiteral("txtLabelPrn")]->text();
}

void frmSystemSetup::fromForm(const SetupForm& f)
{
    for (auto it = f.checks.constBegin(); it != f.checks.constEnd(); ++it) m_checks[it.key()]->setChecked(it.value());
    for (auto it = f.texts.constBegin(); it != f.texts.constEnd(); ++it) m_texts[it.key()]->setText(it.value());
}

void frmSystemSetup::loadValues()
{
    try {
        SetupForm f;
        if (SystemSetup::loadSetup(db(), f)) {
            fromForm(f);
            m_texts[QStringLiteral("txtCopies")]->selectAll();
        }
        const TillSettings t = SystemSetup::readTillFile(SystemSetup::tillFilePath());
        m_texts[QStringLiteral("txtTillNo")]->setText(t.tillNo);
        m_texts[QStringLiteral("txtFiscalPort")]->setText(t.fiscalPort);
        m_texts[QStringLiteral("txtFiscalPort2")]->setText(t.fiscalPort2);
        m_texts[QStringLiteral("txtBaudRate")]->setText(t.baudRate);
        m_texts[QStringLiteral("txtFiscalPrinterType")]->setText(t.printerType);
        m_texts[QStringLiteral("txtFiscalPrinter2Type")]->setText(t.printer2Type);
        m_checks[QStringLiteral("cheIsRevMax")]->setChecked(t.isRevMax);
        m_texts[QStringLiteral("txtRevMaxPath")]->setText(t.revMaxPath);

        m_texts[QStringLiteral("txtPrinterName")]->clear();
        m_texts[QStringLiteral("txtLabelPrn")]->clear();
        m_checks[QStringLiteral("chePrintOn80Col")]->setChecked(false);
        const PrinterFileSettings p = SystemSetup::readPrintersFile(SystemSetup::printersFilePath());
        m_texts[QStringLiteral("txtPrinterName")]->setText(p.posPrinter);
        m_texts[QStringLiteral("txtLabelPrn")]->setText(p.labelPrinter);
        m_checks[QStringLiteral("chePrintOn80Col")]->setChecked(p.is80Col);
        m_checks[QStringLiteral("che32ColPrinter")]->setChecked(p.is32Col);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void frmSystemSetup::save()
{
    try {
        SetupForm f;
        toForm(f);
        const auto outcome = SystemSetup::save(db(), f, g().UserId);
        m_texts[QStringLiteral("txtMixtureProdCode")]->setText(f.texts.value(QStringLiteral("txtMixtureProdCode")));
        m_texts[QStringLiteral("txtPasswordExpiryDays")]->setText(f.texts.value(QStringLiteral("txtPasswordExpiryDays")));
        if (outcome.result == SystemSetup::SaveResult::Invalid && !outcome.focusControl.isEmpty()) {
            QLineEdit* e = m_texts[outcome.focusControl];
            e->selectAll();
            e->setFocus();
        }
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

}  // namespace qm::reference
