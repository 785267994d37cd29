/*
 * Picks the report template and the typed parameters for a stock exit's printed document, and
 * prints it. PrintExitDocument hands the transaction type to exitDocumentFor, which reads the
 * type's category and module from TRANTYPE, and passes what it gets to printExitDocument.
 * writeOffDocument is the shorter way for a caller that already knows the kind of write-off, and
 * reads no database. Apart from printing, the code here changes nothing.
 */
#include "stock/exitdocuments.h"

#include "core/dbconnection.h"
#include "core/settingsrow.h"
#include "platform/reporttemplate.h"
#include "stock/writeoffs.h"

namespace qm::stock {

namespace {

using Param = QPair<QString, QVariant>;

Param transNoParam(qint64 transNo) { return {QStringLiteral("paraTransNo"), transNo}; }
Param branchParam(const ExitDocumentContext& c) { return {QStringLiteral("paraBranch"), c.branchNo}; }
Param forexParam(const ExitDocumentContext& c) { return {QStringLiteral("COSTINFOREX"), c.useForexFactor}; }
// The confirmation prints no rated amounts.
Param ratedParam() { return {QStringLiteral("RATEDAMOUNTS"), false}; }

}  // namespace

ExitDocument writeOffDocument(WriteOffKind kind, qint64 transNo, const ExitDocumentContext& c)
{
    return {writeOffTexts(kind).reportFile, {transNoParam(transNo), branchParam(c), forexParam(c)}};
}

std::optional<ExitDocument> exitDocumentFor(DbConnection& db, qint64 transNo, int tranType, const ExitDocumentContext& c)
{
    const auto type = db.firstRow(QStringLiteral("SELECT CATEGORYID, MODULE FROM TRANTYPE WHERE TRANTYPE = ?"), {tranType});
    // A type without a row, or with a null category, has no document, the same answer as for a
    // category not listed below.
    if (!type || type->value(0).isNull()) return std::nullopt;
    const int category = type->value(0).toInt();
    const QString module = type->value(1).toString().trimmed();
    switch (category) {
    case 4: {
        const SettingsRow setup = SettingsRow::setup(db, {QStringLiteral("COSTWITHOUTVAT")});
        // Without a setup row the plain GRV.rpt is used.
        const bool withoutVat = setup.exists() && setup.yesNo(QStringLiteral("COSTWITHOUTVAT"));
        return ExitDocument{withoutVat ? QStringLiteral("GRVWithoutVAT.rpt") : QStringLiteral("GRV.rpt"),
                            {transNoParam(transNo), branchParam(c), ratedParam()}};
    }
    case 9:
        return ExitDocument{QStringLiteral("IBTDespatch.rpt"),
                            {transNoParam(transNo), branchParam(c), {QStringLiteral("FROM_BR"), c.otherBranchName},
                             {QStringLiteral("FROM_BRNO"), c.otherBranchNo}, ratedParam()}};
    case 10:
        // Category 10 covers several modules, so the module decides. It was trimmed above and is
        // compared without regard to case, so " BREAKAGES " would match "Breakages". Another
        // module prints nothing.
        if (module.compare(writeOffTexts(WriteOffKind::Breakages).module, Qt::CaseInsensitive) == 0)
            return ExitDocument{writeOffTexts(WriteOffKind::Breakages).reportFile, {transNoParam(transNo), branchParam(c), forexParam(c)}};
        // Unlike writeOffDocument, this branch also passes RATEDAMOUNTS.
        if (module.compare(writeOffTexts(WriteOffKind::ExpiredStock).module, Qt::CaseInsensitive) == 0)
            return ExitDocument{writeOffTexts(WriteOffKind::ExpiredStock).reportFile,
                                {transNoParam(transNo), branchParam(c), forexParam(c), ratedParam()}};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString printExitDocument(DbConnection& db, const ExitDocument& d)
{
    QMap<QString, QVariant> params;
    // The map keeps one value for each name: if a name were repeated in the list, the later value
    // would win.
    for (const auto& [name, value] : d.parameters) params.insert(name, value);
    return ReportTemplate::fromFile(ReportTemplate::locate(QStringLiteral("KvorReps/") + d.templateFile)).print(db, params);
}

std::optional<QString> PrintExitDocument(DbConnection& db, qint64 transNo, int tranType, const ExitDocumentContext& c)
{
    const auto d = exitDocumentFor(db, transNo, tranType, c);
    if (!d) return std::nullopt;
    return printExitDocument(db, *d);
}

}  // namespace qm::stock
