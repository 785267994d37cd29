#pragma once
#include "core/ui/formwindow.h"

#include <QHash>
#include <memory>

class QGroupBox;
class QLineEdit;

namespace qm::catalogue {

// "Merge Suppliers": folds a source supplier into a destination supplier,
// both chosen by name through the pick list.
class frmSupplierMerge : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmSupplierMerge(QWidget* parent = nullptr);
    void lookupSource();
    void lookupDestination();
    void merge();
    void cancel();

private:
    void nameLostFocus(QLineEdit* name, QLineEdit* code);
    QGroupBox *fmeSource, *fmeDestin;
    QLineEdit *txtSourceSupName, *txtSourceSupCode, *txtDestinSupName, *txtDestinSupCode;
    std::unique_ptr<ui::CommandRow> m_commands;
    // Each name box's text when it last got the focus (or after its pick):
    // leaving it unchanged opens no list.
    QHash<const QLineEdit*, QString> m_remembered;
    bool m_clearing = false;
};

}  // namespace qm::catalogue
