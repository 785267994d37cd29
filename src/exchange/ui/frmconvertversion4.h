#pragma once
#include "core/authorisation.h"
#include "core/ui/formwindow.h"
#include "core/windowref.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace qm::exchange {

// "Convert Version 5": upgrades a database of the previous version (see
// upgrade.h). From the menu it is handed an administrator's authorisation
// and reloads the branch into the session after the run; from the login
// (no authorisation, nobody logged in) it runs only while the database has
// no users.
class frmConvertVersion4 : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmConvertVersion4(QWidget* parent = nullptr);
    void takeInput(const Authorisation& authorisation) override { m_authorisation = authorisation; }
    // The open-file dialog for the user import file (a window test puts its
    // own answer here).
    std::function<QString()> chooseFile;

protected:
    void opened() override;

private:
    void convert();
    QCheckBox* m_numericFirst;
    QLineEdit* m_adminPassword;
    std::optional<Authorisation> m_authorisation;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::exchange
