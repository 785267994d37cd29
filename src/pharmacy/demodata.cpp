#include "pharmacy/demodata.h"

#include "core/counters.h"
#include "core/dbconnection.h"
#include "core/money.h"
#include "core/workstation.h"
#include "debtors/debtoraccounts.h"
#include "reference/controlswriter.h"
#include "sale/itemdetail.h"

#include <QDateTime>

namespace qm::pharmacy {

namespace {

// The demo is set up before anyone logs in: its rows carry no user.
constexpr int kDemoUser = 0;
constexpr int kSociety = 1;
constexpr int kMoyo = 1;   // a member and his daughter
constexpr int kNcube = 2;  // a member alone
const char* const kDoctor = "DR01";

// One line of a demo script: the product by its name, how many packs, and
// the patient's part as a percent of the price.
struct DemoLine {
    const char* product;
    int packs;
    int patientPercent;
};

struct DemoScript {
    int member;
    int dependent;
    const char* suffix;
    QTime dispensed;
    const char* authCode;  // nullptr: not authorised, never claimed
    QList<DemoLine> lines;
};

// A product's code, its price and cost per pack in the warehouse, and its VAT
// percent; nothing when the demo's catalogue does not hold it.
struct Priced {
    int code = 0;
    Money selling, cost, vat;
};
std::optional<Priced> priced(DbConnection& db, const char* name)
{
    const auto r = db.firstRow(QStringLiteral("SELECT P.PRODUCTCODE, S.SELLINGPRICE, S.COSTPRICE, X.TAXAMOUNT FROM PRODUCTS P "
                                              "INNER JOIN STOCKMAST S ON S.PRODUCTCODE = P.PRODUCTCODE AND S.PACKSIZE = 1 AND S.WAREHOUSEID = 1 "
                                              "LEFT OUTER JOIN TAXCODES X ON X.TAXCODE = P.TAXCODE WHERE P.PRODUCTNAME = ?"),
                               {QString::fromLatin1(name)});
    if (!r) return std::nullopt;
    const auto money = [](const QVariant& v) { return v.isNull() ? Money() : Money::fromVariant(v); };
    return Priced{r->value(0).toInt(), money(r->value(1)), money(r->value(2)), money(r->value(3))};
}

Money cents(Money m) { return m.rounded(2, Rounding::HalfAwayFromZero); }

}  // namespace

void addDemoRows(DbConnection& db)
{
    if (db.exists(QStringLiteral("SELECT 1 FROM MEDICALAIDSOCIETIES"))) return;
    // Without the catalogue's medicines there is nothing to dispense.
    if (!priced(db, "Amoxicillin 500mg x28")) return;
    Transaction tx(db);

    // The tills sell a script line by line, put the society's account on a
    // medical-aid sale themselves, and the day end charges what is left.
    reference::setScriptSwitches(db, reference::ScriptSwitches{true, true, true});

    // The society's debtor account, to which its part of the scripts is sold
    // and its remittances paid: nothing on it yet, so its balance is its
    // opening balance of 0.
    debtors::DebtorRecord account;
    account.accountNo = QStringLiteral("MED001");
    // Of the plain class: the demo's trading and its interest and discount
    // runs are about the shop's customers, not the society.
    account.classCode = debtors::classCodeByName(db, QStringLiteral("Private"));
    // A society has no title: an empty one, as the demo's other firms have,
    // for the statement's address lines.
    account.title = QString::fromLatin1("");
    account.firstName = QStringLiteral("Aid");
    account.surname = QStringLiteral("Coastline Medical");
    account.street = QStringLiteral("5 Harbour Road");
    account.area = QStringLiteral("Port Area");
    account.city = QStringLiteral("Harbour City");
    account.tel = QStringLiteral("555 0300");
    account.email = QStringLiteral("claims@example.com");
    account.creditLimit = Money(50000);
    const int accountId = debtors::saveDebtor(db, debtors::readDebtorLedgerSetup(db), account, kDemoUser);

    // The society: the pharmacy's claim code with it, claim numbers 5001 to
    // 5999, its first claim file, and its remittance files comma-separated
    // with the script number in the second field and the award in the fourth.
    db.execute(QStringLiteral("INSERT INTO MEDICALAIDSOCIETIES (MEDICALAIDCODE, MEDICALAIDNAME, ACCOUNTID, CLAIMINGCODE, MIXTURECLAIMCODE, "
                              "NEXTEDIFILENO, STARTCLAIMID, ENDCLAIMID, NEXTCLAIMID, CLAIMCODESWITHOUTLEADINGZEROES, EDIFILETYPE, "
                              "SCRIPTCOLNO, AWARDCOLNO) VALUES (?, 'Coastline Medical Aid', ?, '402871', '', 1, 5001, 5999, 5001, 0, 'CSV', 1, 3)"),
               {kSociety, accountId});
    db.execute(QStringLiteral("INSERT INTO PATIENTS (MEMBERCODE, SURNAME, CLAIMNUMBER) VALUES (?, 'Moyo', '10023344'), (?, 'Ncube', '10027781')"),
               {kMoyo, kNcube});
    db.execute(QStringLiteral("INSERT INTO PATIENTDEPENDENTS (MEMBERCODE, DEPENDENTID, DEPENDENTSURNAME, DEPENDENTFIRSTNAME, DEPENDENTSUFFIX, "
                              "DATEOFBIRTH, UNPAIDSCRIPTS) VALUES (?, 0, '', 'Tendai', '00', ?, 0), (?, 1, 'Moyo', 'Rudo', '01', ?, 0), "
                              "(?, 0, '', 'Farai', '00', ?, 0)"),
               {kMoyo, QDate(1978, 4, 12), kMoyo, QDate(2009, 9, 3), kNcube, QDate(1985, 1, 20)});
    db.execute(QStringLiteral("INSERT INTO DOCTORS (DOCTORCODE, PRACTICENO) VALUES (?, '412345')"), {QString::fromLatin1(kDoctor)});

    // This morning's scripts: Farai pays hers in full (a cough syrup at 15 %
    // VAT and a zero-rated inhaler); Tendai pays a fifth of his antibiotic
    // and all of the painkillers, the medical aid the rest; the medical aid
    // pays all of Rudo's.
    const QList<DemoScript> scripts{
        {kNcube, 0, "00", QTime(8, 40), nullptr, {{"Cough Syrup Regular", 1, 100}, {"Salbutamol Inhaler 500mg x28", 1, 100}}},
        {kMoyo, 0, "00", QTime(9, 5), "CMA40211", {{"Amoxicillin 500mg x28", 1, 20}, {"Paracetamol Tabs Regular", 2, 100}}},
        {kMoyo, 1, "01", QTime(9, 30), "CMA40212", {{"Metformin 500mg x56", 1, 0}, {"Omeprazole 250mg x28", 1, 0}}},
    };
    const qint64 first = Counters::take(db, QStringLiteral("NEXTSCRIPTNO"), int(scripts.size()));
    const QDate today = Clock::today();
    for (int s = 0; s < scripts.size(); ++s) {
        const DemoScript& script = scripts.at(s);
        const qint64 scriptNo = first + s;
        db.execute(QStringLiteral("INSERT INTO SCRIPTHEADERS (SCRIPTNO, MEDICALAIDNO, DEPENDENTSUFFIX, TENDEREXCHANGERATE) VALUES (?, ?, ?, 1)"),
                   {scriptNo, script.member == kMoyo ? QStringLiteral("CMA 1002 3344") : QStringLiteral("CMA 1002 7781"),
                    QString::fromLatin1(script.suffix)});
        for (int l = 0; l < script.lines.size(); ++l) {
            const DemoLine& line = script.lines.at(l);
            const std::optional<Priced> p = priced(db, line.product);
            if (!p) continue;
            const Money selling = p->selling * line.packs;
            const Money shortfall = cents(selling * line.patientPercent / 100);
            // A line as the dispensing program leaves it: nothing paid,
            // charged, claimed or awarded yet.
            db.execute(QStringLiteral("INSERT INTO SCRIPT (SCRIPTNO, SCRIPTLINENO, INGREDIENTID, MEMBERCODE, DEPENDENTID, MEDICALAIDCODE, "
                                      "DOCTORCODE, PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, SHORTFALL, "
                                      "POS_AMOUNTPAID, POS_MEDAIDPAID, MEDAIDAWARD, TIMETRANS, DISP_FLAG, UNPAID, DELETED, AUTHCODE, "
                                      "MEDAIDCLAIMID, EDIFILENO, EDIPREVFILENO) "
                                      "VALUES (?, ?, 1, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, 0, 0, 0, ?, 'D', 0, 0, ?, 0, 0, 0)"),
                       {scriptNo, l + 1, script.member, script.dependent, kSociety, QString::fromLatin1(kDoctor), p->code,
                        Quantity(line.packs).toVariant(), (p->cost * line.packs).toVariant(),
                        pos::linePriceBeforeVat(selling, p->vat).toVariant(), selling.toVariant(), shortfall.toVariant(),
                        QDateTime(today, script.dispensed),
                        script.authCode ? QVariant(QString::fromLatin1(script.authCode)) : QVariant(QMetaType(QMetaType::QString))});
            // The society's own code for the medicine, as its claims want it.
            if (!db.exists(QStringLiteral("SELECT 1 FROM PRODUCTNMMASCODES WHERE PRODUCTCODE = ? AND MEDICALAIDCODE = ?"), {p->code, kSociety}))
                db.execute(QStringLiteral("INSERT INTO PRODUCTNMMASCODES (PRODUCTCODE, MEDICALAIDCODE, OTHERNMMASCODE) VALUES (?, ?, ?)"),
                           {p->code, kSociety, QStringLiteral("7%1").arg(p->code, 5, 10, QLatin1Char('0'))});
        }
    }
    tx.commit();
}

}  // namespace qm::pharmacy
