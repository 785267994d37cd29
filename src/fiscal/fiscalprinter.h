#pragma once
// One fiscal printer driver type behind the operations the till needs of it.
// Each driver type (fiscaltype1/2/3.h) turns these operations into the calls
// of its own library, with that library's argument order and kinds, and
// answers the library's result code (nullopt where the library's operation
// returns none). A driver object lives from one connect to the next connect
// of the same type, as the library's object would.
//
// The libraries themselves are outside this program; every driver speaks to a
// FiscalLink, which is the simulated printer (fiscalsimulator.h) on a till
// without one, and in the tests.

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace qm::fiscal {

// Where a driver's library calls go: (member, arguments) -> result code.
// Output arguments come back in the list.
using FiscalLink = std::function<int(const QString& member, QVariantList& args)>;

// The values a receipt opening passes besides the operator's.
struct ReceiptContext {
    qint64 docNo = 0;        // the document a fiscal receipt registers (0 on a non-fiscal one)
    QString vatRegNo;
    QString branchCity;
    QString branchStreet;
    int versionId = 0;       // PrinterVersionID (type 2)
};

// A connect that failed at one of its steps: the step's message and code.
struct ConnectOutcome {
    std::optional<int> code;  // the last code a step returned
    QString failure;          // the message to show, empty on success
};

class FiscalPrinter {
public:
    explicit FiscalPrinter(FiscalLink link) : m_link(std::move(link)) {}
    virtual ~FiscalPrinter() = default;
    virtual int type() const = 0;

    virtual ConnectOutcome connect(int port, int baud) = 0;
    virtual std::optional<int> disconnect() = 0;
    virtual std::optional<int> openFiscal(const QString& password, const QString& till, bool isForex, const ReceiptContext& c) = 0;
    virtual std::optional<int> openNonFiscal(const QString& fiscalUser, const QString& password, const ReceiptContext& c) = 0;
    virtual std::optional<int> printFiscalText(QString& text) = 0;
    virtual std::optional<int> printNonFiscalText(QString& text) = 0;
    // printer1: the line goes to the workstation's first printer.
    virtual std::optional<int> sell(QString& firstText, QString& secondText, QString& taxGroup, const QString& price,
                                    const QString& quantity, const QString& sign, const QString& discountPercent,
                                    bool printer1) = 0;
    virtual std::optional<int> subtotal(const QString& amount, const QString& percent) = 0;
    virtual std::optional<int> pay(QString& paymentMode, const QString& amount, QString& changeText, QString& tenderText,
                                   bool isForex) = 0;
    virtual std::optional<int> closeFiscal() = 0;
    virtual std::optional<int> closeNonFiscal() = 0;
    // Throws away an open fiscal receipt after a failure part-way through it.
    virtual std::optional<int> cancelFiscal() = 0;
    // One call per line for the types that feed line by line.
    virtual std::optional<int> feed(const QString& count) = 0;
    virtual std::optional<int> separator(const QString& kind) = 0;
    virtual std::optional<int> dailyReport(const QString& option, const QString& text2, const QString& text3) = 0;

protected:
    int call(const QString& member, QVariantList args = {}) { return m_link(member, args); }
    int callOut(const QString& member, QVariantList& args) { return m_link(member, args); }

private:
    FiscalLink m_link;
};

// Driver objects by type over a link; nullptr for a type that does not exist.
std::unique_ptr<FiscalPrinter> makeFiscalPrinter(int type, FiscalLink link);

}  // namespace qm::fiscal
