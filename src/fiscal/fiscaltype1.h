#pragma once
// Driver type 1: an object whose operations each return a 32-bit code; the
// operations with output texts get empty texts whose contents are not used.
// It is also the driver that keeps the printer's operators (frmUserFiscal).

#include "fiscal/fiscalprinter.h"

namespace qm::fiscal {

class FiscalPrinterType1 : public FiscalPrinter {
public:
    using FiscalPrinter::FiscalPrinter;
    int type() const override { return 1; }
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

    // The printer's operators.
    int changeOperatorPassword(const QString& fiscalUserId, const QString& oldPassword, const QString& newPassword);
    int createOperator(const QString& fiscalUserId, const QString& password, const QString& name);
};

}  // namespace qm::fiscal
