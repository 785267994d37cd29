// Every registered window of the till, the money and the people that saves a
// document and stays open, on the demo shop: one document made by the keys,
// then at once, in the window left open, what the next user or a scanner
// types (keysafterasave.h). Nothing more is written: no second document, no
// figure nobody typed. (The stock windows' table: tst_keysafterastocksave.)
#include "app/modules.h"
#include "core/workstation.h"
#include "customers/ui/frmloyaltyprefund.h"
#include "keysafterasave.h"
#include "testmain.h"
#include "transactions/cashondelivery.h"

namespace tst_keysafterasave {

using namespace qm;
using test::keysafterasave::Document;

// COD IN with a delivery to pay.
void openWithADelivery(DbConnection& db)
{
    pos::CashOnDelivery::create(db, 900001, 3,
                                {QStringLiteral("Dube"), QStringLiteral("Ann"), QStringLiteral("0772 111"), QStringLiteral("4 Hill Rd"),
                                 QStringLiteral("Northend"), QStringLiteral("Harare")},
                                Money(50), Clock::today().addDays(-1));
    showWindow(QStringLiteral("frmCOD"));
}

// The loyalty funding of the demo's loyalty customer, handed over as the
// customer window hands it.
void openFunding(DbConnection&)
{
    auto* w = WindowRegistry::instance().window<pos::frmLoyaltyPrefund>(QStringLiteral("frmLoyaltyPrefund"));
    w->takeInput(pos::FundingCustomer{1, 1, QStringLiteral("Mutasa Grace"), QStringLiteral("Main St")});
    showWindow(QStringLiteral("frmLoyaltyPrefund"));
}

const QList<Document>& documents()
{
    static const QList<Document> all{
        // A pick-up of 40 cash, document 7.
        {"frmCashOut", {"@cboTType", "Cash", "<Tab>", "40", "<Tab>", "7", "<Tab>", "To bank", "<Alt+G>"},
         {}},
        // A float of 50 for the till operator.
        {"frmTillFloat", {"@cboOperator", "till", "<Tab>", "<Tab>", "50", "<Alt+S>"},
         {"SELECT TILLOPERATOR, AMOUNT, USERID FROM TILLFLOAT ORDER BY TILLOPERATOR"}},
        // A delivery paid in part, in cash.
        {"frmCOD", {"@cboTType", "Cash", "@dgCOD", "<Down>", "<Return>", "10", "<Tab>", "10", "<F2>"}, {}, openWithADelivery},
        // A prefund of 5 in cash for the demo's loyalty customer.
        {"frmLoyaltyPrefund", {"@txtTransno", "<Return>", "c", "<Tab>", "5", "<F2>"}, {}, openFunding},
        // An account payment of 5.
        {"frmDebtorPayments", {"@txtAccountNo", "ACC001", "<Return>", "<Return>", "~frmAccountSearch", "<Escape>", "!", "@txtRef", "R1", "@txtAmount", "5", "<Alt+S>"}, {}},
        // A debit journal of 5.
        {"frmDebtorJournals", {"@txtAccountNo", "ACC001", "<Return>", "@txtAmount", "5", "<F2>"}, {}},
        // A payment of 5 to supplier 3.
        {"frmCreditorPay", {"@txtSuppName", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmCreditorPay", "@txtPayment", "5", "<F2>"}, {}},
        // A journal of 5 for supplier 3.
        {"frmCreditorJournals", {"@txtSuppName", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmCreditorJournals", "@txtPayment", "5", "<F2>"}, {}},
        // An IBT setoff of 5 from branch 2.
        {"frmIbtSetOff", {"@txtFromBranch", "2", "<Tab>", "@txtAmount", "5", "<F2>"}, {}},
        // The US Dollar's rate set anew.
        {"frmTenderExchange", {"@dgBanking", "U", "<Return>", "1.3", "<Tab>", "<Tab>", "<F2>"},
         {"SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE ORDER BY TRANTYPE"}},
        // A quotation of two White Rice for Mr Jones.
        {"frmQuatation", {"@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@txtQty", "2", "<F3>", "@txtCustomerName", "Jones", "<F2>"}, {}},
        // An expense of 5 paid to supplier 3.
        {"frmExpenses", {"@TxtSupName", "Bright", "<Tab>", "~*", "<Return>", "!", "@cboExpense", "B", "<Tab>", "@txtDescription", "Fuel", "@txtAmountPaid", "5",
                         "<Return>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"},
         {}},
        // A cash customer, Jones Tom of 4 Hill Rd.
        {"frmCashCustomer", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "@txtCellPhone", "0772123",
                             "@txtBarcode", "9990001", "<F2>"},
         {}},
        // A lay-by account, Jones Tom of 4 Hill Rd.
        {"frmLayByAccount", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "@txtCellPhone", "0772123",
                             "<F2>"},
         {}},
        // A user, jt, of the till group.
        {"frmUserAccounts", {"@txtUserName", "jt", "<Tab>", "Tom Jones", "<Tab>", "Cashier", "<Tab>", "secret12", "<Tab>", "secret12", "@cboGroupName", "Till",
                             "<Tab>", "~frmAuthorise", "admin", "<Tab>", "admin", "<Return>", "!", "@txtRanking", "3", "<Alt+S>"},
         {}},
        // The till group given every module.
        {"frmUserPermissions", {"@autoUserGroup", "Till", "<Tab>", "!", "@dgModules", "<Down>", "@cmdGiveOne", "<Space>", "<Alt+S>", "~frmAuthorise", "admin", "<Tab>", "admin",
                                "<Return>"}, {"SELECT * FROM POS_USERPERMISSIONS ORDER BY 1, 2"}},
        // A journal of 5 from the bank to operating expenses, saved and not
        // posted.
        {"frmAccJournals", {"@cboJNLTypes", "GL", "@txtAccountNo", "1200-001", "@txtDetails", "Float", "@txtDRAmount", "5", "@txtCRAmount", "@dgClaims",
                            "@cboJNLTypes", "GL", "@txtAccountNo", "6000-001", "@txtDetails", "Float", "@txtCRAmount", "5", "@dgClaims", "<Alt+S>", "~*", "<Alt+N>"},
         {}},
    };
    return all;
}

class TstKeysAfterASave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingTypedAtOnceAfterASaveWritesAnything_data() { test::keysafterasave::addRows(documents()); }
    void nothingTypedAtOnceAfterASaveWritesAnything() { test::keysafterasave::typeTheRow(documents()); }
};

}  // namespace tst_keysafterasave

QM_TEST_MAIN(tst_keysafterasave::TstKeysAfterASave)
#include "tst_keysafterasave.moc"
