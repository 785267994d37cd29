/*
 * Builds the driver object for a printer type and turns text into numbers, throwing a type
 * mismatch for text that is no number.
 */
#include "fiscal/fiscalprinter.h"

#include "core/apperror.h"
#include "core/money.h"
#include "fiscal/fiscalconvert.h"
#include "fiscal/fiscaltype1.h"
#include "fiscal/fiscaltype2.h"
#include "fiscal/fiscaltype3.h"

namespace qm::fiscal {

namespace convert {

double number(const QString& text)
{
    const auto v = Money::parse(text.trimmed());
    if (!v) throw AppError::typeMismatch();
    return v->toDouble();
}

// Blanks around the number are allowed: " 5 " gives 5, while "2.5", "" or a value beyond int
// throws.
int whole(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok) throw AppError::typeMismatch();
    return v;
}

}  // namespace convert

// The driver takes over the link. A further type also needs wider range checks and a larger
// m_drivers in FiscalLayer.
std::unique_ptr<FiscalPrinter> makeFiscalPrinter(int type, FiscalLink link)
{
    switch (type) {
    case 1: return std::make_unique<FiscalPrinterType1>(std::move(link));
    case 2: return std::make_unique<FiscalPrinterType2>(std::move(link));
    case 3: return std::make_unique<FiscalPrinterType3>(std::move(link));
    default: return nullptr;
    }
}

}  // namespace qm::fiscal
