#pragma once
#include "core/ui/formwindow.h"

class QLabel;
class QPushButton;

namespace qm {

// "About Quillomart": the application title and version, and a way to the
// platform's system information program.
class frmAbout : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    // Starts the system information program, or says it is unavailable.
    void StartSysInfo();

private:
    QLabel* m_title = nullptr;
    QLabel* m_version = nullptr;
};

// "Version 1.2.3" from the application's version text.
QString aboutVersionText(const QString& applicationVersion);

}  // namespace qm
