/*
 * Keeps stock locations as pairs of number and name, reached from either side. A number left in
 * its box or a name chosen in the list looks up the other half, then locks the number and the Add
 * button; Add does the same with a newly taken number. Save sends the number, the name and the
 * number first loaded. Cancelling empties and unlocks the window, and a finished save or delete
 * ends the same way.
 */
#include "reference/ui/frmlocations.h"

#include "core/ui/kit.h"
#include "core/ui/figurebox.h"
#include "core/globals.h"
#include "core/session.h"
#include "reference/locations.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qm::reference {

frmLocations::frmLocations(QWidget* parent) : MasterRecordWindow(QStringLiteral("frmLocations"), QStringLiteral("Locations"), parent)
{
    setFixedSize(360, 120);
    label(QStringLiteral("Location ID"), QStringLiteral("lblLocationNo"))->setGeometry(8, 10, 100, 21);
    m_no = ui::namedEdit(this, QStringLiteral("txtLocationNo"));
    m_no->setGeometry(112, 10, 80, 21);
    m_add = ui::namedButton(this, QStringLiteral("&Add"), QStringLiteral("cmdAdd"), false);
    m_add->setGeometry(200, 8, 70, 25);
    label(QStringLiteral("Location Name"), QStringLiteral("lblLocationName"))->setGeometry(8, 44, 100, 21);
    nameBox()->setGeometry(112, 44, 236, 23);
    ui::limitToColumns(QStringLiteral("STOCKLOCATIONS"), {{nameBox()->lineEdit(), "LOCATIONNAME"}});
    setUpRecord(
        QStringLiteral("cboLocationName"),
        [this] {
            // The list is read again each time it opens; an empty read keeps it.
            const QStringList names = Locations::names(db());
            // Without this, an empty read would hand back an empty list and take away the names
            // already shown.
            if (names.isEmpty()) {
                QStringList kept;
                for (int i = 0; i < nameBox()->count(); ++i) kept << nameBox()->itemText(i);
                return kept;
            }
            return names;
        },
        [this] { lookUpName(); }, [this] { save(); }, [this] { cancel(); }, [this] { remove(); });
    commands()->place(8, 84, 82, 27, 4);
    ui::onCommand(m_add, [this] { add(); });
    // A number that is none is refused in words, selected for typing again,
    // and stops a command given from the box; a scan is beyond its limit.
    ui::onLeaving(m_no, [this] {
        if (!m_no->text().isEmpty())
            if (const auto refused = Locations::numberRefusal(m_no->text())) {
                msgBox(*refused, QStringLiteral("Location Error"), MsgIcon::Warning);
                return ui::Leave::Refused;
            }
        // A blank number passes straight through, since the lookup returns at once on it. An
        // unknown number is also let through, and the box stays open for change.
        lookUpNumber();
        return ui::Leave::Taken;
    });
    ui::limitFigure(m_no, Figure::DocumentNo, QStringLiteral("Location Error"), QStringLiteral("Location ID"));
    // Esc and F7 leave this window open.
    keys()->setCloseOnF7Esc(false);
    const auto& b = commands()->buttons();
    ui::tabOrder({m_no, m_add, nameBox(), b[0], b[1], b[2], b[3]});
}

void frmLocations::fix()
{
    // Once the number is settled it must not drift from the record shown, and a new one must not
    // be taken over it. The number stays locked until cancel(), or a save refused for its number,
    // opens it.
    m_no->setReadOnly(true);
    m_add->setEnabled(false);
}

void frmLocations::lookUpNumber()
{
    if (m_no->text().isEmpty()) return;
    if (const auto name = Locations::nameOf(db(), m_no->text())) {
        nameBox()->setEditText(*name);
        // Remembered as typed, for save() to pass on beside the number then in the box.
        m_loaded = m_no->text();
        fix();
    }
}

void frmLocations::lookUpName()
{
    if (nameBox()->currentText().isEmpty()) return;
    if (const auto id = Locations::numberOf(db(), nameBox()->currentText())) {
        // The name typed stays as it is; just the number is filled in from it.
        m_no->setText(QString::number(*id));
        m_loaded = m_no->text();
        fix();
    }
}

void frmLocations::add()
{
    if (const auto n = Locations::takeNextNumber(db())) {
        m_no->setText(QString::number(*n));
        // Cleared so that a number remembered from an earlier lookup is not passed on as this new
        // location's.
        m_loaded.clear();
        fix();
    }
}

void frmLocations::save()
{
    // Results not handled below leave the window as it is, with the number still locked if it was.
    const auto saved = Locations::save(db(), m_no->text(), nameBox()->currentText(), session().user.id, m_loaded);
    if (saved == Locations::SaveResult::Saved) {
        cancel();
    } else if (saved == Locations::SaveResult::BadNumber) {
        // A number taken by Add or found by a lookup is locked, so it has to be opened before the
        // user can correct it.
        m_no->setReadOnly(false);
        m_add->setEnabled(true);
        ui::focusSelected(m_no);
    } else if (saved == Locations::SaveResult::NumberInUse) {
        // Nothing was written: the name typed stays, and Add takes a free
        // number for it.
        m_no->setReadOnly(false);
        m_add->setEnabled(true);
        m_add->setFocus();
    }
}

void frmLocations::remove()
{
    const auto result = Locations::remove(db(), m_no->text(), nameBox()->currentText());
    // A location that is not there is treated like a deleted one: the window is emptied. Otherwise
    // the record stays on screen.
    if (result == Locations::DeleteResult::NotFound || result == Locations::DeleteResult::Deleted) cancel();
}

void frmLocations::cancel()
{
    m_loaded.clear();
    m_no->clear();
    // This drops the list's items; the typed text is emptied by the next call.
    nameBox()->clear();
    nameBox()->setEditText(QString());
    m_no->setReadOnly(false);
    m_add->setEnabled(true);
    m_no->setFocus();
}

}  // namespace qm::reference
