#include "reference/ui/frmsystemsetup.h"

#include "core/session.h"
#include "core/messages.h"
#include "reference/systemsetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::reference {

namespace {
// The box of each SETUP value.
QString boxOf(SetupField field)
{
    static const QMap<SetupField, QString> boxes{
        {SetupField::SeekAuthorization, QStringLiteral("cheSeekAuthorization")},
        {SetupField::PriceChangeOnPos, QStringLiteral("chePriceChangeOnPOS")},
        {SetupField::AskDeliveryAddress, QStringLiteral("cheAskDeliveryAddress")},
        {SetupField::PrintInvoice, QStringLiteral("chePrintInvoice")},
        {SetupField::InvoiceCopies, QStringLiteral("txtCopies")},
        {SetupField::NewUserForEachSale, QStringLiteral("cheGetNewPOSUser")},
        {SetupField::PrintGrns, QStringLiteral("cheEnableGRNPrinting")},
        {SetupField::TillSlipMessage, QStringLiteral("cheTillSlipMsg")},
        {SetupField::DispensaryCode, QStringLiteral("txtDispensaryCode")},
        {SetupField::AdjustCostWhenTooLow, QStringLiteral("cheAdjustCostWhenTooLow")},
        {SetupField::RoundOffPrices, QStringLiteral("cheRoundOffPrices")},
        {SetupField::DispensarySectionId, QStringLiteral("txtDispenseSectionID")},
        {SetupField::DisableSaleIntoNegative, QStringLiteral("cheDisableSaleIntoNegative")},
        {SetupField::MixtureProductCode, QStringLiteral("txtMixtureProdCode")},
        {SetupField::DetailedScript, QStringLiteral("cheDetailedScript")},
        {SetupField::BackupLocation, QStringLiteral("txtBupLocation")},
        {SetupField::ReceiptCopies, QStringLiteral("txtReceiptCopies")},
        {SetupField::UseForex, QStringLiteral("cheUseForex")},
        {SetupField::CompressedTillSlip, QStringLiteral("cheCompressedTillSlip")},
        {SetupField::PoleDisplay, QStringLiteral("cheUsePOSPole")},
        {SetupField::PasswordExpiryDays, QStringLiteral("txtPasswordExpiryDays")},
        {SetupField::CurrencySymbol, QStringLiteral("txtCurrencySymbol")},
    };
    return boxes.value(field);
}
}  // namespace

frmSystemSetup::frmSystemSetup(QWidget* parent) : FormWindow(QStringLiteral("frmSystemSetup"), QStringLiteral("System Setup"), parent)
{
    setFixedSize(1000, 520);
    auto* switches = new QGroupBox(QStringLiteral("Settings"), this);
    switches->setObjectName(QStringLiteral("fraSettings"));
    switches->setGeometry(8, 8, 330, 460);
    int y = 24;
    auto check = [&](QWidget* box, const QString& name, const QString& caption) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(name);
        c->setGeometry(10, y, box->width() - 20, 21);
        m_checks.insert(name, c);
        m_order << c;
        y += 28;
    };
    check(switches, QStringLiteral("cheSeekAuthorization"), QStringLiteral("Seek Authorization On Supervisory Modules"));
    check(switches, QStringLiteral("chePriceChangeOnPOS"), QStringLiteral("Allow Price Change on POS Window"));
    check(switches, QStringLiteral("cheAskDeliveryAddress"), QStringLiteral("Ask For Delivery Address"));
    check(switches, QStringLiteral("chePrintInvoice"), QStringLiteral("Enable Invoice Printing"));
    check(switches, QStringLiteral("cheGetNewPOSUser"), QStringLiteral("Get New POS User for every transaction"));
    check(switches, QStringLiteral("cheEnableGRNPrinting"), QStringLiteral("Enable G.R.N Printing"));
    check(switches, QStringLiteral("cheTillSlipMsg"), QStringLiteral("Print Message on Till Slip"));
    check(switches, QStringLiteral("cheAdjustCostWhenTooLow"), QStringLiteral("Adjust Cost When Too Low"));
    check(switches, QStringLiteral("cheRoundOffPrices"), QStringLiteral("Round Up Prices"));
    check(switches, QStringLiteral("cheDisableSaleIntoNegative"), QStringLiteral("Lock Selling Into Negative Stock"));
    check(switches, QStringLiteral("cheDetailedScript"), QStringLiteral("Show Details Of Script When Selling"));
    check(switches, QStringLiteral("cheUseForex"), QStringLiteral("Use Prices in Forex "));
    check(switches, QStringLiteral("cheCompressedTillSlip"), QStringLiteral("Compressed Till Slip"));
    check(switches, QStringLiteral("cheUsePOSPole"), QStringLiteral("Use POS Pole Display"));

    auto text = [&](QWidget* box, const QString& name, const QString& caption) {
        auto* l = new QLabel(caption, box);
        l->setObjectName(QStringLiteral("lbl") + name.mid(3));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(10, y, 150, 21);
        QLineEdit* e = ui::namedEdit(box, name);
        e->setGeometry(166, y, box->width() - 176, 21);
        m_texts.insert(name, e);
        m_order << e;
        y += 28;
        return e;
    };
    auto* values = new QGroupBox(QStringLiteral("Values"), this);
    values->setObjectName(QStringLiteral("fraValues"));
    values->setGeometry(346, 8, 310, 460);
    y = 24;
    text(values, QStringLiteral("txtCopies"), QStringLiteral("Copies for Account Invoice"))->setText(QStringLiteral("1"));
    text(values, QStringLiteral("txtReceiptCopies"), QStringLiteral("Copies for Account Receipt"))->setText(QStringLiteral("1"));
    text(values, QStringLiteral("txtDispensaryCode"), QStringLiteral("Dispensary Code"));
    text(values, QStringLiteral("txtDispenseSectionID"), QStringLiteral("Disp Section ID"));
    text(values, QStringLiteral("txtMixtureProdCode"), QStringLiteral("Mixture Prod Code"));
    text(values, QStringLiteral("txtBupLocation"), QStringLiteral("Backup Location"));
    text(values, QStringLiteral("txtPasswordExpiryDays"), QStringLiteral("Password Expiry Days"));
    text(values, QStringLiteral("txtCurrencySymbol"), QStringLiteral("Currency Symbol"));

    auto* station = new QGroupBox(QStringLiteral("Workstation"), this);
    station->setObjectName(QStringLiteral("fraWorkstation"));
    station->setGeometry(664, 8, 328, 460);
    y = 24;
    text(station, QStringLiteral("txtTillNo"), QStringLiteral("Till Number"));
    text(station, QStringLiteral("txtFiscalPort"), QStringLiteral("Fiscal Port No"));
    text(station, QStringLiteral("txtFiscalPort2"), QStringLiteral("Fiscal Port 2 No"));
    text(station, QStringLiteral("txtBaudRate"), QStringLiteral("Port Baud Rate"));
    text(station, QStringLiteral("txtFiscalPrinterType"), QStringLiteral("Fiscal Printer Type"));
    text(station, QStringLiteral("txtFiscalPrinter2Type"), QStringLiteral("Fiscal Printer Type"));
    check(station, QStringLiteral("cheIsRevMax"), QStringLiteral("Use RevMax"));
    text(station, QStringLiteral("txtRevMaxPath"), QStringLiteral("RevMax Target"));
    text(station, QStringLiteral("txtPrinterName"), QStringLiteral("Receipt Printer"));
    check(station, QStringLiteral("chePrintOn80Col"), QStringLiteral("Print Invoice On 80 Column Paper"));
    check(station, QStringLiteral("che32ColPrinter"), QStringLiteral("Use 32 Col Printer"));
    text(station, QStringLiteral("txtLabelPrn"), QStringLiteral("Label Printer"));

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        {QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }},
    });
    m_commands->place(820, 480, 82, 27, 4);
    m_order << m_commands->buttons()[0] << m_commands->buttons()[1];
    for (const SetupColumn& field : SystemSetup::fields())
        if (field.kind == SetupColumn::Text) ui::limitToColumns(QStringLiteral("SETUP"), {{m_texts.value(boxOf(field.field)), field.column}});
    for (int i = 1; i < m_order.size(); ++i) setTabOrder(m_order[i - 1], m_order[i]);
    ui::runGuarded([this] { loadValues(); });
}

void frmSystemSetup::toForm(SetupForm& f) const
{
    for (const SetupColumn& field : SystemSetup::fields()) {
        if (field.kind == SetupColumn::CheckOneZero || field.kind == SetupColumn::CheckTrueFalse)
            f.checks[field.field] = m_checks[boxOf(field.field)]->isChecked();
        else
            f.texts[field.field] = m_texts[boxOf(field.field)]->text();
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
    for (auto it = f.checks.constBegin(); it != f.checks.constEnd(); ++it) m_checks[boxOf(it.key())]->setChecked(it.value());
    for (auto it = f.texts.constBegin(); it != f.texts.constEnd(); ++it) m_texts[boxOf(it.key())]->setText(it.value());
}

void frmSystemSetup::loadValues()
{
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
}

void frmSystemSetup::save()
{
    SetupForm f;
    toForm(f);
    const auto outcome = SystemSetup::save(db(), f, session().user.id);
    m_texts[QStringLiteral("txtMixtureProdCode")]->setText(f.texts.value(SetupField::MixtureProductCode));
    m_texts[QStringLiteral("txtPasswordExpiryDays")]->setText(f.texts.value(SetupField::PasswordExpiryDays));
    if (outcome.result == SystemSetup::SaveResult::Invalid && outcome.focus) {
        QLineEdit* e = m_texts[boxOf(*outcome.focus)];
        e->selectAll();
        e->setFocus();
    }
}

}  // namespace qm::reference
