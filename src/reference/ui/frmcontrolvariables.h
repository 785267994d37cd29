#pragma once
#include "core/ui/formwindow.h"
#include "reference/controlvariables.h"

#include <QMap>
#include <QVariant>
#include <memory>

class QLineEdit;
class QDateEdit;

namespace qm::reference {

// "Set Control Information": an administrator corrects counters, the debtor
// period, slip texts and registration numbers.
class frmControlVariables : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmControlVariables(QWidget* parent = nullptr);
    void loadValues();
    void save();

private:
    QMap<ControlField, QVariant> currentValues() const;
    QMap<ControlField, QLineEdit*> m_edits;
    QMap<ControlField, QDateEdit*> m_dates;
    QMap<ControlField, QVariant> m_loaded;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
