#pragma once
// "Layby Account": creates and edits lay-by accounts, and activates or
// de-activates them, which needs an authorisation at every attempt.

#include "core/authorisation.h"
#include "core/windowref.h"
#include "customers/ui/customerrecordwindow.h"

class QCheckBox;
class QLabel;

namespace qm::pos {

class frmLayByAccount : public CustomerRecordWindow, public ui::InputOf<Authorisation> {
    Q_OBJECT
public:
    explicit frmLayByAccount(QWidget* parent = nullptr);
    // Opened for activation behind its gate (core/gatedwindows.h): the
    // Active flag shows and may be used.
    void takeInput(const Authorisation& authorisation) override;
    void Save();
    void Search();
    void Cancel();
    QCheckBox* activeBox() const { return m_active; }
    QLabel* activeLabel() const { return m_activeLabel; }
    // A click on the label "Active ": flips the box when authorised.
    void activeLabelClicked();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void activeLeft();
    QCheckBox* m_active;
    QLabel* m_activeLabel;
    bool m_activeWhenEntered = false;
};

}  // namespace qm::pos
