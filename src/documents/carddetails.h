#pragma once
// The card block of a tender paid electronically. While a sale is open the
// till keeps only the raw request and answer texts of the last electronic
// payment; these routines turn them into the values the documents print and
// the tender record stores.

#include <QString>
#include <cstdint>

namespace qm {
class DbConnection;
}

namespace qm::documents {

// The values of a card block. The card number is always masked (MaskCardNumber).
struct CardDetails {
    QString accountType;
    QString terminalId;
    QString merchant;
    QString cardNumber;
    QString reference;
    QString approvedAmount;  // money text, "###,###,###,###,##0.00"
    QString retrievalRef;
};

// ELECTRONICFUNDS.TERMINALID of the tender; empty when the tender has no row
// (or the table is not there yet). A failure shows the standard error box
// with two blanks and returns empty.
QString GetEftTerminalID(DbConnection& db, int16_t tenderType);

// Cuts the card values out of the request and answer texts, card-terminal
// ("key=value#" request, "Name='value' " answer) or bank-interface (flat JSON)
// shape; a bank member wins over a card-terminal key. The reference and the
// approved amount come from the request and are left as the caller had them
// when absent; the four answer values become empty when absent. A text that
// cannot be cut (no closing "#", blank or quote; an amount that is no number)
// stops at that value, shows the standard error box with two blanks, and the
// later values stay as passed. The card number comes back masked.
void ParseEftResponse(const QString& request, const QString& response, QString& accountType, QString& cardNumber,
                      QString& merchant, QString& reference, QString& approvedAmount, QString& retrievalRef);

// A card number shown and kept only with its last four digits: every digit
// before the last four becomes "*"; other characters stay. A number with four
// digits or fewer (already masked, or a short reference) is left as it is.
QString MaskCardNumber(const QString& number);

// The whole card block of a payment in hand: the tender's terminal and the
// parsed answer; nothing when there is no answer text.
struct EftTexts {
    QString tenderId;  // TRANTYPE id of the electronic tender, as text
    QString request;
    QString response;
};
CardDetails cardDetailsOf(DbConnection& db, const EftTexts& eft);

}  // namespace qm::documents
