#pragma once
#include <QMap>
#include <QWidget>

class QCheckBox;
class QFormLayout;
class QVBoxLayout;
class QLineEdit;
class QPushButton;

namespace qm::reference {

struct SetupForm;

// "System Setup": the branch's main switches and this workstation's till and
// printer files, saved together.
class frmSystemSetup : public QWidget {
    Q_OBJECT
public:
    explicit frmSystemSetup(QWidget* parent = nullptr);
    void loadValues();

private Q_SLOTS:
    void save();

private:
    QLineEdit* addText(QFormLayout* form, const QString& name, const QString& label);
    QCheckBox* addCheck(QVBoxLayout* box, const QString& name, const QString& caption);
    void toForm(SetupForm& f) const;
    void fromForm(const SetupForm& f);
    QMap<QString, QCheckBox*> m_checks;
    QMap<QString, QLineEdit*> m_texts;
};

}  // namespace qm::reference
