#pragma once
#include "core/ui/formwindow.h"

class QLineEdit;
class QPushButton;

namespace qm::reference {

// "Locations": stock locations (shelf bins) added with the next number,
// renamed or deleted.
class frmLocations : public ui::MasterRecordWindow {
    Q_OBJECT
public:
    explicit frmLocations(QWidget* parent = nullptr);

    void lookUpNumber();
    void lookUpName();
    void add();
    void save();
    void remove();
    void cancel();

private:
    void fix();
    QLineEdit* m_no = nullptr;
    QPushButton* m_add = nullptr;
    // The number of the location loaded (by number or by name); empty while
    // the window holds a new one.
    QString m_loaded;
};

}  // namespace qm::reference
