/*
 * Edits the system-wide SETUP values together with the till and printer settings kept in this
 * workstation's files. The constructor builds the check boxes and text boxes, registering them by
 * name in two maps and in one list that becomes the tab order. The SETUP fields reach their boxes
 * through a table from field to box name, while the workstation settings are addressed by box name
 * directly. Loading fills the boxes from the three sources; saving collects everything into one
 * form object and passes it on in a single call. The maps must be complete before limits are set
 * or values loaded.
 */
#include "reference/ui/frmsystemsetup.h"

#include "core/session.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "reference/systemsetup.h"

#include "core/ui/capturewindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm::reference {

namespace {
// The box of each SETUP value.
QString boxOf(SetupField field)
{
    // These names must match, letter for letter, the ones the constructor gives the boxes, because
    // the maps are searched by them. Renaming a box in one place alone leaves its field without a
    // box, and the code that reads or fills it would then use a null pointer.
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
    // A field missing from the table gives an empty name, which no box carries.
    return boxes.value(field);
}
}  // namespace

frmSystemSetup::frmSystemSetup(QWidget* parent) : FormWindow(QStringLiteral("frmSystemSetup"), QStringLiteral("System Setup"), parent)
{
    // Three frames side by side, each laid out: the switches, the values and
    // this workstation's files; the keys under them at the right.
    auto* column = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    column->addLayout(frames, 1);
    // Returns the group box and the layout inside it: the box is the parent for the widgets, and
    // the layout takes their rows.
    const auto frame = [&](const QString& caption, const QString& name) {
        auto* box = new QGroupBox(caption, this);
        box->setObjectName(name);
        frames->addWidget(box);
        auto* inside = new QVBoxLayout(box);
        return std::pair{box, inside};
    };
    // Creating a check box also enters it in m_checks and in the tab order, so the order of the
    // calls is the order in which Tab visits the boxes. A box made without this helper would be
    // unknown to loading and saving.
    const auto check = [&](QWidget* box, const QString& name, const QString& caption) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(name);
        m_checks.insert(name, c);
        m_order << c;
        return c;
    };
    // Does the same for text boxes, with m_texts as the map but the same tab list, so the two
    // sorts can be mixed in one order.
    const auto text = [&](QWidget* box, const QString& name) {
        QLineEdit* e = ui::namedEdit(box, name);
        m_texts.insert(name, e);
        m_order << e;
        return e;
    };
    // Gives only the label's name, txtCopies becoming lblCopies. Inside this constructor it hides
    // the window's own label(), which creates a label.
    const auto label = [](const QString& box) { return QStringLiteral("lbl") + box.mid(3); };

    const auto [switches, switchColumn] = frame(QStringLiteral("Settings"), QStringLiteral("fraSettings"));
    // The sequence here is both the order on screen and the order of Tab. A new switch needs its
    // line here and, if it is a SETUP value, its entry in boxOf().
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"cheSeekAuthorization", "Seek Authorization On Supervisory Modules"},
             {"chePriceChangeOnPOS", "Allow Price Change on POS Window"},
             {"cheAskDeliveryAddress", "Ask For Delivery Address"},
             {"chePrintInvoice", "Enable Invoice Printing"},
             {"cheGetNewPOSUser", "Get New POS User for every transaction"},
             {"cheEnableGRNPrinting", "Enable G.R.N Printing"},
             {"cheTillSlipMsg", "Print Message on Till Slip"},
             {"cheAdjustCostWhenTooLow", "Adjust Cost When Too Low"},
             {"cheRoundOffPrices", "Round Up Prices"},
             {"cheDisableSaleIntoNegative", "Lock Selling Into Negative Stock"},
             {"cheDetailedScript", "Show Details Of Script When Selling"},
             {"cheUseForex", "Use Prices in Forex "},
             {"cheCompressedTillSlip", "Compressed Till Slip"},
             {"cheUsePOSPole", "Use POS Pole Display"}})
        switchColumn->addWidget(check(switches, QLatin1String(name), QLatin1String(caption)));
    // Takes up the spare height, so the rows stay together at the top when the window grows.
    switchColumn->addStretch(1);

    const auto [values, valueColumn] = frame(QStringLiteral("Values"), QStringLiteral("fraValues"));
    ui::FieldRows valueRows(values, valueColumn);
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"txtCopies", "Copies for Account Invoice"},
             {"txtReceiptCopies", "Copies for Account Receipt"},
             {"txtDispensaryCode", "Dispensary Code"},
             {"txtDispenseSectionID", "Disp Section ID"},
             {"txtMixtureProdCode", "Mixture Prod Code"},
             {"txtBupLocation", "Backup Location"},
             {"txtPasswordExpiryDays", "Password Expiry Days"},
             {"txtCurrencySymbol", "Currency Symbol"}}) {
        const QString box = QLatin1String(name);
        // The box is created while the row is being put together, so this one call also registers
        // it and adds it to the tab order.
        valueRows.add({{QLatin1String(caption), label(box), text(values, box), 16}});
    }
    valueColumn->addStretch(1);
    // These defaults stand when no SETUP row can be loaded; otherwise the loaded values replace
    // them.
    m_texts[QStringLiteral("txtCopies")]->setText(QStringLiteral("1"));
    m_texts[QStringLiteral("txtReceiptCopies")]->setText(QStringLiteral("1"));

    // Unpacked into plain variables because the two helpers below capture them, and C++17 does not
    // let a lambda capture a structured binding.
    const auto framed = frame(QStringLiteral("Workstation"), QStringLiteral("fraWorkstation"));
    QGroupBox* station = framed.first;
    QVBoxLayout* stationColumn = framed.second;
    ui::FieldRows stationRows(station, stationColumn);
    const auto stationText = [&](const QString& box, const QString& caption, int chars) {
        stationRows.add({{caption, label(box), text(station, box), chars}});
    };
    // The caption belongs to the check box itself, so the row's own label and label name stay
    // empty.
    const auto stationCheck = [&](const QString& box, const QString& caption) {
        stationRows.add({{QString(), QString(), check(station, box, caption)}});
    };
    stationText(QStringLiteral("txtTillNo"), QStringLiteral("Till Number"), 10);
    stationText(QStringLiteral("txtFiscalPort"), QStringLiteral("Fiscal Port No"), 10);
    stationText(QStringLiteral("txtFiscalPort2"), QStringLiteral("Fiscal Port 2 No"), 10);
    stationText(QStringLiteral("txtBaudRate"), QStringLiteral("Port Baud Rate"), 10);
    stationText(QStringLiteral("txtFiscalPrinterType"), QStringLiteral("Fiscal Printer Type"), 10);
    stationText(QStringLiteral("txtFiscalPrinter2Type"), QStringLiteral("Fiscal Printer Type"), 10);
    stationCheck(QStringLiteral("cheIsRevMax"), QStringLiteral("Use RevMax"));
    // A folder or a printer's long name scrolls in its box; it is kept whole.
    stationText(QStringLiteral("txtRevMaxPath"), QStringLiteral("RevMax Target"), 24);
    stationText(QStringLiteral("txtPrinterName"), QStringLiteral("Receipt Printer"), 24);
    stationCheck(QStringLiteral("chePrintOn80Col"), QStringLiteral("Print Invoice On 80 Column Paper"));
    stationCheck(QStringLiteral("che32ColPrinter"), QStringLiteral("Use 32 Col Printer"));
    stationText(QStringLiteral("txtLabelPrn"), QStringLiteral("Label Printer"), 24);
    stationColumn->addStretch(1);
    // Set after the box exists, and taken from the shared constant so that the window and the
    // settings code use one length.
    m_texts[QStringLiteral("txtRevMaxPath")]->setMaxLength(SystemSetup::kDeviceFolderLength);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    auto* keys = new QHBoxLayout;
    keys->addStretch(1);
    keys->addLayout(ui::keyBar(*m_commands, QSize(82, 27)));
    column->addLayout(keys);
    ui::keepDesignSize(this, QSize(1000, 520));

    // Added after the last box, so Tab reaches Save and then Close at the end.
    m_order << m_commands->buttons()[0] << m_commands->buttons()[1];
    // Column limits go to the SETUP texts alone; the workstation boxes have no column to be
    // measured against.
    for (const SetupColumn& field : SystemSetup::fields())
        if (field.kind == SetupColumn::Text) ui::limitToColumns(QStringLiteral("SETUP"), {{m_texts.value(boxOf(field.field)), field.column}});
    // A scan in a box of copies, a record's number or days is none.
    for (const SystemSetup::SetupLimit& l : SystemSetup::limits())
        ui::limitFigure(m_texts.value(boxOf(l.field)), l.kind, QStringLiteral("System Settings Error"), l.words);
    // Links each widget to the one before it: the first pass joins the second switch to the first,
    // and the last joins Close to Save.
    for (int i = 1; i < m_order.size(); ++i) setTabOrder(m_order[i - 1], m_order[i]);
    ui::runGuarded([this] { loadValues(); });
}

void frmSystemSetup::toForm(SetupForm& f) const
{
    // The field list drives this part, so a SETUP value is collected once it has its entry in
    // boxOf() and a box of the matching sort. The two check kinds are read alike, as a plain yes
    // or no; how either is stored is not decided here.
    for (const SetupColumn& field : SystemSetup::fields()) {
        if (field.kind == SetupColumn::CheckOneZero || field.kind == SetupColumn::CheckTrueFalse)
            f.checks[field.field] = m_checks[boxOf(field.field)]->isChecked();
        else
            f.texts[field.field] = m_texts[boxOf(field.field)]->text();
    }
    // The workstation settings have no SETUP field, so each is read by its box's name. A new one
    // needs a line here and its counterpart in loadValues().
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
    // Sets just the fields present in the form object; a box whose field is absent keeps what it
    // shows. The workstation parts are not touched here, as loadValues() fills them from their
    // files.
    for (auto it = f.checks.constBegin(); it != f.checks.constEnd(); ++it) m_checks[boxOf(it.key())]->setChecked(it.value());
    for (auto it = f.texts.constBegin(); it != f.texts.constEnd(); ++it) m_texts[boxOf(it.key())]->setText(it.value());
}

void frmSystemSetup::loadValues()
{
    SetupForm f;
    // When this fails the SETUP boxes keep their defaults, and the workstation files below are
    // read all the same.
    if (SystemSetup::loadSetup(db(), f)) {
        fromForm(f);
        m_texts[QStringLiteral("txtCopies")]->selectAll();
    }
    // Read from the file on each load, so the boxes show this machine's settings and not values
    // shared through the database.
    const TillSettings t = SystemSetup::readTillFile(SystemSetup::tillFilePath());
    m_texts[QStringLiteral("txtTillNo")]->setText(t.tillNo);
    m_texts[QStringLiteral("txtFiscalPort")]->setText(t.fiscalPort);
    m_texts[QStringLiteral("txtFiscalPort2")]->setText(t.fiscalPort2);
    m_texts[QStringLiteral("txtBaudRate")]->setText(t.baudRate);
    m_texts[QStringLiteral("txtFiscalPrinterType")]->setText(t.printerType);
    m_texts[QStringLiteral("txtFiscalPrinter2Type")]->setText(t.printer2Type);
    m_checks[QStringLiteral("cheIsRevMax")]->setChecked(t.isRevMax);
    m_texts[QStringLiteral("txtRevMaxPath")]->setText(t.revMaxPath);

    // Blanked before the file is read, so if the reading breaks off with an exception these boxes
    // do not go on showing names and a mark from an earlier load.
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
    // Starts empty and is filled from the boxes, so what is saved is what the screen shows,
    // changed or not.
    SetupForm f;
    toForm(f);
    const auto outcome = SystemSetup::save(db(), f, session().user.id);
    // Shown as the form object holds them after the call, so an adjustment made there during
    // saving reaches the screen. This has to come before the selection below, because setting a
    // box's text drops its selection.
    m_texts[QStringLiteral("txtMixtureProdCode")]->setText(f.texts.value(SetupField::MixtureProductCode));
    m_texts[QStringLiteral("txtPasswordExpiryDays")]->setText(f.texts.value(SetupField::PasswordExpiryDays));
    // An invalid result may come without a field to go to; then the focus stays where it is. This
    // method shows no message of its own for any outcome.
    if (outcome.result == SystemSetup::SaveResult::Invalid && outcome.focus) {
        // The field named must be one with a text box, since the lookup goes to m_texts and not to
        // the check boxes.
        QLineEdit* e = m_texts[boxOf(*outcome.focus)];
        e->selectAll();
        e->setFocus();
    }
}

}  // namespace qm::reference
