/*
 * Edits lay-by accounts through seven text boxes and an Active flag. The boxes follow the shared
 * search, save and cancel path; the flag has a path of its own. Entering it notes its state, a
 * click moves the focus on, and losing the focus asks for an authorisation, with the noted state
 * put back on a refusal. Save takes the flag as it stands at that moment.
 */
#include "customers/ui/frmlaybyaccount.h"

#include "core/dbconnection.h"
#include "core/gates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "customers/layby.h"
#include "customers/ui/frmcustomersearch.h"

#include <QCheckBox>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace qm::pos {

namespace {
// The constructor's captions and lengths and the indexes in Save follow this order, so a change
// here has to be made there too.
const QStringList kLaybyBoxes{QStringLiteral("txtSurname"), QStringLiteral("txtFirstName"), QStringLiteral("txtStreet"),
                         QStringLiteral("txtArea"),    QStringLiteral("txtCity"),      QStringLiteral("txtCellPhone"),
                         QStringLiteral("txtEmail")};

// The authorisation dialog; an administrator's answer lets it go ahead.
bool authorised() { return askAuthoriser().authorised; }
}  // namespace

frmLayByAccount::frmLayByAccount(QWidget* parent)
    : CustomerRecordWindow(QStringLiteral("frmLayByAccount"), QStringLiteral("Layby Account"), QStringLiteral("txtLayByAccountID"), parent)
{
    setFixedSize(460, 320);
    idBox()->setEnabled(false);
    const int lw = 90, w = 300;
    // One length for each box, in the order of kLaybyBoxes: 40 characters for the cellphone, 100
    // for the e-mail.
    const int lengths[] = {20, 20, 20, 20, 20, 40, 100};
    const QStringList captions{QStringLiteral("Surname "), QStringLiteral("Firstname "), QStringLiteral("Street "), QStringLiteral("Area "),
                               QStringLiteral("City "),    QStringLiteral("Cellphone "), QStringLiteral("Email ")};
    QFont bold = font();
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    // Rows lie 30 pixels apart: the surname at 12, the e-mail at 192, and the Active flag, as the
    // eighth row, at 222.
    for (int i = 0; i < kLaybyBoxes.size(); ++i) addBox(captions[i], kLaybyBoxes[i], lengths[i], 8, 12 + 30 * i, lw, w)->setFont(bold);
    m_activeLabel = ui::namedLabel(this, QStringLiteral("Active "), QStringLiteral("lblActive"));
    m_activeLabel->setGeometry(8, 12 + 30 * 7, lw, 24);
    // A QLabel has no signal for a plain click, so eventFilter watches its mouse events.
    m_activeLabel->installEventFilter(this);
    m_active = new QCheckBox(QStringLiteral(" "), this);
    m_active->setObjectName(QStringLiteral("cheActive"));
    QFont big = font();
    big.setPointSize(12);
    big.setBold(true);
    m_active->setFont(big);
    m_active->setGeometry(8 + lw + 4, 12 + 30 * 7, 40, 24);
    // The window's keys do not reach the box: Enter there moves nowhere.
    ui::WindowKeys::keepEnter(m_active);
    addCommands(
        8, 270, [this] { Save(); }, [this] { Search(); }, [this] { Cancel(); });
    // Noted on entry, before a click or the space bar can change the box, so that activeLeft knows
    // what to go back to.
    ui::onFocusIn(m_active, [this] { m_activeWhenEntered = m_active->isChecked(); });
    // A click ticks or unticks the box and moves on at once; leaving the box
    // asks for an authorisation, changed or not.
    on(m_active, &QCheckBox::clicked, [this] { focusNextChild(); });
    ui::onFocusOut(m_active, [this] { activeLeft(); });
    const auto& b = commands()->buttons();
    ui::tabOrder({box(kLaybyBoxes[0]), box(kLaybyBoxes[1]), box(kLaybyBoxes[2]), box(kLaybyBoxes[3]), box(kLaybyBoxes[4]), box(kLaybyBoxes[5]), box(kLaybyBoxes[6]),
                  m_active, b[0], b[1], b[2], b[3]});
}

void frmLayByAccount::takeInput(const Authorisation&)
{
    // The label goes with the box because it is a second way to change the flag.
    for (QWidget* w : {static_cast<QWidget*>(m_activeLabel), static_cast<QWidget*>(m_active)}) {
        w->setEnabled(true);
        w->setVisible(true);
    }
}

void frmLayByAccount::activeLeft()
{
    // A window going away asks nothing.
    if (!isVisible()) return;
    // The box has already changed by now, so a refusal undoes it: entered unticked, ticked by a
    // click, refused, it is unticked again. setChecked emits no clicked signal, so the focus is
    // not moved a second time.
    if (!authorised()) m_active->setChecked(m_activeWhenEntered);
}

void frmLayByAccount::activeLabelClicked()
{
    // Here the question comes first and the flip after it, so a refusal has nothing to undo.
    if (authorised()) m_active->setChecked(!m_active->isChecked());
}

bool frmLayByAccount::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == m_activeLabel && ev->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
        // Run guarded because an exception must not escape from a Qt event handler.
        ui::runGuarded([this] { activeLabelClicked(); });
        return true;
    }
    return CustomerRecordWindow::eventFilter(obj, ev);
}

void frmLayByAccount::Save()
{
    LaybyForm f;
    f.idText = idBox()->text();
    f.surname = box(kLaybyBoxes[0])->text();
    f.firstName = box(kLaybyBoxes[1])->text();
    f.street = box(kLaybyBoxes[2])->text();
    f.area = box(kLaybyBoxes[3])->text();
    f.city = box(kLaybyBoxes[4])->text();
    f.cellPhone = box(kLaybyBoxes[5])->text();
    f.email = box(kLaybyBoxes[6])->text();
    f.active = m_active->isChecked();
    const RecordSave r = saveLaybyAccount(db(), f);
    // On a refusal the boxes, the flag and the hidden number stay, so the corrected entry still
    // goes to the same account.
    if (!r.saved) {
        focusBox(r.focus);
        return;
    }
    Cancel();
}

void frmLayByAccount::Search()
{
    // Looked at before the search, since searchInto may empty this box.
    const bool blank = box(kLaybyBoxes[0])->text().trimmed().isEmpty();
    const std::optional<PickedPerson> picked = searchInto(PickListKind::LaybyAccounts, QStringLiteral("Customer Error"), kLaybyBoxes);
    if (!picked) {
        // A blank surname leaves the window as it is; no choice empties it.
        if (!blank) m_active->setChecked(false);
        return;
    }
    // searchInto fills text boxes only, so the flag is set here from the account picked.
    m_active->setChecked(picked->laybyActive);
}

void frmLayByAccount::Cancel()
{
    idBox()->setText(QStringLiteral("0"));
    clearBoxes(kLaybyBoxes);
    // The flag is not among kLaybyBoxes and needs its own reset, or the next new account would
    // take over the last one's state.
    m_active->setChecked(false);
    focusBox(kLaybyBoxes[0]);
}

}  // namespace qm::pos
