#pragma once
#include <QDialog>

class QTableWidget;

namespace qm::catalogue {

// The supplier pick list: suppliers whose name begins with SearchString. A
// pick hands back the code in SearchString and the name in
// SelectedSupplierName; Esc empties both.
class frmSupplierNames : public QDialog {
    Q_OBJECT
public:
    explicit frmSupplierNames(QWidget* parent = nullptr);
    QTableWidget* grid() const { return dgSuppliers; }
    // Takes the current row (nothing while no supplier row is current).
    void choose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetSupplierGridHeadings();
    QTableWidget* dgSuppliers = nullptr;
};

}  // namespace qm::catalogue
