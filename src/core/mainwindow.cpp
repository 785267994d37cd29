/*
 * Prepares the main window for a session that has begun and winds that session up when the window
 * closes. Loading applies the settings row to the menus, writes a login row, reads Tillno.ini into
 * Globals and sends the card terminal its first request. The first AppError on that path is shown
 * and the steps after it do not run. The login row's number stays in g_loginId, which the logout
 * needs to find the row again. The window and the starter of companion programs are installed from
 * outside, and either may be absent.
 */
#include "core/mainwindow.h"

#include "core/apperror.h"
#include "core/branchsettings.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/keyvaluefile.h"
#include "core/messages.h"
#include "core/ownerfiles.h"
#include "core/sessionwriter.h"
#include "core/settingsrow.h"
#include "core/valueconv.h"
#include "core/workstation.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlRecord>

namespace qm {

namespace {

MainWindowAccessor& accessor()
{
    static MainWindowAccessor a;
    return a;
}

CompanionStarter& companionStarter()
{
    static CompanionStarter s;
    return s;
}

// 0 means that no login row is known, and recordLogout then writes nothing.
qint64 g_loginId = 0;

// Menu items the site code hides.
const char* const kSiteHidden[] = {"cmdStkPrepare", "mnuStocktakeClose", "mnuManufacture", "mnuUtilities", "sepUtils"};

QString xmlEscaped(const QString& s)
{
    return s.toHtmlEscaped();
}

// The menus the branch's settings show or hide. A settings row with an empty
// expiry period or reporting till stops the opening ("Invalid use of Null").
void readSettingsSwitches(MainWindowControls& w, DbConnection& db)
{
    // Without a settings row the menus stay as the window has them.
    const auto r = SettingsRow::setup(db);
    if (!r.exists()) return;
    // Read as the back office's receipts take it: a copy count out of range stops here.
    (void)r.count16(QStringLiteral("ACCRECEIPTCOPIES"));
    const QVariant code = r.value(QStringLiteral("PROFESSIONALCODE"));
    // The stored code is upper-cased first, so its letter case does not matter. The items are only
    // hidden here; any other code leaves them as they are.
    if (!code.isNull() && code.toString().toUpper() == QLatin1String("QEL2871"))
        for (const char* name : kSiteHidden) w.setControlVisible(QLatin1String(name), false);
    w.setControlVisible(QStringLiteral("mnuXread"), r.yesNo(QStringLiteral("ALLOWINSECUREXREAD")));
    (void)r.notNull(QStringLiteral("PASSWORDEXPIRYDAYS"));
    // A Null here or in the expiry days throws before load reaches writeLoginLog, so an opening
    // that is stopped leaves no login row.
    const int reportingTill = r.notNull(QStringLiteral("REPORTINGTILL")).toInt();
    // Till 3 with reporting till 3 gets the reports. The test for 0 keeps a till without a number
    // from matching a reporting till of 0.
    const bool shop2 = reportingTill == session().tillNo && reportingTill != 0;
    w.setControlEnabled(QStringLiteral("mnuShop2Reports"), shop2);
    w.setControlVisible(QStringLiteral("mnuShop2Reports"), shop2);
}

void writeLoginLog(DbConnection& db)
{
    // Cleared first, so that a missing system row or a failed insert cannot leave an earlier
    // login's number for recordLogout to stamp.
    g_loginId = 0;
    const QVariant systemId = db.scalar(QStringLiteral("SELECT SYSTEMID FROM SYSTEMS WHERE SYSTEMNAME = ?"),
                                        {MainWindow::programSystemName()});
    if (!systemId.isValid() || systemId.isNull()) return;
    // The time is the database server's, as in recordLogout, so login and logout are measured by
    // the same clock.
    const QString values = QStringLiteral("(?, ?, %1)").arg(db.dialect().serverNow());
    // Either form hands back the new number from the insert itself, so no second query can pick up
    // a row that another till has just written. OUTPUT has to stand before VALUES, RETURNING after
    // it.
    const QString sql = db.dialect().hasReturning()
                            ? QStringLiteral("INSERT INTO SYSTEMLOGS (SYSTEMID, USERID, LOGINTIME) VALUES %1 RETURNING LOGINID").arg(values)
                            : QStringLiteral("INSERT INTO SYSTEMLOGS (SYSTEMID, USERID, LOGINTIME) OUTPUT INSERTED.LOGINID VALUES %1").arg(values);
    QSqlQuery q = db.exec(sql, {systemId.toInt(), session().user.id});
    if (q.next()) g_loginId = q.value(0).toLongLong();
}

// The workstation's settings of Tillno.ini the main window keeps; the
// fiscal device's keys only when the branch prints through one.
void readWorkstationSettings(bool fiscal)
{
    Globals& gl = g();
    auto readInt = [](const QString& value, int& target, bool sixteen) {
        // Text that is not a number leaves the setting at the value it had.
        if (!isNumeric(value)) return;
        target = sixteen ? toInt16(value) : toInt32(value);
    };
    readKeyValueFile(
        Workstation::path(QStringLiteral("Tillno.ini")),
        [&](const QString& key, const QString& value) {
            if (fiscal) {
                if (key == QLatin1String("FISCALPORT")) return readInt(value, gl.FiscalPort, false);
                if (key == QLatin1String("FISCALPORT2")) return readInt(value, gl.FiscalPort2, false);
                if (key == QLatin1String("BAUDRATE")) return readInt(value, gl.BaudRate, false);
                if (key == QLatin1String("PRINTERTYPEID")) return readInt(value, gl.PrinterTypeID, true);
                if (key == QLatin1String("PRINTERVERSIONID")) return readInt(value, gl.PrinterVersionID, true);
                if (key == QLatin1String("PRINTER2TYPEID")) return readInt(value, gl.Printer2TypeID, true);
            }
            if (key == QLatin1String("STOCKLOCATIONID")) {
                // Three characters at most are used, and they pass through a number: "007" is kept
                // as "7" and "12345" as "123".
                if (isNumeric(value)) gl.StockLocationId = QString::number(toInt16(value.trimmed().left(3)));
            } else if (key == QLatin1String("ISREVMAX")) {
                gl.IsRevMax = toYesNo(value);
            }
        },
        fiscal ? 2 : 1);
    if (fiscal) {
        // The first line (the till number) is passed over, but it must be there.
        QFile f(Workstation::path(QStringLiteral("Tillno.ini")));
        if (f.open(QIODevice::ReadOnly) && f.size() == 0) throw AppError(62, QStringLiteral("Input past end of file"));
    }
    // Catches a file that names location 0, as load has already set "1" for a file without the
    // key.
    if (gl.StockLocationId.toInt() == 0) gl.StockLocationId = QStringLiteral("1");
}

void initialiseCardTerminal(DbConnection& db)
{
    // Asked first because the query below would fail on a database that lacks the table, and load
    // would show that as an error.
    if (!db.tableExists(QStringLiteral("ELECTRONICFUNDS"))) return;
    if (!db.exists(QStringLiteral("SELECT * FROM ELECTRONICFUNDS WHERE REQUESTMEDTHODID = 1"))) return;
    // Built before the file is opened, so an invalid terminal id throws while an earlier request
    // file is still untouched.
    const QString line = MainWindow::eftInitRequest(session().eftTerminalId);
    // The request goes where the sale's card requests go: the exchange
    // folder, which only the workstation's user can read.
    const QString request = QDir(Workstation::eftExchangeFolder()).filePath(QStringLiteral("EftRequest.xml"));
    QFile f(request);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw AppError::pathFileAccess();
    keepToOwner(f);
    f.write(line.toUtf8() + "\r\n");
    // Closing flushes the text to disk, so the companion started next finds the whole request.
    f.close();
    if (companionStarter()) companionStarter()(Workstation::eftCompanion(), {request});
}

}  // namespace

void setMainWindowAccessor(MainWindowAccessor a) { accessor() = std::move(a); }

// Null when no accessor is installed, so callers must test the result.
MainWindowControls* mainWindow(bool load) { return accessor() ? accessor()(load) : nullptr; }

void setCompanionStarter(CompanionStarter starter) { companionStarter() = std::move(starter); }

bool startCompanionProgram(const QString& program, const QStringList& arguments)
{
    return startCompanionTelling(program, arguments).started();
}

CompanionStart startCompanionTelling(const QString& program, const QStringList& arguments)
{
    // Without a starter the caller gets a start that did not succeed, not an exception.
    return companionStarter() ? companionStarter()(program, arguments) : CompanionStart(false);
}

QString MainWindow::programSystemName() { return QStringLiteral("QUILLOMART"); }

qint64 MainWindow::sessionLoginId() { return g_loginId; }

// The next recordLogout stamps the row with this number; 0 makes it write nothing.
void MainWindow::setSessionLoginId(qint64 id) { g_loginId = id; }

QString MainWindow::eftInitRequest(const QString& terminalId)
{
    // Keeps "#" and "=" out of the id, since they separate the fields of the request. An empty id
    // passes.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9._-]{0,32}$"));
    if (!valid.match(terminalId).hasMatch())
        throw AppError(AppError::InvalidArgument, QStringLiteral("Invalid card terminal id in Tillno.ini"));
    // The amount is stated in hundredths: 0.01 becomes 1.
    return QStringLiteral("choice=3#terminalId=%1#transactionId=0#transactionAmount=1#init=1#currency=00").arg(xmlEscaped(terminalId));
}

void MainWindow::load(MainWindowControls& w)
{
    try {
        DbConnection& conn = db();
        readSettingsSwitches(w, conn);
        // Set before Tillno.ini is read, so a file without the key gives location 1 and not what
        // an earlier load left.
        g().StockLocationId = QStringLiteral("1");
        writeLoginLog(conn);
        // The switches as the branch has them now, whatever an earlier
        // session read.
        readWorkstationSettings(refreshBranchSettings(conn).isFiscalPrinter);
        initialiseCardTerminal(conn);
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

void MainWindow::recordLogout()
{
    try {
        // Tested before db() is called, so closing without a login row does not need an open
        // connection.
        if (g_loginId == 0) return;
        DbConnection& conn = db();
        conn.execute(QStringLiteral("UPDATE SYSTEMLOGS SET LOGOUTTIME = %1 WHERE LOGINID = ?").arg(conn.dialect().serverNow()),
                     {g_loginId});
    } catch (const AppError&) {
        // A lost connection only means that no logout time is written.
    }
}

bool MainWindow::closeProcedure(int windowCount)
{
    // Must come before the connection is closed, because it writes through it. The login number is
    // kept, so a later close writes its own time over this one.
    recordLogout();
    // With one window or none left the connection is closed without a question. From two on it
    // stays open for the other modules, even when the user chooses to exit.
    if (windowCount <= 1) {
        try {
            if (g().DbConnection) g().DbConnection->close();
        } catch (const AppError&) {
        }
        endSession();
        return true;
    }
    const bool closing = askYesNo(QStringLiteral("Other module(s) are still open. Do you want to exit"),
                                  QStringLiteral("Exiting"), MsgIcon::Question, false);
    if (closing) endSession();
    return closing;
}

bool MainWindow::canLogOff(int windowCount)
{
    // The same limit as in closeProcedure, but here the user gets no choice. The session is left
    // alone; this only answers whether logging off may go ahead.
    if (windowCount >= 2) {
        msgBox(QStringLiteral("Other module(s) are still open"), QStringLiteral("Error"), MsgIcon::Stop);
        return false;
    }
    return true;
}

}  // namespace qm
