/*
 * Shows the scripts due for payment and puts the chosen ones into the till's sale. takeInput()
 * must come first: it stores the sale and the kind of money, then load() fills the model and picks
 * between the barcode field and the grid for the focus. Space, Delete, Enter and a scan all work
 * on the same choice, the current row together with the marked rows. Loading and deleting report
 * through one progress panel; a finished load closes the window, while a deletion reads the list
 * again.
 */
#include "pharmacy/ui/frmscriptsinterface.h"

#include "core/apperror.h"
#include "core/formats.h"
#include "core/gates.h"
#include "core/branchsettings.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/settingsrow.h"
#include "core/ui/windowregistry.h"
#include "pharmacy/scriptloader.h"
#include "pharmacy/ui/scriptlistmodel.h"
#include "sale/salesscreen.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>

namespace qm::pharmacy {

frmScriptsInterface::frmScriptsInterface(QWidget* parent) : FormWindow(QStringLiteral("frmScriptsInterface"), QString(), parent)
{
    setFixedSize(600, 420);
    // Return loads or scans in this window, and F7 and Escape get their own bindings at the end of
    // the constructor, so the form's general handling of these keys is switched off.
    keys()->setEnterAsTab(false);
    keys()->setCloseOnF7Esc(false);
    // Parented to the window because a view does not take ownership of its model.
    m_model = new ScriptListModel(this);
    dgScripts = new QTableView(this);
    dgScripts->setObjectName(QStringLiteral("dgScripts"));
    dgScripts->setModel(m_model);
    dgScripts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgScripts->setSelectionMode(QAbstractItemView::NoSelection);
    dgScripts->verticalHeader()->hide();
    dgScripts->setGeometry(8, 8, 584, 330);
    // One width for each column in the order of ScriptListModel's Column enum. The closing 0 hides
    // ColHidden; a value left out would also be 0 and hide its column.
    const int widths[ScriptListModel::ColumnCount] = {200, 900, 3000, 1500, 1200, 2000, 0};
    ui::setColumnTwips(dgScripts, widths, ui::ZeroWidth::Hides);
    // Every amount and date whole at any font: the patient's name gives way.
    ui::keepColumnsWhole(dgScripts, ScriptListModel::ColPatient);

    lblMsg2 = label(QStringLiteral("To Select Or De-Select More Than One Script,  Use The Space Bar"), QStringLiteral("lblMsg2"), false);
    lblMsg2->setGeometry(8, 344, 584, 20);
    lblScanRx = label(QStringLiteral(" Scan Rx"), QStringLiteral("lblScanRx"));
    lblScanRx->setGeometry(8, 370, 80, 22);
    lblScanRx->hide();
    txtScanRxBarcode = ui::namedEdit(this, QStringLiteral("txtScanRxBarcode"));
    txtScanRxBarcode->setGeometry(96, 370, 200, 22);
    txtScanRxBarcode->hide();
    // The scan field stays hidden and disabled until load() finds that the branch searches by
    // barcode.
    txtScanRxBarcode->setEnabled(false);

    picMSG = new QFrame(this);
    picMSG->setObjectName(QStringLiteral("picMSG"));
    picMSG->setFrameShape(QFrame::Box);
    picMSG->setGeometry(100, 150, 400, 70);
    lblMSG = new QLabel(picMSG);
    lblMSG->setObjectName(QStringLiteral("lblMSG"));
    lblMSG->setGeometry(8, 6, 384, 20);
    Progress = new QProgressBar(picMSG);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setGeometry(8, 34, 384, 24);
    picMSG->hide();

    // These keys are tied to a widget, so Return can mean "load" in the grid and "scan" in the
    // barcode field.
    ui::onKey(dgScripts, Qt::Key_Space, [this] { toggleMark(); });
    ui::onCommandKey(dgScripts, Qt::Key_F3, [this] { whoSoldIt(); });
    ui::onKey(dgScripts, Qt::Key_Return, [this] { LoadChosenScripts(); });
    ui::onKey(dgScripts, Qt::Key_Delete, [this] { deleteScripts(); });
    ui::onKey(txtScanRxBarcode, Qt::Key_Return, [this] { scan(); });
    keys()->bindKey(QKeySequence(Qt::Key_F7), [this] { closeWithoutLoading(); }, ui::Gate::Abandons);
    keys()->bindKey(QKeySequence(Qt::Key_Escape), [this] { closeWithoutLoading(); }, ui::Gate::Abandons);
}

// Both fields must be set before load() runs, because kind() reads m_shortfall to decide which
// list is fetched.
void frmScriptsInterface::takeInput(const pos::ScriptsForSale& input)
{
    m_sale = input.sale;
    m_shortfall = input.shortfall;
    ui::runGuarded([this] { load(); });
}

ScriptMoney frmScriptsInterface::kind() const { return m_shortfall ? ScriptMoney::Shortfall : ScriptMoney::MedicalAid; }

// Runs when the sale is handed over and again after a deletion. Filling the model resets it, so
// all marks and the current row are lost; the first row is then made current, and Enter without
// any mark takes that script.
void frmScriptsInterface::load()
{
    m_autoPickMedAidAccount = SettingsRow::setupSwitch(db(), QStringLiteral("AUTOPICKMEDAIDACCOUNT"));
    {
        ui::BusyPointer busy;
        m_model->setScripts(dueScripts(db(), kind()));
    }
    if (m_model->scriptCount() > 0) dgScripts->setCurrentIndex(m_model->index(0, ScriptListModel::ColFixed));
    if (branchSettings(db()).searchByBarcode) {
        lblScanRx->show();
        txtScanRxBarcode->show();
        txtScanRxBarcode->setEnabled(true);
        lblMsg2->hide();
        // With click focus only, Tab no longer leads from the scan field into the grid, but a
        // mouse click still does.
        dgScripts->setFocusPolicy(Qt::ClickFocus);
        txtScanRxBarcode->setFocus();
    } else {
        dgScripts->setFocus();
    }
}

// Only a call with current at 1 opens the panel and sets the caption; later calls just move the
// bar. The share is rounded to whole percent: 3 of 8 gives 37.5 and shows 38. A total of zero
// shows 0 instead of dividing.
void frmScriptsInterface::ShowProgress(int total, int current, const QString& caption)
{
    if (current == 1) {
        picMSG->show();
        lblMSG->setText(caption);
        // Paints at once, since the work that follows may keep the event loop from doing it.
        repaint();
    }
    Progress->setValue(total > 0 ? qRound(double(current) / double(total) * 100) : 0);
}

void frmScriptsInterface::HideProgress()
{
    picMSG->hide();
    lblMSG->clear();
    Progress->setValue(0);
    dgScripts->setFocus();
}

// Gives -1 when the list is empty or no cell is current, so callers must test the result before
// asking the model for a row.
int frmScriptsInterface::currentRow() const
{
    const int r = dgScripts->currentIndex().row();
    return r >= 0 && r < m_model->scriptCount() ? r : -1;
}

// The current row counts even when it is not marked: with rows 1 and 3 marked and the cursor on
// row 0, the result is 0, 1, 3.
QList<int> frmScriptsInterface::takenRows() const
{
    QList<int> rows;
    const int current = currentRow();
    for (int r = 0; r < m_model->scriptCount(); ++r)
        if (r == current || m_model->isMarked(r)) rows << r;
    return rows;
}

void frmScriptsInterface::toggleMark()
{
    const int r = currentRow();
    if (r < 0) return;
    m_model->toggleMark(r);
    // Puts the cursor back on ColFixed, the column that never carries the mark's colour.
    dgScripts->setCurrentIndex(m_model->index(r, ScriptListModel::ColFixed));
}

void frmScriptsInterface::whoSoldIt()
{
    const int r = currentRow();
    // The row is tested first because the model's script() does no range check of its own.
    const std::optional<QString> seller = r < 0 ? std::nullopt : scriptSoldBy(db(), m_model->script(r).scriptNo);
    const QString text = seller ? QStringLiteral("Rx sold by ") + *seller : QStringLiteral("Script not yet sold Out");
    msgBox(QStringLiteral("!!!   ") + text + QStringLiteral("   !!!"), QStringLiteral("Rx Sales"), MsgIcon::Information);
}

// Nothing is changed until three checks have passed in turn: the scripts are sold, the user
// confirms, and an authoriser agrees. The row numbers gathered at the start hold throughout, as
// the model is reset only by load() at the end.
void frmScriptsInterface::deleteScripts()
{
    const QList<int> rows = takenRows();
    // Every script taken must have been sold in full before any is touched.
    QList<QPair<int, Money>> taken;
    for (int r : rows) taken << qMakePair(m_model->script(r).scriptNo, m_model->script(r).amount);
    if (!AreScriptsSold(db(), taken)) {
        msgBox(QStringLiteral("Script not yet sold. You cannot delete such a script"), QStringLiteral("Delete Script Error"), MsgIcon::Warning);
        return;
    }
    if (!askYesNo(QStringLiteral("Are you sure you want to delete the script(s) from the list of unpaid scripts"), QStringLiteral("Delete Script")))
        return;
    const AuthoriserAnswer answer = askAuthoriser();
    if (!answer.authorised) {
        msgBox(QStringLiteral("You do not have access to this operation"), QStringLiteral("Script Payments"), MsgIcon::Warning);
        return;
    }
    QList<int> scripts;
    for (int r : rows) scripts << m_model->script(r).scriptNo;
    {
        ui::BusyPointer busy;
        // The values 1 of 1 open the panel and fill the bar to 100 at once; the deletion is a
        // single call with no steps to count.
        ShowProgress(1, 1, QStringLiteral("Deleting Scripts"));
        takeOffUnpaidList(db(), scripts, answer.by);
        HideProgress();
    }
    const QString text = scripts.size() == 1
                             ? QStringLiteral("Script No %1 successfully deleted from unpaid scripts").arg(scripts.first())
                             : QStringLiteral("%1 Scripts successfully deleted from unpaid scripts").arg(scripts.size());
    msgBox(text, QStringLiteral("Script Payments"), MsgIcon::Information);
    load();
}

// Bad input ends in one of three ways: an error raised while reading the barcode is shown by the
// guard, a barcode without a number gets its own message, and so does a script that is not listed.
// A listed script is loaded straight away, along with rows marked earlier.
void frmScriptsInterface::scan()
{
    std::optional<int> n;
    if (!ui::runGuarded([&] { n = scannedScriptNo(txtScanRxBarcode->text()); }, ui::ErrorBox::TwoBlanks)) return;
    if (!n) {
        msgBox(QStringLiteral("Invalid Script information"), QStringLiteral("Script Sales Error"), MsgIcon::Information);
        return;
    }
    const int r = m_model->rowOf(*n);
    if (r < 0) {
        msgBox(QStringLiteral("Script not found"), QStringLiteral("Script Sales Error"), MsgIcon::Information);
        return;
    }
    dgScripts->setCurrentIndex(m_model->index(r, ScriptListModel::ColFixed));
    // Sets the mark instead of toggling it, so a script already marked with Space stays marked.
    m_model->setMarked(r, true);
    LoadChosenScripts();
}

// Hands the loader one entry for each listed row, with an empty one where the row is not taken.
// For scripts 101, 102 and 103, with the cursor on the first and a mark on the third, the list is
// 101, nothing, 103.
void frmScriptsInterface::LoadChosenScripts()
{
    pos::SalesScreen* target = m_sale;
    if (!target) return;
    QList<std::optional<int>> rows;
    const int current = currentRow();
    for (int r = 0; r < m_model->scriptCount(); ++r)
        rows << ((r == current || m_model->isMarked(r)) ? std::optional<int>(m_model->script(r).scriptNo) : std::nullopt);
    ScriptLoadOptions o;
    o.kind = kind();
    o.autoPickMedAidAccount = m_autoPickMedAidAccount;
    o.showProgress = [this](int total, int current, const QString& caption) { ShowProgress(total, current, caption); };
    o.hideProgress = [this] { HideProgress(); };
    LoadOutcome outcome;
    {
        ui::BusyPointer busy;
        // The namespace is needed: inside the class the plain name finds this member function, not
        // the loader.
        outcome = pharmacy::LoadChosenScripts(db(), *target, rows, o);
    }
    emit target->changed();  // the sale's window shows the lines and the party the scripts brought
    // With any other outcome the window stays open and the list keeps its marks.
    if (outcome == LoadOutcome::Finished) unload();
}

void frmScriptsInterface::closeWithoutLoading()
{
    unload();
}

}  // namespace qm::pharmacy
