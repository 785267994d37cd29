#pragma once
// Text pieces the fiscal documents share: the centring rules of their
// layouts, the card block of a card payment, and the till's foot message.

#include "documents/carddetails.h"

#include <QString>

namespace qm::fiscal::text {

// One line of a non-fiscal receipt (PrintNonFiscalText).
void line(const QString& text);

// (width - length) / 2 blanks rounded to the nearest whole number, an exact
// half to the even number, then the text (a longer text is cut to the line).
QString centredEven(const QString& text, int width);

// The card block lines, each through PrintNonFiscalText: "ACCOUNT TYPE: ",
// "TERMINAL ID: ", "MERCHANT: ", "CARD NUMBER: ", "REF NO : ",
// "RETRIEVAL REF NO : ".
void printCardBlock(const documents::CardDetails& card);

// The blocks a customer signs: the receipt of a cash-on-delivery order
// ("I accept to have received the order.", payment method, id, signature),
// and the id and signature lines under an account charge; each line with
// `print`, a paper feed after each.
void printCodAcceptance(void (*print)(const QString&));
void printIdAndSignature(void (*print)(const QString&));

// The foot message cut at its commas, each piece on its own line, centred
// (the integer part of the spare width halved) with `print`.
void printFootMessage(const QString& message, int width, void (*print)(const QString&));

}  // namespace qm::fiscal::text
