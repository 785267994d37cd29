/*
 * Shows the stored label settings on two tabs, five sizes as text and five switches as check
 * boxes, and writes them back on Save. Opening reads the settings and turns them into a form of
 * texts and flags; saving gathers the same kind of form from the boxes and has it parsed. A
 * refused form names the field at fault, which leads the user back to that box and saves nothing.
 * The order of the size boxes matters when opening, because filling stops at the first size
 * without a value.
 */
#include "stock/ui/frmbarcodesettings.h"

#include "core/ui/figurebox.h"
#include "core/apperror.h"
#include "core/globals.h"
#include "core/messages.h"
#include "reference/labelsettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace qm::stock {

frmBarcodeSettings::frmBarcodeSettings(QWidget* parent)
    : FormWindow(QStringLiteral("frmBarcodeSettings"), QStringLiteral("Barcode Settings"), parent)
{
    setMaximisable(false);
    setFixedSize(360, 260);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabSettings"));
    m_tabs->setGeometry(8, 8, 344, 200);
    // Both pages are made without a parent; addTab() gives them to the tab widget, which then owns
    // them.
    auto* size = new QWidget;
    auto* behaviour = new QWidget;
    m_tabs->addTab(size, QStringLiteral("Si&ze"));
    m_tabs->addTab(behaviour, QStringLiteral("&Behaviour"));

    int y = 12;
    // Makes one captioned size box and moves y down for the next, so the order of the calls below
    // is the order on the page: the boxes stand at 12, 40, 68, 96 and 124.
    const auto box = [&](const QString& name, const QString& caption, const QString& label) {
        QLineEdit* e = ui::namedEdit(size, name);
        ui::labelled(size, caption, label, e, 8, y, 170, 120);
        y += 28;
        return e;
    };
    txtBarcodeHeight = box(QStringLiteral("txtBarcodeHeight"), QStringLiteral("Barcode Height (mm)"), QStringLiteral("lblBarcodeHeight"));
    txtBarcodeWidth = box(QStringLiteral("txtBarcodeWidth"), QStringLiteral("Barcode Width (mm)"), QStringLiteral("lblBarcodeWidth"));
    txtLabelsPerPage = box(QStringLiteral("txtLabelsPerPage"), QStringLiteral("Labels Rows Per Page"), QStringLiteral("lblLabelsPerPage"));
    txtLabelWidth = box(QStringLiteral("txtLabelWidth"), QStringLiteral("Label Width (mm)"), QStringLiteral("lblLabelWidth"));
    txtBarCodesPerRow = box(QStringLiteral("txtBarCodesPerRow"), QStringLiteral("Labels Per Row"), QStringLiteral("lblBarCodesPerRow"));
    // A scan in a size's box is none.
    for (const auto& [sizeBox, field] : std::initializer_list<std::pair<QLineEdit*, reference::LabelSettingsField>>{
             {txtBarcodeHeight, reference::LabelSettingsField::BarcodeHeight},
             {txtBarcodeWidth, reference::LabelSettingsField::BarcodeWidth},
             {txtLabelsPerPage, reference::LabelSettingsField::LabelRowsPerPage},
             {txtLabelWidth, reference::LabelSettingsField::LabelWidth},
             {txtBarCodesPerRow, reference::LabelSettingsField::LabelsPerRow}})
        ui::limitFigure(sizeBox, Figure::Count, QStringLiteral("Barcode Settings Error"), reference::labelSizeWords(field));

    // Both helpers share y by reference, so it goes back to the top before the second page is laid
    // out; otherwise the check boxes would start at 152, below the last size box.
    y = 12;
    const auto check = [&](const QString& name, const QString& caption) {
        auto* c = new QCheckBox(caption, behaviour);
        c->setObjectName(name);
        c->setGeometry(16, y, 300, 21);
        y += 28;
        return c;
    };
    cheShowBarcode = check(QStringLiteral("cheShowBarcode"), QStringLiteral("Show Barcode"));
    cheShowPriceOnBarCode = check(QStringLiteral("cheShowPriceOnBarCode"), QStringLiteral("Show Price On Barcode"));
    chePrintSmallTalkers = check(QStringLiteral("chePrintSmallTalkers"), QStringLiteral("Print Small Shelf Talkers"));
    cheBarcodeOnBarcode = check(QStringLiteral("cheBarcodeOnBarcode"), QStringLiteral("Create Barcode on Barcode Value"));
    cheTextBarCodes = check(QStringLiteral("cheTextBarCodes"), QStringLiteral("Barcodes In Text Mode"));

    auto* picCMD = new QWidget(this);
    picCMD->setObjectName(QStringLiteral("picCMD"));
    picCMD->setGeometry(0, 216, 360, 40);
    m_commands = std::make_unique<ui::CommandRow>(
        this, picCMD, std::initializer_list<ui::Command>{{QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2}});
    m_commands->place(8, 4, 100, 27, 6);
    // The Save button is reached through the command row, so the row has to exist before the tab
    // order is set.
    ui::tabOrder({txtBarcodeHeight, txtBarcodeWidth, txtLabelsPerPage, txtLabelWidth, txtBarCodesPerRow, cheShowBarcode,
                  cheShowPriceOnBarCode, chePrintSmallTalkers, cheBarcodeOnBarcode, cheTextBarCodes, m_commands->buttons()[0]});
}

// Fills the boxes from the stored settings. With no settings stored the boxes stay as the
// constructor left them and the window can still be used to enter some.
void frmBarcodeSettings::opened()
{
    txtBarcodeHeight->setFocus();
    const auto settings = reference::readLabelSettings(db());
    if (!settings) return;
    const reference::LabelSettingsForm form = reference::labelSettingsForm(*settings);
    // The boxes fill in order; a size that holds no value stops the opening there.
    const std::pair<QLineEdit*, bool> boxes[] = {
        {txtBarcodeHeight, settings->barcodeHeight.has_value()}, {txtBarcodeWidth, settings->barcodeWidth.has_value()},
        {txtLabelsPerPage, settings->labelHeight.has_value()},   {txtLabelWidth, settings->labelWidth.has_value()},
        {txtBarCodesPerRow, settings->barcodesPerRow.has_value()}};
    // Runs in step with the boxes array: text i belongs to box i, so a size added or moved in one
    // has to change in the other. Note that the rows-per-page box depends on labelHeight being
    // present, not on a row count.
    const QString texts[] = {form.barcodeHeight, form.barcodeWidth, form.labelRowsPerPage, form.labelWidth, form.labelsPerRow};
    for (int i = 0; i < 5; ++i) {
        // With a missing label width, for example, the first three boxes are already filled when i
        // reaches 3 and the throw leaves the method, so the last two boxes and all the check boxes
        // stay untouched.
        if (!boxes[i].second) throw AppError::invalidUseOfNull();
        boxes[i].first->setText(texts[i]);
        boxes[i].first->selectAll();
    }
    cheShowBarcode->setChecked(form.showBarcode);
    cheShowPriceOnBarCode->setChecked(form.showPrice);
    chePrintSmallTalkers->setChecked(form.printSmallTalkers);
    cheBarcodeOnBarcode->setChecked(form.barcodeOnBarcode);
    cheTextBarCodes->setChecked(form.textLabels);
}

// Collects the boxes as typed and leaves the judging of the figures to parseLabelSettings();
// settings are only read from its result once no refusal is found.
void frmBarcodeSettings::save()
{
    reference::LabelSettingsForm form;
    form.barcodeHeight = txtBarcodeHeight->text();
    form.barcodeWidth = txtBarcodeWidth->text();
    form.labelRowsPerPage = txtLabelsPerPage->text();
    form.labelWidth = txtLabelWidth->text();
    form.labelsPerRow = txtBarCodesPerRow->text();
    form.showBarcode = cheShowBarcode->isChecked();
    form.showPrice = cheShowPriceOnBarCode->isChecked();
    form.printSmallTalkers = chePrintSmallTalkers->isChecked();
    form.barcodeOnBarcode = cheBarcodeOnBarcode->isChecked();
    form.textLabels = cheTextBarCodes->isChecked();
    const reference::ParsedLabelSettings parsed = reference::parseLabelSettings(form);
    if (parsed.refusal) {
        msgBox(parsed.refusal->message, QStringLiteral("Barcode Settings Error"), MsgIcon::Warning);
        // The switch has to name a box for every field that can be refused, because the box is
        // used without a test below. A new LabelSettingsField needs its case here.
        QLineEdit* box = nullptr;
        switch (parsed.refusal->field) {
        case reference::LabelSettingsField::BarcodeHeight: box = txtBarcodeHeight; break;
        case reference::LabelSettingsField::BarcodeWidth: box = txtBarcodeWidth; break;
        case reference::LabelSettingsField::LabelRowsPerPage: box = txtLabelsPerPage; break;
        case reference::LabelSettingsField::LabelWidth: box = txtLabelWidth; break;
        case reference::LabelSettingsField::LabelsPerRow: box = txtBarCodesPerRow; break;
        }
        // Save can be given from the behaviour tab, so the size tab comes to the front first; a
        // box on a hidden page would not take the focus at once.
        m_tabs->setCurrentIndex(0);
        box->setFocus();
        box->selectAll();
        return;
    }
    // The confirmation depends on the result of the save; when it is false this window says
    // nothing itself and stays open with the figures typed.
    if (reference::saveLabelSettings(db(), *parsed.settings))
        msgBox(QStringLiteral("Settings Saved"), QStringLiteral("Barcode Settings"), MsgIcon::Information);
}

}  // namespace qm::stock
