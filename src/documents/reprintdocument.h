#pragma once
// A stored document read back for the invoice preview and its text reprints:
// its lines with their product names and tax codes (one joined statement),
// then its type and tender, the people named on it, the debtor and its tender
// rows with their tender names (a second joined statement). The preview
// pages and reprint slips (reprintslips.h) are pure functions of this value.

#include "core/money.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::documents {

struct ReprintLine {
    qint64 productCode = 0;
    std::optional<QString> productName;  // nothing when the product is gone
    Quantity quantity;
    Money sellingPrice;  // per pack
    Quantity packSize;
    qint64 scriptNo = 0;
    Money lineTotal;
    Money accPayment;
    Money discountAmount;
    Money taxRate;  // percent of the line's tax code; 0 without a code
    QString taxStatus;  // TAXSTATUS of the line's tax code; "NV" when the code is not in TAXCODES
};

struct ReprintTender {
    int tenderType = 0;
    QString tenderName;  // TRANTYPE.TENDERTYPE of the tender; empty when unknown
    Money amountTendered;
    Money changeAmount;
    Rate tenderExchange;
    // The payment terminal's answer; eftTransNo is empty on other tenders.
    QString eftTransNo, eftAccountType, eftTerminalId, eftMerchantNo, eftAccountNo, eftReferenceNo;
};

struct ReprintDebtor {
    qint64 accountId = 0;
    QString accountNo, title, surname, street, area, city;
};

struct ReprintDocument {
    qint64 transNo = 0;
    // Of the first line.
    int tranType = 0;
    int tenderType = 0;  // TENDER_TYPE
    qint64 accountId = 0;
    Money firstLineTotal;
    int userId = 0;
    int authorizedBy = 0;
    QString corporateMember;
    QDate date;
    QTime time;
    int tillNo = 0;  // the till the document was made on

    qint64 lastAccountId = 0;  // ACCOUNTID of the last line
    // BASECURRENCYRATE of the first line: the document's base-currency rate.
    // The till writes one rate on every line of a document (read once before
    // the document's writes), so the first line, whose head the document
    // shows, speaks for all of them.
    QVariant firstLineBaseRate;

    bool typeFound = false;          // a TRANTYPE row for tranType
    QString description;             // its DESCRIPTION
    QString typeTenderName;          // its TENDERTYPE
    QString tenderName;              // TRANTYPE.TENDERTYPE of tenderType
    bool tenderTypeIsMoney = false;  // TENDERS lists tenderType
    bool tranTypeIsMoney = false;    // TENDERS lists tranType
    QString operatorName;            // "" when the user is gone
    QString authoriserName;
    std::optional<ReprintDebtor> debtor;

    QVector<ReprintLine> lines;      // in line order
    QVector<ReprintTender> tenders;  // in tender order

    // The sale's discount percent as stored with its first tender row
    // (DISCOUNTFACTOR); nothing without a tender row.
    std::optional<Money> discountPercent;

    // The fiscal device's results, from the first tender row ("" without one).
    QString revMaxDeviceId, fiscalDayCount, fiscalTransRef, zimraInvoiceNo, zimraReceiptNo;

    // The TRANTYPE row named by the tender asked for with the read (its
    // exact name, whatever the letter case; the lowest type of that name):
    // nothing when none was asked for or no row has that name.
    struct NamedTender {
        int tranType = 0;
        QVariant tenderExchange;
    };
    std::optional<NamedTender> namedTender;
};

// The document by its number; nothing when it has no lines. With a tender
// name, the same read finds that tender's TRANTYPE row (namedTender), which
// the preview's re-rating needs beside the document's tender rows.
// Statements bind every value.
std::optional<ReprintDocument> loadReprintDocument(DbConnection& db, qint64 transNo, const QString& tenderName = QString());

}  // namespace qm::documents
