#pragma once
#include "core/ui/formwindow.h"
#include "reports/accountrange.h"

#include <memory>

class QLineEdit;

namespace qm::reports {

// "Account Range": the first and the last account of a range (at most 8
// characters each). OK hands them back exactly as typed and keeps them for
// the launcher; Cancel hands nothing back and empties the kept range. Enter
// moves on: first account, last account, OK, Cancel. No other key is
// handled. A fixed dialog frame without close, minimise or maximise buttons,
// centred on the screen.
class frmAccRange : public ui::FormWindow, public ui::ResultOf<AccountRange> {
    Q_OBJECT
public:
    explicit frmAccRange(QWidget* parent = nullptr);
    QLineEdit* fromBox() const { return m_from; }
    QLineEdit* toBox() const { return m_to; }

protected:
    void opened() override;

private:
    void ok();
    void cancel();
    QLineEdit* m_from;
    QLineEdit* m_to;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reports
