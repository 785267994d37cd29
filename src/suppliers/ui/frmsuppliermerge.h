#pragma once
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace qm::catalogue {

// "Merge Suppliers": folds a source supplier into a destination supplier,
// both chosen by name through the pick list.
class frmSupplierMerge : public QWidget {
    Q_OBJECT
public:
    explicit frmSupplierMerge(QWidget* parent = nullptr);
    void lookupSource();
    void lookupDestination();
    void merge();
    void cancel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void nameLostFocus(QLineEdit* name, QLineEdit* code);
    QGroupBox *fmeSource, *fmeDestin;
    QLineEdit *txtSourceSupName, *txtSourceSupCode, *txtDestinSupName, *txtDestinSupCode;
    QPushButton *cmdMerge, *cmdCancel, *cmdClose;
    QString m_remembered;  // the text of the name box that last got the focus
    bool m_clearing = false;
};

}  // namespace qm::catalogue
