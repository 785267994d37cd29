/*
 * Lets a clerk enter, look up and edit one sales rep at a time. The string list of box names ties
 * the window together: building the boxes, reading them on Save, filling them from Search and
 * emptying them on Cancel all go by it. The id box holds the record being edited, and Cancel puts
 * it back to 0, so Save ends there too.
 */
#include "customers/ui/frmsalesrep.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "customers/salespersons.h"
#include "customers/ui/frmcustomersearch.h"

#include <QLineEdit>
#include <QPushButton>

namespace qm::pos {

namespace {
// The order matters: captions, lengths, the tab order and the fields read in Save all use the same
// index, so a box moved here must be moved there too.
const QStringList kRepBoxes{QStringLiteral("txtSurname"), QStringLiteral("txtFirstName"), QStringLiteral("txtStreet"),
                         QStringLiteral("txtArea"),    QStringLiteral("txtCity"),      QStringLiteral("txtCellPhone")};
}

frmSalesRep::frmSalesRep(QWidget* parent)
    : CustomerRecordWindow(QStringLiteral("frmSalesRep"), QStringLiteral("Sales Rep"), QStringLiteral("txtSalesRepId"), parent)
{
    setFixedSize(460, 260);
    const int lengths[] = {20, 20, 20, 20, 20, 40};
    const QStringList captions{QStringLiteral("Surname "), QStringLiteral("Firstname "), QStringLiteral("Street "),
                               QStringLiteral("Area "),    QStringLiteral("City "),      QStringLiteral("Cellphone ")};
    // Rows are 30 apart, so the sixth box lies at 12 + 30 * 5 = 162, above the buttons at 210.
    for (int i = 0; i < kRepBoxes.size(); ++i) addBox(captions[i], kRepBoxes[i], lengths[i], 8, 12 + 30 * i, 90, 300);
    addCommands(
        8, 210, [this] { Save(); }, [this] { Search(); }, [this] { Cancel(); });
    const auto& b = commands()->buttons();
    ui::tabOrder({box(kRepBoxes[0]), box(kRepBoxes[1]), box(kRepBoxes[2]), box(kRepBoxes[3]), box(kRepBoxes[4]), box(kRepBoxes[5]), b[0], b[1], b[2],
                  b[3]});
}

void frmSalesRep::Save()
{
    SalesPersonForm f;
    f.idText = idBox()->text();
    f.surname = box(kRepBoxes[0])->text();
    f.firstName = box(kRepBoxes[1])->text();
    f.street = box(kRepBoxes[2])->text();
    f.area = box(kRepBoxes[3])->text();
    f.city = box(kRepBoxes[4])->text();
    f.cellPhone = box(kRepBoxes[5])->text();
    const RecordSave r = saveSalesPerson(db(), f, session().user.id);
    // A refused save leaves the typed values and the id in place and moves the focus to the box
    // the save named.
    if (!r.saved) {
        focusBox(r.focus);
        return;
    }
    // Clearing also drops the saved person's id, so the next Save does not carry it.
    Cancel();
}

void frmSalesRep::Search() { searchInto(PickListKind::SalesPersons, QStringLiteral("Sales Rep Error"), kRepBoxes); }

void frmSalesRep::Cancel()
{
    idBox()->setText(QStringLiteral("0"));
    clearBoxes(kRepBoxes);
    focusBox(kRepBoxes[0]);
}

}  // namespace qm::pos
