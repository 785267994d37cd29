#pragma once
#include <QMap>
#include <QVariant>
#include <QWidget>

class QLineEdit;
class QDateEdit;
class QPushButton;

namespace qm::reference {

// "Set Control Information": an administrator corrects counters, the debtor
// period, slip texts and registration numbers.
class frmControlVariables : public QWidget {
    Q_OBJECT
public:
    explicit frmControlVariables(QWidget* parent = nullptr);
    void loadValues();

private Q_SLOTS:
    void save();

private:
    QMap<QString, QVariant> currentValues() const;
    QMap<QString, QLineEdit*> m_edits;
    QMap<QString, QDateEdit*> m_dates;
    QMap<QString, QVariant> m_loaded;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
};

}  // namespace qm::reference
