#include "tillcash/ui/frmzread.h"

#include "core/ui/nextdocument.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qm::tillcash {

namespace {

QLabel* caption(QLabel* l)
{
    l->setFrameShape(QFrame::Box);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xFF));
    l->setPalette(p);
    return l;
}

QLineEdit* greyBox(QLineEdit* e)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, e->palette().color(QPalette::Button));
    e->setPalette(p);
    return e;
}

}  // namespace

frmZRead::frmZRead(QWidget* parent) : FormWindow(QStringLiteral("frmZRead"), QStringLiteral("Z Read"), parent)
{
    setFixedSize(ui::fromTwips(5190), ui::fromTwips(4470));
    setMaximisable(false);
    QFont bold(QStringLiteral("MS Sans Serif"), 8);
    bold.setBold(true);
    setFont(bold);

    ui::placeInTwips(caption(label(QStringLiteral("Operator "), QStringLiteral("lblOperator"))), 120, 120, 1095, 405);
    txtOperator = greyBox(ui::namedEdit(this, QStringLiteral("txtOperator")));
    txtOperator->setReadOnly(true);
    ui::placeInTwips(txtOperator, 1200, 120, 3855, 405);
    ui::placeInTwips(caption(label(QStringLiteral("Full Name "), QStringLiteral("lblFullName"))), 120, 600, 1095, 375);
    txtFullName = greyBox(ui::namedEdit(this, QStringLiteral("txtFullName")));
    txtFullName->setReadOnly(true);
    txtFullName->setEnabled(false);
    ui::placeInTwips(txtFullName, 1200, 600, 3855, 375);
    cheIsShiftChange = new QCheckBox(QStringLiteral("IsShiftChange"), this);
    cheIsShiftChange->setObjectName(QStringLiteral("cheIsShiftChange"));
    ui::placeInTwips(cheIsShiftChange, 120, 2520, 1575, 255);
    cheIsShiftChange->setEnabled(false);
    cheIsShiftChange->setVisible(false);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
    ui::placeInTwips(Progress, 120, 2760, 4935, 255);
    cmdSave = ui::namedButton(this, QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"));
    ui::placeInTwips(cmdSave, 1320, 3480, 1215, 855);
    cmdClose = ui::namedButton(this, QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"));
    ui::placeInTwips(cmdClose, 2640, 3480, 1215, 855);

    ui::onCommand(cmdSave, [this] { save(); });
    ui::onCommand(cmdClose, [this] { unload(); }, ui::Gate::Abandons);
    // F2 saves from wherever the keys are: the shift end opens with the
    // operator box disabled and the keys on a button.
    keys()->bindKey(Qt::Key_F2, [this] { save(); });
    ui::onCommandKey(txtOperator, Qt::Key_F7, [this] { unload(); }, ui::Gate::Abandons);
    ui::onCommandKey(txtOperator, Qt::Key_Escape, [this] { unload(); }, ui::Gate::Abandons);
    ui::onFocusOut(txtOperator, [this] { txtFullName->clear(); });
    ui::tabOrder({txtOperator, cmdSave, cmdClose});

    // The authoriser of a Z read's opening is handed in (takeInput).

    // Load.
    txtOperator->setText(QStringLiteral("ALL"));
    txtOperator->selectAll();
    ui::runGuarded([this] {
        m_medAidSalesTranType = medAidSalesTranType(db());
        if (m_medAidSalesTranType == 0)
            msgBox(QStringLiteral("Transaction Type Not Found"), QStringLiteral("Interest Charge Error"), MsgIcon::Stop);
    });
}

frmZRead::~frmZRead() = default;

ZReadMode frmZRead::mode() const { return cheIsShiftChange->isChecked() ? ZReadMode::ShiftEnd : ZReadMode::DayEnd; }

void frmZRead::save()
{
    ZRead::SaveInput in;
    in.mode = mode();
    const Session& here = session();
    in.stamp.branchNo = here.branch.branchNo;
    in.stamp.userId = here.user.id;
    // The shift end is opened without an authorisation: whatever one was
    // left from elsewhere is not its authoriser.
    in.stamp.authoriserId = in.mode == ZReadMode::DayEnd ? m_openingAuthoriser : 0;
    in.medAidTranType = m_medAidSalesTranType;
    in.progress = [this](int percent) { Progress->setValue(percent); };
    bool computed = false;
    in.totalsComputed = [&computed] { computed = true; };
    // Declined once, the question has No as its default until something is
    // typed: an Enter typed on does not save the reading.
    in.noByDefault = ui::holdsOnlyWhatItPutBack(this);
    ZRead::SaveResult r;
    {
        ui::BusyPointer busy;
        r = ZRead::save(db(), in);
    }
    if (r == ZRead::SaveResult::Cancelled) ui::keptAfterSave(this);
    // The full name shows once the system totals stand.
    if (r == ZRead::SaveResult::Saved && computed) txtFullName->setText(session().user.fullName);
    Progress->setValue(0);
}

void frmZRead::takeInput(const Authorisation& authorisation)
{
    // Only an authoriser asked for this opening is its authoriser.
    m_openingAuthoriser = authorisation.asked ? authorisation.by : 0;
    cheIsShiftChange->setChecked(false);
    txtOperator->setEnabled(true);
    setWindowTitle(QStringLiteral("Z Read"));
}

void frmZRead::takeInput(const ShiftOpening&)
{
    cheIsShiftChange->setChecked(true);
    txtOperator->setEnabled(false);
    setWindowTitle(QStringLiteral("Shift End"));
}

}  // namespace qm::tillcash
