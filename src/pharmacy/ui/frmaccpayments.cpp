/*
 * Collects medical-aid awards script by script and posts them as one account payment. The lines
 * live in m_capture. The grid shows them through RemittanceModel, and showLines() brings grid and
 * total up to date after a change. A line being typed lives in the entry boxes, some of them
 * hidden: entry() reads them into a RemittanceEntry, the capture works on that copy, and
 * showEntry() writes it back. Leaving a box drives the steps: the account number finds the
 * account, the script number loads the claim, the award enters the line. Ids found on the way are
 * kept as text in hidden boxes until the save reads them.
 */
#include "pharmacy/ui/frmaccpayments.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/frmprogress.h"
#include "core/valueconv.h"
#include "pharmacy/remittancesave.h"
#include "pharmacy/ui/remittancemodel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace qm::pharmacy {

namespace frmaccpayments {

// Widths of the grid's shown columns, in twips; the entry boxes above them
// are as wide.
constexpr int kColumnTwips[] = {1320, 3120, 1680, 1800};

}  // namespace frmaccpayments

// Widgets come first, then the leave and key handlers, and load() last, because it fills boxes and
// asks the model for its rows.
frmAccPayments::frmAccPayments(QWidget* parent)
    : FormWindow(QStringLiteral("frmAccPayments"), QStringLiteral("Medical Aid Payments Reconciliation"), parent)
{
    using namespace frmaccpayments;
    // Everything below is placed at fixed pixel positions, so the window must not be resized.
    setFixedSize(600, 470);

    fmeAccount = new QGroupBox(QStringLiteral("Account"), this);
    fmeAccount->setObjectName(QStringLiteral("fmeAccount"));
    fmeAccount->setGeometry(8, 4, 584, 84);
    txtAccountNo = ui::namedEdit(fmeAccount, QStringLiteral("txtAccountNo"), 8);
    txtAccSurname = ui::namedEdit(fmeAccount, QStringLiteral("txtAccSurname"));
    txtAccFirstName = ui::namedEdit(fmeAccount, QStringLiteral("txtAccFirstName"));
    for (QLineEdit* e : {txtAccSurname, txtAccFirstName}) e->setEnabled(false);
    cboMedicalAid = new ui::PopupComboBox(fmeAccount);
    cboMedicalAid->setObjectName(QStringLiteral("cboMedicalAid"));
    ui::labelled(fmeAccount, QStringLiteral("Account No "), QStringLiteral("lblAccountNo"), txtAccountNo, 8, 22, 84, 100);
    ui::labelled(fmeAccount, QStringLiteral("Medical Aid "), QStringLiteral("lblMedicalAid"), cboMedicalAid, 300, 22, 84, 190);
    ui::labelled(fmeAccount, QStringLiteral("Surname "), QStringLiteral("lblAccSurname"), txtAccSurname, 8, 52, 84, 190);
    ui::labelled(fmeAccount, QStringLiteral("First Name "), QStringLiteral("lblAccFirstName"), txtAccFirstName, 300, 52, 84, 190);

    // Hidden boxes carry ids and claim details between the handlers. An id is set beside the
    // visible text it belongs to, so code that changes one must change the other.
    txtAccountID = ui::hiddenEdit(this, QStringLiteral("txtAccountID"));
    txtGLDebtorAccountID = ui::hiddenEdit(this, QStringLiteral("txtGLDebtorAccountID"));
    txtMedicalAidCode = ui::hiddenEdit(this, QStringLiteral("txtMedicalAidCode"));
    txtAccountPaymentID = ui::hiddenEdit(this, QStringLiteral("txtAccountPaymentID"));
    txtMembercode = ui::hiddenEdit(this, QStringLiteral("txtMembercode"));
    txtDependentID = ui::hiddenEdit(this, QStringLiteral("txtDependentID"));
    txtPrevAwards = ui::hiddenEdit(this, QStringLiteral("txtPrevAwards"));
    txtExchangeRate = ui::hiddenEdit(this, QStringLiteral("txtExchangeRate"));

    txtTotal = ui::namedEdit(this, QStringLiteral("txtTotal"));
    txtTotal->setEnabled(false);
    txtTotal->setAlignment(Qt::AlignRight);
    ui::labelled(this, QStringLiteral(" TOTAL"), QStringLiteral("lblTotal"), txtTotal, 360, 96, 80, 120);

    // The entry row sits directly above the grid, each box as wide as its column.
    txtScriptNo = ui::namedEdit(this, QStringLiteral("txtScriptNo"));
    txtPatientName = ui::namedEdit(this, QStringLiteral("txtPatientName"));
    txtClaimed = ui::namedEdit(this, QStringLiteral("txtClaimed"));
    txtAwarded = ui::namedEdit(this, QStringLiteral("txtAwarded"));
    txtPatientName->setEnabled(false);
    txtClaimed->setEnabled(false);
    // The order here is the order of kColumnTwips and of the grid's first columns. A fifth box
    // needs a fifth width, or the loop reads past the end of the array.
    const QList<std::pair<QLineEdit*, QString>> entries{{txtScriptNo, QStringLiteral(" Script No")},
                                                        {txtPatientName, QStringLiteral(" Patient Name")},
                                                        {txtClaimed, QStringLiteral("Claimed ")},
                                                        {txtAwarded, QStringLiteral("Awarded ")}};
    int x = 8;
    for (int i = 0; i < entries.size(); ++i) {
        const int w = ui::fromTwips(kColumnTwips[i]);
        // The label takes its name from the box: txtScriptNo gives lblScriptNo.
        ui::namedLabel(this, entries[i].second, QStringLiteral("lbl") + entries[i].first->objectName().mid(3), i >= 2)->setGeometry(x, 124, w, 18);
        entries[i].first->setGeometry(x, 142, w, 22);
        // Adding the rounded pixel width, not the twips, leaves no gap between one box and the
        // next. After the loop x is the right edge of the last box, from which the grid's width is
        // worked out.
        x += w;
    }

    dgClaims = new QTableView(this);
    dgClaims->setObjectName(QStringLiteral("dgClaims"));
    // The model is a child of the window, so Qt deletes it in the base class's destructor, after
    // the member m_capture has gone. Its own destructor must therefore not read the capture.
    m_model = new RemittanceModel(m_capture, this);
    dgClaims->setModel(m_model);
    // The grid takes the focus by a click and is left out of the Tab round, so Tab from the award
    // goes on to the reference.
    dgClaims->setFocusPolicy(Qt::ClickFocus);
    dgClaims->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgClaims->setSelectionMode(QAbstractItemView::SingleSelection);
    dgClaims->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgClaims->horizontalHeader()->setVisible(false);
    dgClaims->verticalHeader()->setVisible(false);
    // Nine rows in sight: from the twelfth line on, the last nine show.
    dgClaims->verticalHeader()->setDefaultSectionSize(24);
    // Since x started at 8, x - 8 is the sum of the four column widths. The height is nine rows of
    // 24, that is 216 pixels, plus the frame above and below.
    dgClaims->setGeometry(8, 166, x - 8 + 18, 9 * 24 + 2 * dgClaims->frameWidth());

    txtReference = ui::namedEdit(this, QStringLiteral("txtReference"));
    ui::labelled(this, QStringLiteral(" Reference"), QStringLiteral("lblReference"), txtReference, 8, 394, 80, 200);
    ui::limitToColumns(QStringLiteral("ACC_GLTRANSACTIONS"), {{txtReference, QStringLiteral("DETAILS")}});
    cmbTType = new QComboBox(this);
    cmbTType->setObjectName(QStringLiteral("cmbTType"));
    cmbTType->setEditable(false);
    ui::labelled(this, QStringLiteral(" Tender"), QStringLiteral("lblTType"), cmbTType, 300, 394, 80, 180);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { SaveRemittancePayments(); }, Qt::Key_F2},
        {QStringLiteral("&Import (F3)"), QStringLiteral("cmdImport"), [this] { ImportRemittance(); }},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(88, 430, 100, 28, 6);

    // An account number that finds no account is emptied as the operator
    // moves on; a command given from the box stops on it, as typed, with the
    // save's word.
    ui::onLeaving(txtAccountNo, [this] {
        if (ChooseDebtorAccount()) return ui::Leave::Taken;
        return ui::putBack(txtAccountNo, {}, [] {
            msgBox(QStringLiteral("This is not a valid account"), QStringLiteral("Detailed Account Payments"), MsgIcon::Warning);
        });
    });
    // The society's code is looked up only as the box is left. Code that sets the name itself must
    // set the code too, as load() and ChooseDebtorAccount() do.
    ui::onFocusOut(cboMedicalAid, [this] { ChooseMedicalAid(); });
    // RTGS is picked each time the box takes the focus, even over an earlier choice. When the list
    // has no such tender, the choice stays as it was.
    ui::onFocusIn(cmbTType, [this] {
        const int rtgs = cmbTType->findText(QStringLiteral("RTGS"));
        if (rtgs >= 0) cmbTType->setCurrentIndex(rtgs);
    });
    ui::onLeaving(cmbTType, [this] { return ChooseTender(); });
    // A script number that is no number is said as the box is left, the
    // focus going on; a command given from the box stops on it.
    ui::onLeaving(txtScriptNo, [this] { return LoadScriptClaim() ? ui::Leave::Taken : ui::refusedMovingOn(); });
    // The line is entered as the award is left; a refusal stops any command.
    ui::onLeaving(txtAwarded, [this] { return EnterClaimLine(); });
    ui::limitFigure(txtAwarded, Figure::Amount, QStringLiteral("Detailed Account Payment Error"), QStringLiteral("Awarded"));
    ui::limitFigure(txtScriptNo, Figure::DocumentNo, QStringLiteral("Medical Aid Reconciliation"), QStringLiteral("Script No"));
    // Qt tells the main Return key from the keypad's Enter, so both are wired, here and on the
    // grid.
    ui::onKey(txtScriptNo, Qt::Key_Return, [this] { scriptNoEnter(); });
    ui::onKey(txtScriptNo, Qt::Key_Enter, [this] { scriptNoEnter(); });
    ui::onKey(dgClaims, Qt::Key_Return, [this] { EditClaimLine(); });
    ui::onKey(dgClaims, Qt::Key_Enter, [this] { EditClaimLine(); });
    ui::onKey(dgClaims, Qt::Key_Delete, [this] { RemoveClaimLine(); });
    on(dgClaims, &QTableView::doubleClicked, [this] { EditClaimLine(); });

    const auto& b = m_commands->buttons();
    // The buttons are named by their place in the command list above: Save, Import, Cancel, Close.
    // Reordering that list changes the Tab round.
    ui::tabOrder({txtAccountNo, txtScriptNo, txtAwarded, txtReference, cmbTType, b[0], b[1], b[2], b[3], cboMedicalAid});

    // The guard shows a failed database read as an error, and the constructor still completes.
    ui::runGuarded([this] { load(); });
}

frmAccPayments::~frmAccPayments() = default;

// Fills the choices and sets the window to "no account". The first society is the default, name
// and code together; without societies the code stays empty.
void frmAccPayments::load()
{
    const RemittanceChoices c = loadRemittanceChoices(db());
    cmbTType->addItems(c.tenders);
    if (cmbTType->count() > 0) cmbTType->setCurrentIndex(0);
    // Empty text stands for a payment type that is not set up. The save tests for a number and
    // then leaves the type unset.
    txtAccountPaymentID->setText(c.accountPaymentType ? QString::number(*c.accountPaymentType) : QString());
    QStringList names;
    for (const MedicalAidSociety& s : c.societies) names << s.name;
    cboMedicalAid->setItems(names);
    if (!c.societies.isEmpty()) {
        cboMedicalAid->setEditText(c.societies.first().name);
        txtMedicalAidCode->setText(QString::number(c.societies.first().code));
    }
    // Id 0 means that no account is chosen. A failed account search and a save refused for its
    // account put the same value back.
    txtAccountID->setText(QStringLiteral("0"));
    txtGLDebtorAccountID->setText(QStringLiteral("0"));
    SetClaimsGridLayout();
    showLines();
}

void frmAccPayments::SetClaimsGridLayout()
{
    using namespace frmaccpayments;
    ui::setColumnTwips(dgClaims, kColumnTwips, ui::ZeroWidth::Hides);
    // The model has more columns than the four shown. Hiding from the fifth on means that a column
    // added at the model's end stays hidden without a change here.
    for (int c = int(std::size(kColumnTwips)); c < RemittanceModel::ColumnCount; ++c) dgClaims->setColumnHidden(c, true);
}

// The values are matched to the fields by position alone. All eight are texts, so two in the wrong
// order would still compile; keep them in step with RemittanceEntry and with showEntry().
RemittanceEntry frmAccPayments::entry() const
{
    return {txtScriptNo->text(), txtPatientName->text(), txtClaimed->text(),   txtAwarded->text(),
            txtMembercode->text(), txtDependentID->text(), txtPrevAwards->text(), txtExchangeRate->text()};
}

void frmAccPayments::showEntry(const RemittanceEntry& e)
{
    txtScriptNo->setText(e.scriptNo);
    txtPatientName->setText(e.patientName);
    txtClaimed->setText(e.claimed);
    txtAwarded->setText(e.awarded);
    txtMembercode->setText(e.memberCode);
    txtDependentID->setText(e.dependentId);
    txtPrevAwards->setText(e.prevAwards);
    txtExchangeRate->setText(e.exchangeRate);
}

// Call it after a change to the capture's lines. The refresh comes first, because the row count
// and the index below are asked of the model.
void frmAccPayments::showLines()
{
    m_model->refresh();
    // The capture's current row may be negative or beyond the last line, and then the grid's own
    // current row is left alone.
    if (m_capture.currentRow() >= 0 && m_capture.currentRow() < m_model->rowCount())
        dgClaims->setCurrentIndex(m_model->index(m_capture.currentRow(), 0));
    const int rows = m_model->rowCount();
    // Scrolling comes after setCurrentIndex, which may scroll as well. With 12 rows the bar goes
    // to 3, so rows 3 to 11 counted from zero, the last nine, are in sight.
    if (rows >= 12) dgClaims->verticalScrollBar()->setValue(rows - 9);
    txtTotal->setText(fmt::money(m_capture.total()));
}

// Starts from what the boxes hold, not from a new entry, so whatever RemittanceEntry::clear()
// leaves alone survives. The focus goes to the script number, ready for the next line.
void frmAccPayments::ClearScriptEntry()
{
    RemittanceEntry e = entry();
    e.clear();
    showEntry(e);
    txtScriptNo->setFocus();
}

void frmAccPayments::ChooseMedicalAid()
{
    const std::optional<int> code = societyCodeByName(db(), cboMedicalAid->currentText());
    // A name that matches no society gives code 1, while the box keeps the name as typed.
    txtMedicalAidCode->setText(QString::number(code.value_or(1)));
}

// Finds the account for the typed number and fills the ids and names from it. The warning and the
// emptying of the box are left to the leave handler, which acts on false.
bool frmAccPayments::ChooseDebtorAccount()
{
    // An empty box passes, so that the operator can tab through it without a warning.
    if (txtAccountNo->text().isEmpty()) return true;
    const std::optional<RemittanceAccount> a = findRemittanceAccount(db(), txtAccountNo->text());
    if (!a) {
        // Ids and names are reset together, so that the previous account does not stay behind a
        // number that was not found.
        txtAccountID->setText(QStringLiteral("0"));
        txtAccFirstName->clear();
        txtAccSurname->clear();
        txtGLDebtorAccountID->setText(QStringLiteral("0"));
        return false;
    }
    txtAccountID->setText(QString::number(a->accountId));
    txtGLDebtorAccountID->setText(QString::number(a->glAccountId));
    txtAccountNo->setText(a->accountNo);
    txtAccFirstName->setText(a->firstName);
    txtAccSurname->setText(a->surname);
    // An account with a society overrides the one chosen in the box; an account without one leaves
    // that choice standing.
    if (a->society) {
        cboMedicalAid->setEditText(a->society->name);
        txtMedicalAidCode->setText(QString::number(a->society->code));
    }
    return true;
}

// The namespace is spelled out below because this method's name hides the free function that does
// the work. m_cheque is handed over for the cheque's details and goes to the save later.
ui::Leave frmAccPayments::ChooseTender()
{
    if (cmbTType->currentIndex() < 0) return ui::Leave::Taken;
    bool notFound = false;
    const std::optional<RemittanceTender> t = pharmacy::ChooseTender(db(), cmbTType->currentText(), m_cheque, {}, &notFound);
    if (t) return ui::Leave::Taken;
    // A tender that was not found falls back to the first in the list, but the leave is still
    // refused, so that the operator sees the new choice. Other refusals keep the choice.
    if (notFound && cmbTType->count() > 0) cmbTType->setCurrentIndex(0);
    return ui::Leave::Refused;
}

// Works on a copy of the boxes, so a refused number leaves them as they were. On success the award
// is selected, and the first key typed replaces it.
bool frmAccPayments::LoadScriptClaim()
{
    RemittanceEntry e = entry();
    if (!m_capture.loadScriptClaim(db(), e)) return false;
    showEntry(e);
    txtAwarded->selectAll();
    return true;
}

ui::Leave frmAccPayments::EnterClaimLine()
{
    // An award below zero is entered as 0.00 as the operator moves on; a
    // command given from the box stops on it, the award as typed.
    if (RemittanceCapture::awardBelowZero(entry())
        && ui::putBack(txtAwarded, QStringLiteral("0.00"), [] {
               msgBox(QStringLiteral("The award cannot be below zero"), QStringLiteral("Detailed Account Payment Error"), MsgIcon::Warning);
           }) == ui::Leave::Refused)
        return ui::Leave::Refused;
    // The boxes are read again here, since the step above may have changed the award. With -5
    // typed and the operator moving on, the box now says 0.00, and that is what the line gets.
    RemittanceEntry e = entry();
    const RemittanceCapture::EnterResult r = m_capture.enterClaimLine(e);
    // No script found for the award: it is emptied as the operator moves on;
    // a command takes the lines as they are, the award left as typed.
    if (r == RemittanceCapture::EnterResult::NoScript) return ui::commandJudges([this, e] { showEntry(e); });
    showEntry(e);
    // Refused: the script box takes the focus.
    if (r == RemittanceCapture::EnterResult::Refused) return ui::refusedTo(txtScriptNo);
    showLines();
    ClearScriptEntry();
    return ui::Leave::Taken;
}

// Takes a grid line back into the entry boxes, replacing what they held. The grid's row number
// goes straight to the capture, so the model must list the lines in the capture's order.
void frmAccPayments::EditClaimLine()
{
    const int row = dgClaims->currentIndex().row();
    if (row < 0) return;
    RemittanceEntry e = entry();
    m_capture.editClaimLine(row, e);
    showEntry(e);
    // Only the total is shown anew here. The grid follows when the award is entered and
    // showLines() runs.
    txtTotal->setText(fmt::money(m_capture.total()));
    txtScriptNo->selectAll();
    txtScriptNo->setFocus();
}

void frmAccPayments::RemoveClaimLine()
{
    if (m_model->rowCount() == 0) return;
    const int row = dgClaims->currentIndex().row();
    if (row < 0) return;
    m_capture.removeClaimLine(row);
    showLines();
}

void frmAccPayments::cancel()
{
    ClearScriptEntry();
    for (QLineEdit* e : {txtScriptNo, txtPatientName, txtAccSurname, txtAccFirstName, txtAccountNo, txtReference}) e->clear();
    m_capture.clear();
    showLines();
    // Set last, because ClearScriptEntry() has already sent the focus to the script number.
    txtAccountNo->setFocus();
}

// Enter on a number moves along the Tab round to the award, and leaving the box loads the claim.
// On text that is no number it skips the award and goes to the reference.
void frmAccPayments::scriptNoEnter()
{
    if (!isNumeric(txtScriptNo->text())) txtReference->setFocus();
    else focusNextChild();
}

// Gathers the form and leaves the posting to the free function. After a save the window is emptied
// for the next remittance. An invalid account loses only its number and id. On other results
// everything stays as typed, so that the save can be tried again.
void frmAccPayments::SaveRemittancePayments()
{
    RemittanceForm form;
    form.accountNo = txtAccountNo->text();
    form.surname = txtAccSurname->text();
    form.accountId = txtAccountID->text();
    form.glAccountId = txtGLDebtorAccountID->text().toLongLong();
    if (isNumeric(txtAccountPaymentID->text())) form.accountPaymentType = toInt32(txtAccountPaymentID->text());
    form.reference = txtReference->text();
    form.tenderName = cmbTType->currentText();
    form.lines = m_capture.lines();
    // The details from the last tender choice go along whatever tender the form names.
    form.cheque = m_cheque;
    const RemittanceSaveResult r = pharmacy::SaveRemittancePayments(db(), form);
    if (r.status == RemittanceSaveStatus::Saved) {
        cancel();
    } else if (r.status == RemittanceSaveStatus::InvalidAccount) {
        txtAccountID->setText(QStringLiteral("0"));
        txtAccountNo->clear();
        txtAccountNo->setFocus();
    }
}

// A caller may set chooseImportFile to supply the file without the dialog. An empty name, as from
// a cancelled dialog, ends the import before anything is touched.
void frmAccPayments::ImportRemittance()
{
    const QString file = chooseImportFile ? chooseImportFile() : QFileDialog::getOpenFileName(this);
    if (file.isEmpty()) return;
    RemittanceEntry e = entry();
    ui::CancellableProgress progress(this, QStringLiteral("Remittance Import"), QStringLiteral("Importing the remittance file..."));
    // Before the import says how it went, its progress goes and the grid
    // shows what it took; refused or cancelled, the grid and entry stay as
    // they were.
    pharmacy::ImportRemittance(db(), m_capture, e, file, txtMedicalAidCode->text(), progress.stepper(), [&](bool imported) {
        progress.finish();
        if (!imported) return;
        showEntry(e);
        showLines();
    });
}

}  // namespace qm::pharmacy
