#pragma once
#include "core/ui/formwindow.h"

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
    QMap<QString, QVariant> currentValues() const;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QDateEdit*> m_dates;
    QMap<QString, QVariant> m_loaded;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
