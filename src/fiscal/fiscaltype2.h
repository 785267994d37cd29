#pragma once
// Driver type 2: an object whose operations mostly return a 32-bit code (the
// close and the post-connect operations return none), with two currency
// properties that version 2 of the driver sets on every fiscal receipt.

#include "fiscal/fiscalprinter.h"

namespace qm::fiscal {

class FiscalPrinterType2 : public FiscalPrinter {
public:
    using FiscalPrinter::FiscalPrinter;
    int type() const override { return 2; }
    ConnectOutcome connect(int port, int baud) override;
    std::optional<int> disconnect() override;
    std::optional<int> openFiscal(const QString& password, const QString& till, bool isForex, const ReceiptContext& c) override;
    std::optional<int> openNonFiscal(const QString& fiscalUser, const QString& password, const ReceiptContext& c) override;
    std::optional<int> printFiscalText(QString& text) override;
    std::optional<int> printNonFiscalText(QString& text) override;
    std::optional<int> sell(QString& firstText, QString& secondText, QString& taxGroup, const QString& price,
                            const QString& quantity, const QString& sign, const QString& discountPercent, bool printer1) override;
    std::optional<int> subtotal(const QString& amount, const QString& percent) override;
    std::optional<int> pay(QString& paymentMode, const QString& amount, QString& changeText, QString& tenderText,
                           bool isForex) override;
    std::optional<int> closeFiscal() override;
    std::optional<int> closeNonFiscal() override;
    std::optional<int> cancelFiscal() override;
    std::optional<int> feed(const QString& count) override;
    std::optional<int> separator(const QString& kind) override;
    std::optional<int> dailyReport(const QString& option, const QString& text2, const QString& text3) override;
};

}  // namespace qm::fiscal
