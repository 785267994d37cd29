#pragma once
// frmInvoicePreview: the till's reprint window (F9). Pages through the
// newest sales, returns and account payments, shows each as its slip copy in
// a read-only monospace view, re-rates it into a chosen tender and prints a
// copy in the workstation's document form. The logic is InvoicePreview.

#include "core/ui/formwindow.h"
#include "documents/invoicepreview.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QTimer;

namespace qm::documents {

class frmInvoicePreview : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmInvoicePreview(QWidget* parent = nullptr);
    ~frmInvoicePreview() override;

    // The one-shot refresh after opening, 1500 ms unless a test says otherwise.
    static void setRefreshInterval(int ms);

    InvoicePreview& preview() { return m_preview; }

private:
    void loadWindow();
    void reRate();
    // Shows the page the preview draws: afresh (drawPage), re-rated first
    // (reRateAndDraw), or again from the document last read while the number
    // box still names it (redrawPage); false when it drew none (its box said why).
    bool drawPage(std::optional<QStringList> (InvoicePreview::*draw)() = &InvoicePreview::drawPage);
    void navigate(bool (InvoicePreview::*step)());
    void takeBoxes();
    void showState();

    InvoicePreview m_preview;
    QLineEdit* txtTransNo = nullptr;
    ui::PopupComboBox* cmbTType = nullptr;
    QPlainTextEdit* picInvoice = nullptr;
    QLineEdit* txtQRCode = nullptr;
    QLineEdit* txtRevmax = nullptr;
    QTimer* TimerRefresh = nullptr;
    std::unique_ptr<ui::CommandRow> m_nav;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::documents
