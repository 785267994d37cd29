#pragma once
// Our own stand-in for the fiscal printers: one simulated device per serial
// port, answering the calls of all three driver types by their library member
// names. It keeps what a fiscal printer keeps (connection, the open receipt
// and its kind, the operator, the receipt's and the day's totals, the X and Z
// reports, the operators it knows) and a log of every call it received, so a
// till without a printer works and the tests can read what was sent.
//
// Result codes: 0 success, and
//   2 not connected, 3 a receipt is already open, 4 no receipt is open,
//   5 the call does not fit the open receipt's kind, 6 wrong operator
//   password, 7 the fiscal receipt is not paid, 8 unknown member,
//   9 the operator is unknown (password change).
// A test can make any member answer a code of its choice (failOn).

#include "core/money.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm::fiscal {

class FiscalSimulator {
public:
    enum class Receipt { None, Fiscal, NonFiscal };
    enum Code { Ok = 0, NotConnected = 2, AlreadyOpen = 3, NotOpen = 4, WrongKind = 5, WrongPassword = 6, NotPaid = 7,
                UnknownMember = 8, UnknownOperator = 9 };

    struct Device {
        int port = 0;
        bool connected = false;
        Receipt receipt = Receipt::None;
        QString operatorId;
        Money receiptTotal;     // lines registered in the open fiscal receipt
        Money receiptPaid;      // payments registered in it
        Money dayTotal;         // closed fiscal receipts since the last Z report
        int fiscalReceipts = 0; // closed fiscal receipts since the last Z report
        int nonFiscalReceipts = 0;
        int cancelledReceipts = 0;
        int xReports = 0;
        int zReports = 0;
        QHash<QString, QString> operators;  // operator number -> password
        QStringList printed;                // text lines of the open or last receipt
        QStringList log;                    // "Member(arg|arg|...)" per call
        QHash<QString, QList<int>> failures;  // member -> codes of its next calls
    };

    // The device on a port (created on first use).
    Device& device(int port);
    const Device* find(int port) const;
    // Every port's device back to a fresh printer.
    void reset();
    // The member's next call (after `skip` calls that succeed) answers `code`.
    void failOn(int port, const QString& member, int code, int skip = 0);

    // One library call: `type` is the driver type, `member` the library's
    // operation. Output arguments come back in args. Returns the result code.
    int call(int port, int type, const QString& member, QVariantList& args);

    // The program's simulator.
    static FiscalSimulator& shared();

private:
    int apply(Device& d, int type, const QString& member, QVariantList& args);
    QMap<int, Device> m_devices;
};

}  // namespace qm::fiscal
