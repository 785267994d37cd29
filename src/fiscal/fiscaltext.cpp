/*
 * Prints the text blocks that several fiscal documents share and works out the left padding of
 * centred lines. The card block goes to the non-fiscal receipt, while the signing blocks and the
 * foot message print through a function the caller passes in, so the caller picks the kind of
 * receipt. Paper feeds between the signing lines go through the fiscal layer.
 */
#include "fiscal/fiscaltext.h"

#include "documents/sliptext.h"
#include "fiscal/fiscallayer.h"

namespace qm::fiscal::text {

using namespace documents;

void line(const QString& text)
{
    PrintNonFiscalText(text);
}

QString centredEven(const QString& text, int width)
{
    const QString t = slip::cut(text, width);
    const int spare = width - int(t.size());
    int n = spare / 2;
    // The halving drops the .5, so an odd spare is stepped up when that leaves an odd count: spare
    // 7 gives 3, then 4, while spare 5 stays at 2.
    if (spare % 2 != 0 && n % 2 != 0) ++n;
    return slip::blanks(n) + t;
}

void printCardBlock(const CardDetails& card)
{
    PrintNonFiscalText(QStringLiteral("ACCOUNT TYPE: ") + card.accountType);
    PrintNonFiscalText(QStringLiteral("TERMINAL ID: ") + card.terminalId);
    PrintNonFiscalText(QStringLiteral("MERCHANT: ") + card.merchant);
    PrintNonFiscalText(QStringLiteral("CARD NUMBER: ") + card.cardNumber);
    PrintNonFiscalText(QStringLiteral("REF NO : ") + card.reference);
    PrintNonFiscalText(QStringLiteral("RETRIEVAL REF NO : ") + card.retrievalRef);
}

void printIdAndSignature(void (*print)(const QString&))
{
    print(QStringLiteral("Nat ID NO:______________________________"));
    FeedFiscalPaper(QStringLiteral("1"));
    print(QStringLiteral("Signature:______________________________"));
    FeedFiscalPaper(QStringLiteral("1"));
}

void printCodAcceptance(void (*print)(const QString&))
{
    FeedFiscalPaper(QStringLiteral("1"));
    print(QStringLiteral("I accept to have received the order."));
    FeedFiscalPaper(QStringLiteral("1"));
    print(QStringLiteral("Payment Method:_________________________"));
    FeedFiscalPaper(QStringLiteral("1"));
    printIdAndSignature(print);
}

void printFootMessage(const QString& message, int width, void (*print)(const QString&))
{
    for (const QString& piece : slip::commaPieces(message)) print(slip::centred(piece, width));
}

}  // namespace qm::fiscal::text
