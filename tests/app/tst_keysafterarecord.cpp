// Every registered window of the shop's lists that saves and stays open (a
// representative, a VAT code, a bin, a supplier, a ledger account), on the
// demo shop: one record made by the keys, then at once what the next user or
// a scanner types (keysafterasave.h). A name (and a figure) typed is a whole
// record in these windows, so the keys may make one of their own: all of it
// typed by them, nothing else written.
#include "app/modules.h"
#include "keysafterasave.h"
#include "testmain.h"

namespace tst_keysafterarecord {

using namespace qm;
using test::keysafterasave::Document;

const QList<Document>& records()
{
    static const QList<Document> all{
        // A sales representative, Jones Tom.
        {"frmSalesRep", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "<F2>"}, {}, {}, true,
         {"SALESPERSONS"}, "SELECT SALESPERSONID, SURNAME, FIRSTNAME, STREET, AREA, CITY, CELLPHONE FROM SALESPERSONS"},
        // VAT code 7 at 9 %.
        {"frmVATCodes", {"@TxtTaxCode", "7", "<Tab>", "@TxtTaxAmt", "9", "<Alt+S>"}, {}, {}, true,
         {"TAXCODES"}, "SELECT TAXCODE, TAXCODE, TAXAMOUNT FROM TAXCODES"},
        // A bin, Shelf 9.
        {"frmLocations", {"<Alt+A>", "@cboLocationName", "Shelf 9", "<Alt+S>"}, {}, {}, true,
         {"STOCKLOCATIONS"}, "SELECT LOCATIONID, LOCATIONNAME FROM STOCKLOCATIONS"},
        // A department, Toys, of the front shop.
        {"frmDepartments", {"<Alt+A>", "@cboDeptName", "Toys", "@cboSectName", "Front", "<Tab>", "<Alt+S>"}, {}, {}, true,
         {"DEPARTMENTS"}, "SELECT DEPTID, DEPTNAME, SECTIONID, MARKUPPERCENT FROM DEPARTMENTS"},
        // A transaction type, Voucher, of the till.
        {"frmTranType", {"<Alt+A>", "@txtTranDesc", "Voucher", "@cboModule", "POS", "<Tab>", "@txtTenderType", "Voucher", "<Alt+S>"}, {}, {}, true,
         {"TRANTYPE"}, "SELECT TRANTYPE, DESCRIPTION, MODULE, TENDERTYPE FROM TRANTYPE"},
        // Branch 7, North.
        {"frmAddBranch", {"@txtNo", "7", "<Tab>", "@txtName", "North", "<F2>"}, {}, {}, true,
         {"BRANCHES"}, "SELECT BRANCHNO, BRANCHNO, BRANCHNAME, STREET, AREA, CITY, PHONENO FROM BRANCHES"},
        // A supplier, Acme Goods (not on file: the list of suppliers put away).
        {"frmSupplier", {"@TxtSupName", "Acme Goods", "<Tab>", "~*", "<Escape>", "!", "@TxtStreet", "1 Main Rd", "<Alt+S>"}, {}, {}, true,
         {"SUPPLIERS", "ACC_ACCOUNTNAMES", "ACC_ACCOUNTBALS", "CREDITOR_BALS"}, "SELECT SUPPLIERCODE, SUPPLIERNAME, SUPPLIERSTREET, SUPPLIERAREA, SUPPLIERTOWN, TELEPHONE, LINKACCOUNTNO FROM SUPPLIERS"},
        // A user group, Stock Clerks, of class 4.
        {"frmUserGroups", {"@cboGroupName", "Stock Clerks", "<Tab>", "@txtGroupClassID", "4", "<Alt+S>"}, {}, {}, true,
         {"POS_USERGROUPS"}, "SELECT GROUPID, GROUPNAME, GROUPCLASSID FROM POS_USERGROUPS"},
        // A ledger account, 6000-009 Fuel.
        {"frmAccAccountNames", {"@txtAccNo", "6000-009", "@txtAccName", "Fuel", "@cboAccType", "Exp", "<Tab>", "<F2>"}, {}, {}, true,
         {"ACC_ACCOUNTNAMES", "ACC_ACCOUNTBALS"}, "SELECT ACCOUNTID, MAINACCOUNTNO, SUBACCOUNTNO, ACCOUNTYPEID, ACCOUNTNAME FROM ACC_ACCOUNTNAMES"},
        // A debtor class, Gold.
        {"frmAccountClasses", {"<Alt+A>", "@cboClassName", "Gold", "@txtAccPeriodDays", "30", "<Alt+S>"}, {}, {}, true,
         {"DEBTOR_CLASSES"}, "SELECT CLASSCODE, CLASSNAME, ACCOUNTPERIODDAYS, DISCOUNTPERCENT, INTERESTPERCENT FROM DEBTOR_CLASSES"},
        // A denomination of cash, Twenties.
        {"frmTenderDenominations", {"@cmbTType", "Cash", "<Tab>", "@txtDenominationName", "Twenties", "@txtDenominationValue", "20", "<Return>", "<F2>"}, {}, {},
         true, {"TENDERDENOMINATIONS"}, "SELECT DENOMINATIONID, DENOMINATIONNAME, DENOMINATIONVALUE FROM TENDERDENOMINATIONS"},
    };
    return all;
}

class TstKeysAfterARecord : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingTypedAtOnceAfterARecordButARecordOfItsOwn_data() { test::keysafterasave::addRows(records()); }
    void nothingTypedAtOnceAfterARecordButARecordOfItsOwn() { test::keysafterasave::typeTheRow(records()); }
};

}  // namespace tst_keysafterarecord

QM_TEST_MAIN(tst_keysafterarecord::TstKeysAfterARecord)
#include "tst_keysafterarecord.moc"
