#pragma once
#include "core/authorisation.h"
#include "core/ui/formwindow.h"
#include "core/windowref.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;

namespace qm::exchange {

// "SQL Console": runs the typed statement and logs it (see queryconsole.h).
// Handed the authorisation that let it open (an administrator's).
class frmQueryConsole : public ui::FormWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmQueryConsole(QWidget* parent = nullptr);
    void takeInput(const Authorisation& authorisation) override { m_authorisation = authorisation; }
    QPlainTextEdit* sqlBox() const { return m_sql; }
    QLineEdit* rowsBox() const { return m_rows; }

protected:
    void opened() override;

private:
    void run();
    QPlainTextEdit* m_sql;
    QLineEdit* m_rows;
    Authorisation m_authorisation;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::exchange
