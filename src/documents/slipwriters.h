#pragma once
// The text slips of the till: the sale invoice and the account or lay-by
// payment receipt, each for 40- and 32-column receipt printers. Each writer
// is a pure function of the document and the workstation's slip settings;
// the bytes are what Receipt.txt holds (lines ended by CR LF, control codes
// inside the lines). The sale save, the reprint and the tests share them.
//
// A text longer than its field is cut to the field and the slip goes on; an
// amount is never cut. A line whose pack size is 0 cannot be priced: the
// slip stops there and the result carries the error, with the bytes written
// so far (which the caller still saves and prints, as the tills always did).

#include "core/apperror.h"
#include "documents/tilldocument.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace qm::documents {

struct SlipResult {
    QByteArray bytes;
    Money invoiceTotal;  // the sum of the printed line amounts
    Money vatTotal;
    std::optional<AppError> error;
};

// Sale invoice slip, 40 columns.
SlipResult WriteSalesINV(const TillDocument& doc, const SlipSettings& settings);
// Sale invoice slip, 32 columns (no compressed form, no emphasis).
SlipResult WriteSalesINV_32Cols(const TillDocument& doc, const SlipSettings& settings);
// Account or lay-by payment receipt, 40 columns.
SlipResult WriteSalesReceipt(const TillDocument& doc, const SlipSettings& settings);
// The same for 32 columns.
SlipResult WriteSalesReceipt_32Cols(const TillDocument& doc, const SlipSettings& settings);

// The printed amount of a line: quantity / pack size x price x rate x
// discount factor, to two decimals, halves away from zero. Throws AppError 11
// for a pack size of 0.
Money lineAmount(const SlipLine& line, Rate rate, Money factorPercent);
// The card block of a card payment copy: account type, terminal, merchant,
// the masked card number and the two references, one line each.
QStringList cardBlockLines(const CardDetails& card);
// An account holder as the documents print it: title, first name, surname.
QString holderName(const AccountHolder& h);

// The printed unit price of a line: price x rate x discount factor, to two
// decimals, halves away from zero.
Money unitPriceShown(const SlipLine& line, Rate rate, Money factorPercent);

}  // namespace qm::documents
