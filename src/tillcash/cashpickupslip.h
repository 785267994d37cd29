#pragma once
// The cash pick-up slip: CashOut.txt at 40 or 32 columns, its raw job (the
// drawer kick first), and the same lines as non-fiscal text on a fiscal
// printer. The writers are pure functions of the pick-up; the bytes are what
// CashOut.txt holds (lines ended by CR LF, the paper cut as the last line).
// An amount wider than its field is written whole, with no blanks before it;
// the comment is written whole on its own line.

#include "core/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace qm {
class DbConnection;
}

namespace qm::tillcash {

// Everything a pick-up's slip shows, taken when the slip is made.
struct PickUpSlip {
    QString branchName;
    QString branchStreet;
    QString branchArea;
    QString branchCity;
    QString branchPhone;
    QDateTime printedAt;
    QString docNo;  // as typed
    qint64 transNo = 0;
    QString operatorName;
    int tillNo = 0;
    Money amount;  // in the tender's currency
    QString comment;
};

// The branch, operator and till of this workstation, and the clock's time.
PickUpSlip pickUpSlipHere(const QString& docNo, qint64 transNo, Money amount, const QString& comment);

QByteArray WriteCashPickUpSlip(const PickUpSlip& slip);
QByteArray WriteCashPickUpSlip_32Cols(const PickUpSlip& slip);

// Where the slip file lies: CashOut.txt in the program folder.
QString cashOutFilePath();

// The raw job of a slip file: the drawer kick and CR LF, then every line of
// the file followed by CR LF.
QList<QByteArray> cashPickUpJob(const QByteArray& slipFile);

// Sends CashOut.txt to the receipt printer as the job "CashOut". A printer
// that cannot be opened shows "Receipt printer Not Ready"; a missing file
// the standard error box. Never raises.
void PrintCashPickUpSlip();

// The slip as non-fiscal text on the fiscal printer (the 40-column lines);
// no file, no raw job, no drawer. When the receipt does not open the rest is
// left out; the printer is freed at the end whatever happened.
void WriteFiscalCashPickUpSlip(const PickUpSlip& slip);

// The slip after a saved pick-up, as the workstation prints it: on a fiscal
// printer the fiscal slip alone; otherwise CashOut.txt at the workstation's
// width, the drawer (openDrawer), then the raw job. A file that cannot be
// written shows the standard error box and the rest goes on.
void printPickUpSlip(DbConnection& db, const PickUpSlip& slip, const std::function<void()>& openDrawer);

}  // namespace qm::tillcash
