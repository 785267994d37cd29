/*
 * Runs label printing for a document number held in an edit box. The print and preview commands
 * read the box when they are triggered, so a number typed over the one from takeInput is the one
 * used. Preview opens its window only when previewDocument returns true. The price switch and the
 * printers are read again in opened, before the focus goes to the box.
 */
#include "stock/ui/frmshelftalker.h"

#include "core/globals.h"
#include "core/settingsrow.h"
#include "core/ui/windowregistry.h"
#include "stock/labelprint.h"

#include <QLineEdit>
#include <QPushButton>

namespace qm::stock {

frmShelfTalker::frmShelfTalker(QWidget* parent) : FormWindow(QStringLiteral("frmShelfTalker"), QStringLiteral("Labels"), parent)
{
    setMaximisable(false);
    setFixedSize(440, 110);
    txtDocumentNo = ui::namedEdit(this, QStringLiteral("txtDocumentNo"));
    ui::labelled(this, QStringLiteral(" Purchase No"), QStringLiteral("lblDocumentNo"), txtDocumentNo, 8, 16, 100, 150);
    m_commands = std::make_unique<ui::CommandRow>(
        this, std::initializer_list<ui::Command>{
                  {QStringLiteral("&Talkers"), QStringLiteral("cmdPrintTalkers"),
                   [this] { PrintDocumentTalkers(db(), labelState(), txtDocumentNo->text()); }},
                  {QStringLiteral("Stic&kers"), QStringLiteral("cmdPrintStickers"),
                   [this] { PrintDocumentStickers(db(), labelState(), txtDocumentNo->text()); }},
                  {QStringLiteral("&Preview"), QStringLiteral("cmdPreview"), [this] { preview(); }},
                  {QStringLiteral("&Settings"), QStringLiteral("cmdSettings"),
                   [] { WindowRegistry::instance().show(QStringLiteral("frmBarcodeSettings")); }},
                  ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
              });
    m_commands->place(8, 60, 80, 27, 6);
    // The buttons come in the order of the command list above, so a command added or moved there
    // changes what these indexes mean.
    const auto& b = m_commands->buttons();
    ui::tabOrder({txtDocumentNo, b[0], b[1], b[2], b[3], b[4]});
}

void frmShelfTalker::takeInput(const LabelDocument& document)
{
    // A document without a number blanks the box, so no number from an earlier opening stays
    // behind.
    txtDocumentNo->setText(document.transNo ? QString::number(*document.transNo) : QString());
}

void frmShelfTalker::opened()
{
    m_showPrice = SettingsRow::setupSwitch(db(), QStringLiteral("SHOWPRICEONBARCODE"), m_showPrice);
    reloadLabelPrinters(labelState(), false);
    txtDocumentNo->setFocus();
}

void frmShelfTalker::preview()
{
    if (previewDocument(labelState(), txtDocumentNo->text())) WindowRegistry::instance().show(QStringLiteral("frmBarcodePreview"));
}

}  // namespace qm::stock
