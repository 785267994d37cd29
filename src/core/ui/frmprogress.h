#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;

namespace qm {

// The shared progress window: a small fixed window without a control box,
// centred on the screen, a message (lblMSG) above a percentage bar
// (Progress). Callers show it modeless, set it, and hide it when done.
class frmProgress : public QDialog {
    Q_OBJECT
public:
    explicit frmProgress(QWidget* parent = nullptr);
    QLabel* lblMSG = nullptr;
    QProgressBar* Progress = nullptr;
};

}  // namespace qm
