#pragma once
// "Import / Export Files": carries exchange files between Comms and the
// removable medium (Send to one destination branch, Receive for this one).
#include "core/ui/formwindow.h"

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qm::ui {
class PopupComboBox;
}

namespace qm::exchange {

struct CarriedFiles;

class frmCopyFiles : public ui::FormWindow {
    Q_OBJECT
public:
    explicit frmCopyFiles(QWidget* parent = nullptr);

protected:
    void opened() override;

private:
    void showSendTo(bool on);
    void fillBranches();
    void lookUpBranch();
    void send();
    void receive();
    void showListed(const CarriedFiles& files);

    QFrame* m_all = nullptr;                  // fmeAll
    QFrame* m_sendTo = nullptr;               // fmeSendTo
    ui::PopupComboBox* m_branch = nullptr;    // cboBranchName
    QLineEdit* m_branchNo = nullptr;          // txtBrTo (never shown)
    QListWidget* m_files = nullptr;           // fileSent
    std::unique_ptr<ui::CommandRow> m_main;
    std::unique_ptr<ui::CommandRow> m_sendCommands;
};

}  // namespace qm::exchange
