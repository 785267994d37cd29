// Every report template the program ships (the template files and the
// built-in texts) rendered over the demo shop with sample parameters: its
// document's rows where the shop has them, else rows written for it. No
// amount, rate or quantity prints as the raw number it is kept as (six
// decimals, or thousands without their commas) and no yes/no prints as
// "True" or "False", whichever way the yes/no parameters are set.
#include "app/modules.h"
#include "demoseed.h"
#include "templatesamples.h"
#include "testmain.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QtTest>

namespace tst_shippedtemplates {

using namespace qm;
using namespace qm::test::templates;

// The page's text: tags out, entities read.
QString pageText(const QString& html)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString t = html;
    t.replace(tags, QStringLiteral(" "));
    t.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    t.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return t;
}

class TstShippedTemplates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void everyTemplateFormatsItsNumbers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const QList<std::pair<QString, QString>> all = shipped();
        for (const auto& [name, text] : all) QTest::newRow(qPrintable(name)) << name << text;
        QVERIFY2(all.size() >= 27 + 6, qPrintable(QString::number(all.size())));
    }

    void everyTemplateFormatsItsNumbers()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        test::TestEnv env({}, test::demoShopSeed());
        DbConnection& db = env.db();
        fillSampleRows(db);
        const ReportTemplate report = ReportTemplate::fromText(text);

        QString missing;
        QMap<QString, QVariant> params = sampleParameters(db, name, report, false, &missing);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no sample for %1 of %2").arg(missing, name)));
        bool hasYesNo = false;
        for (const ReportTemplate::Parameter& p : report.parameters()) hasYesNo = hasYesNo || p.type == QLatin1String("boolean");

        static const QRegularExpression raw(QStringLiteral("\\b[0-9]+\\.[0-9]{6}\\b"));
        static const QRegularExpression ungrouped(QStringLiteral("\\b[0-9]{4,}\\.[0-9]+\\b"));
        static const QRegularExpression yesNo(QStringLiteral("\\b(True|False)\\b"));
        bool anyRows = false;
        for (const bool yes : hasYesNo ? QList<bool>{true, false} : QList<bool>{false}) {
            for (const ReportTemplate::Parameter& p : report.parameters())
                if (p.type == QLatin1String("boolean")) params.insert(p.name, yes);
            const ReportParts parts = report.renderParts(db, params);
            anyRows = anyRows || !parts.rows.isEmpty();
            const QString page = pageText(parts.html());
            for (const QRegularExpression* rx : {&raw, &ungrouped, &yesNo}) {
                const auto m = rx->match(page);
                QVERIFY2(!m.hasMatch(), qPrintable(QStringLiteral("%1 prints \"%2\": %3").arg(name, m.captured(0), page.simplified().left(1500))));
            }
        }
        // The query-less and the heading-only templates aside, every
        // template printed rows: their numbers were looked at too.
        if (text.contains(QLatin1String("{{#ROWS}}"))) QVERIFY2(anyRows, qPrintable(name + QLatin1String(": no rows")));
    }
};

}  // namespace tst_shippedtemplates

QM_TEST_GUILESS_MAIN(tst_shippedtemplates::TstShippedTemplates)
#include "tst_shippedtemplates.moc"
