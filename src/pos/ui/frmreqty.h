#pragma once
// The new-quantity prompt: the caller puts the current quantity into
// ReQtyValue, shows the prompt modally and reads ReQtyValue back.
#include <QDialog>

class QLineEdit;

namespace qm::pos {

class frmReQTY : public QDialog {
    Q_OBJECT
public:
    explicit frmReQTY(QWidget* parent = nullptr);
    QLineEdit* txtQTY() const { return m_qty; }

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void enter();
    QLineEdit* m_qty;
};

}  // namespace qm::pos
