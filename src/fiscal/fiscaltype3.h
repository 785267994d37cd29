/*
 * Declares the type 3 version of the shared printer interface, so callers can hold it as a
 * FiscalPrinter and drive it like the other types. Parameters this library has no use for stay in
 * the signatures because the overrides must match the base class.
 */
#pragma once
// Driver type 3: the object registered as "Zfpcom.ZekaFP", its members called
// by name; every member but CloseSerialPort answers a code.

#include "fiscal/fiscalprinter.h"

namespace qm::fiscal {

class FiscalPrinterType3 : public FiscalPrinter {
public:
    using FiscalPrinter::FiscalPrinter;
    int type() const override { return 3; }
    ConnectOutcome connect(int port, int baud) override;
    // The answer is an empty optional, as the close gives no code.
    std::optional<int> disconnect() override;
    std::optional<int> openFiscal(const QString& password, const QString& till, bool isForex, const ReceiptContext& c) override;
    std::optional<int> openNonFiscal(const QString& fiscalUser, const QString& password, const ReceiptContext& c) override;
    std::optional<int> printFiscalText(QString& text) override;
    std::optional<int> printNonFiscalText(QString& text) override;
    // The tax group is in and out: for printer 1 it comes back renumbered.
    std::optional<int> sell(QString& firstText, QString& secondText, QString& taxGroup, const QString& price,
                            const QString& quantity, const QString& sign, const QString& discountPercent, bool printer1) override;
    std::optional<int> subtotal(const QString& amount, const QString& percent) override;
    std::optional<int> pay(QString& paymentMode, const QString& amount, QString& changeText, QString& tenderText,
                           bool isForex) override;
    std::optional<int> closeFiscal() override;
    std::optional<int> closeNonFiscal() override;
    std::optional<int> cancelFiscal() override;
    // Empty when the count is 0 or less, since no call was made.
    std::optional<int> feed(const QString& count) override;
    std::optional<int> separator(const QString& kind) override;
    std::optional<int> dailyReport(const QString& option, const QString& text2, const QString& text3) override;
};

}  // namespace qm::fiscal
