#include "debtors/accountsearch.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "debtors/balancewalk.h"

#include <QSqlRecord>

namespace qm::debtors {

namespace {

const QString kNotSystem = QStringLiteral("UPPER(D.ACCOUNTNO) NOT LIKE 'SYS%'");

QString surnameLike(DbConnection& db) { return db.dialect().textLike(QStringLiteral("D.SURNAME")) + QStringLiteral(" ESCAPE '!'"); }

}  // namespace

ChooserMode chooserMode()
{
    const Globals& v = g();
    if (v.AccountSearchFromSales && !v.AccountSearchReturnsNumber) return ChooserMode::Sales;
    if (v.AccountSearchReturnsNumber) return ChooserMode::Number;
    if (v.AccountSearchFromQuotation) return ChooserMode::Quotation;
    return ChooserMode::DebtorAccount;
}

bool chooserSalesFlag() { return g().AccountSearchFromSales; }

QString likePrefix(const QString& prefix)
{
    QString p;
    for (const QChar c : prefix) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            p += QLatin1Char('!');
        p += c;
    }
    return p + QLatin1Char('%');
}

QList<ChooserListRow> chooserList(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold)
{
    QList<ChooserListRow> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.TITLE, D.STREET, D.AREA, D.CITY, D.TEL "
                                         "FROM DEBTORS D WHERE %1 AND %2%3 ORDER BY D.SURNAME, D.ACCOUNTID")
                              .arg(surnameLike(db), kNotSystem, onlyNotOnHold ? QStringLiteral(" AND D.ONHOLD = 0") : QString()),
                          {likePrefix(surnamePrefix)});
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()});
    return rows;
}

std::optional<QString> firstSurnameMatch(DbConnection& db, const QString& surnamePrefix, bool onlyNotOnHold)
{
    const QVariant v = db.scalar(
        db.dialect().limit(QStringLiteral("SELECT D.ACCOUNTNO FROM DEBTOR_BALS B INNER JOIN DEBTORS D ON B.ACCOUNTID = D.ACCOUNTID "
                                          "WHERE %1 AND %2%3 ORDER BY D.SURNAME, D.ACCOUNTID")
                               .arg(surnameLike(db), kNotSystem, onlyNotOnHold ? QStringLiteral(" AND D.ONHOLD = 0") : QString()),
                           1),
        {likePrefix(surnamePrefix)});
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

Rate GetTenderExchangeRate(DbConnection& db, int tranType)
{
    const auto r = db.firstRow(QStringLiteral("SELECT TENDEREXCHANGE FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType});
    if (!r) return Rate(1);
    return Rate::fromVariant(r->value(0));
}

std::optional<ChooserAccount> lookUpChooserAccount(DbConnection& db, const QString& accountNo, bool onlyNotOnHold)
{
    if (accountNo.isEmpty()) return std::nullopt;
    const QDate lad = lastAgeingDay(db);
    const QDate from = lad.addDays(1), to = Clock::today();
    const auto r = db.firstRow(
        db.dialect().limit(QStringLiteral("SELECT D.ACCOUNTID, D.GLACCOUNTID, D.ACCOUNTNO, D.CLASSCODE, D.FIRSTNAME, D.SURNAME, "
                                          "D.IDNO, D.TITLE, D.STREET, D.AREA, D.CITY, D.TEL, D.EMAIL, D.CREDITLIMIT, "
                                          "D.DEFAULTTENDERTYPE, D.ONHOLD, B.OPENING_BALANCE FROM DEBTOR_BALS B INNER JOIN DEBTORS D "
                                          "ON B.ACCOUNTID = D.ACCOUNTID WHERE %1 AND %2%3 ORDER BY D.ACCOUNTID")
                               .arg(db.dialect().textEquals(QStringLiteral("D.ACCOUNTNO")), kNotSystem,
                                    onlyNotOnHold ? QStringLiteral(" AND D.ONHOLD = 0") : QString()),
                           1),
        {accountNo});
    if (!r) return std::nullopt;
    ChooserAccount a;
    a.accountId = r->value(0).toInt();
    a.glAccountId = r->value(1).isNull() ? 0 : r->value(1).toInt();
    a.accountNo = r->value(2).toString();
    a.classCode = r->value(3).toString();
    a.firstName = r->value(4).toString();
    a.surname = r->value(5).toString();
    a.idNo = r->value(6).toString();
    a.title = r->value(7).toString();
    a.street = r->value(8).toString();
    a.area = r->value(9).toString();
    a.city = r->value(10).toString();
    a.tel = r->value(11).toString();
    a.email = r->value(12).toString();
    a.creditLimit = Money::fromVariant(r->value(13));
    const int tender = r->value(14).toInt();
    a.onHold = yesNo(r->value(15));
    Money opening = Money::fromVariant(r->value(16));
    Money closing;
    CalcDebtorPeriodBalances(db, a.accountId, from, to, from, to, lad, opening, closing);
    a.currentBalance = closing;
    a.available = a.creditLimit - closing;
    if (a.available.isNegative()) a.available = Money();
    a.tenderRate = GetTenderExchangeRate(db, tender);
    return a;
}

bool isAccountOnHold(DbConnection& db, int accountId)
{
    const auto r = db.firstRow(QStringLiteral("SELECT ONHOLD FROM DEBTORS WHERE ACCOUNTID = ?"), {accountId});
    return !r || yesNo(r->value(0));
}

namespace {
ChooserEnd g_lastEnd = ChooserEnd::Closed;
}

ChooserEnd lastChooserEnd() { return g_lastEnd; }

void chooserOpened()
{
    g_lastEnd = ChooserEnd::Closed;
    g().SelectedAccountNo.clear();
    g().SelectedAccountID = QStringLiteral("0");
    g().AccountChosen = false;
}

namespace {

void handOn(const std::optional<ChooserAccount>& a)
{
    Globals& v = g();
    v.SelectedAccountNo = a ? a->accountNo : QString();
    v.SelectedAccountID = a ? QString::number(a->accountId) : QStringLiteral("0");
    v.SelectedGLAccountID = a ? QString::number(a->glAccountId) : QStringLiteral("0");
    v.SelectedSurname = a ? a->surname : QString();
    v.SelectedFirstName = a ? a->firstName : QString();
    v.SelectedStreet = a ? a->street : QString();
    v.SelectedArea = a ? a->area : QString();
    v.SelectedCity = a ? a->city : QString();
    v.SelectedEmail = a ? a->email : QString();
    v.SelectedAvailable = a ? fmt::money(a->available) : QString();
    v.SelectedCurrentBal = a ? fmt::money(a->currentBalance) : QString();
    v.SelectedForexRate = a ? fmt::plain(a->tenderRate) : QStringLiteral("1");
}

}  // namespace

void chooserAccepted(DbConnection& db, const std::optional<ChooserAccount>& shown)
{
    const ChooserMode mode = chooserMode();
    std::optional<ChooserAccount> chosen = shown;
    if (chosen && chosen->accountNo.isEmpty()) chosen.reset();
    if (mode == ChooserMode::Sales && chosen && (chosen->onHold || isAccountOnHold(db, chosen->accountId))) {
        // Blocked at another workstation since it was looked up.
        msgBox(QStringLiteral("This account is on hold and may not have sales processed"), QStringLiteral("Account Search Error"),
               MsgIcon::Warning);
        chosen.reset();
    }
    handOn(chosen);
    if (mode == ChooserMode::Number) g().SearchString = chosen ? chosen->accountNo : QString();
    g().AccountChosen = true;
    g().AccountSearchFromSales = false;
    g_lastEnd = ChooserEnd::Ok;
}

void chooserCancelled(ChooserEnd how)
{
    g().AccountChosen = false;
    g_lastEnd = how;
}

QMap<QString, QVariant> salesScreenFields()
{
    const Globals& v = g();
    QMap<QString, QVariant> f;
    const bool any = !v.SelectedAccountNo.isEmpty();
    f[QStringLiteral("txtAccountID")] = any ? v.SelectedAccountID : QStringLiteral("0");
    f[QStringLiteral("txtAccountNo")] = v.SelectedAccountNo;
    f[QStringLiteral("lblDebtor")] = any ? v.SelectedSurname + QStringLiteral("  ") + v.SelectedFirstName : QString();
    f[QStringLiteral("lblDAddress")] = any ? v.SelectedStreet + QStringLiteral("    ") + v.SelectedArea : QString();
    f[QStringLiteral("txtCustomerPhoneNo")] = QString();
    f[QStringLiteral("txtVatRegNo")] = QString();
    f[QStringLiteral("txtTinNo")] = QString();
    f[QStringLiteral("txtToSpend")] = any ? v.SelectedAvailable : QString();
    f[QStringLiteral("lblToSpend")] = any ? QStringLiteral("To Spend") : QString();
    f[QStringLiteral("txtAccountForexRate")] = any ? v.SelectedForexRate : QStringLiteral("1");
    if (any) {
        f[QStringLiteral("txtGLDebtorAccountID")] = v.SelectedGLAccountID;
        f[QStringLiteral("txtCurrentBal")] = v.SelectedCurrentBal;
        f[QStringLiteral("txtTendered.enabled")] = v.SaleLineCount == 0;
    }
    return f;
}

QMap<QString, QVariant> quotationFields()
{
    const Globals& v = g();
    return {{QStringLiteral("txtCustomerName"), v.SelectedSurname + QStringLiteral("  ") + v.SelectedFirstName},
            {QStringLiteral("txtArea"), v.SelectedStreet + QStringLiteral("    ") + v.SelectedArea},
            {QStringLiteral("txtCity"), v.SelectedCity},
            {QStringLiteral("txtContact"), v.SelectedAccountNo},
            {QStringLiteral("txtEmail"), v.SelectedEmail}};
}

QList<QStringList> debtorNamesList(DbConnection& db, const QString& surnamePrefix)
{
    QList<QStringList> rows;
    QSqlQuery q = db.exec(QStringLiteral("SELECT D.ACCOUNTID, D.ACCOUNTNO, D.SURNAME, D.FIRSTNAME, D.STREET, D.AREA FROM DEBTORS D "
                                         "WHERE %1 ORDER BY D.SURNAME, D.FIRSTNAME")
                              .arg(surnameLike(db)),
                          {likePrefix(surnamePrefix)});
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < 6; ++i) r << q.value(i).toString();
        rows << r;
    }
    return rows;
}

}  // namespace qm::debtors
