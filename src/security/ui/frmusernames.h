#pragma once
#include <QDialog>

class QTableWidget;

namespace qm::security {

// "Users": the pick list of users; SearchString in, the chosen USERNAME out
// (empty after Esc).
class frmUserNames : public QDialog {
    Q_OBJECT
public:
    explicit frmUserNames(QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void choose(int row);
    QTableWidget* m_grid = nullptr;
};

}  // namespace qm::security
