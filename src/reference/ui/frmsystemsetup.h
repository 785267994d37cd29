#pragma once
#include "core/ui/formwindow.h"

#include <QList>
#include <QMap>
#include <memory>

class QCheckBox;
class QLineEdit;

namespace qm::reference {

struct SetupForm;

// "System Setup": the branch's main switches and this workstation's till and
// printer files, saved together.
class frmSystemSetup : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmSystemSetup(QWidget* parent = nullptr);
    void loadValues();
    void save();

private:
    void toForm(SetupForm& f) const;
    void fromForm(const SetupForm& f);
    QMap<QString, QCheckBox*> m_checks;
    QMap<QString, QLineEdit*> m_texts;
    QList<QWidget*> m_order;  // the tab order
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::reference
