#pragma once
// The tender reference prompt: a reference for a tender that asks for one.
// It cannot be left with a blank reference. Enter stores the trimmed text as
// its result and closes; the close box with a reference typed closes without
// storing one (the caller keeps the reference it had).
#include "core/ui/formwindow.h"
#include "sale/tendering.h"

class QLineEdit;

namespace qm::pos {

// Opened through kTenderRef (sale/tendering.h).
class frmSalesTenderRef : public ui::FormWindow, public ui::InputOf<TenderRefOpening>, public ui::ResultOf<QString> {
    Q_OBJECT
public:
    explicit frmSalesTenderRef(QWidget* parent = nullptr);
    void takeInput(const TenderRefOpening& opening) override { start(opening.reference); }
    // The text the prompt opens with, wholly selected.
    void start(const QString& reference);
    QLineEdit* txtReference() const { return m_reference; }

    // Opens the prompt modally through the registry, starting with the text
    // given: the reference Enter stored, if any.
    static std::optional<QString> ask(const QString& initial);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void enter();
    QLineEdit* m_reference;
};

}  // namespace qm::pos
