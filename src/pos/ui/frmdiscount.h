#pragma once
// The whole-sale discount prompt: a percent checked against the branch's cap.
// It hands back the verdict; the sale applies it.
#include "pos/discountrules.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace qm::pos {

class frmDiscount : public QDialog {
    Q_OBJECT
public:
    explicit frmDiscount(QWidget* parent = nullptr);
    // Empty after a failure or when nothing was decided.
    const std::optional<DiscountVerdict>& verdict() const { return m_verdict; }
    QLineEdit* txtDiscount() const { return m_percent; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void reject() override {}  // no cancel: the prompt ends with OK

private:
    void ok();
    void backToZero();
    QLineEdit* m_percent;
    QPushButton* m_ok;
    int m_cap = 10;
    std::optional<DiscountVerdict> m_verdict;
};

}  // namespace qm::pos
