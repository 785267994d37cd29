#pragma once
// The next keys typed at once after a save, in a window that saves and stays
// open (tst_keysafterasave and tst_keysafterastocksave: the documents;
// tst_keysafterarecord: the records of the shop's lists). One document or
// record made by the keys, then at once, in the window left open, what the
// next user or a scanner types (one table of key sequences, the same for every
// window). Nothing more is written: no second document, no figure nobody
// typed. The keys go where the keyboard sends them, each once the window has
// taken the one before, into whatever window or box is up as it comes (a
// list the window opened, a question it asked, answered by its default as an
// Enter typed on answers it).

#include "core/dbconnection.h"
#include "core/messages.h"
#include "core/ui/nextdocument.h"
#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "everywindow.h"
#include "userpace.h"
#include "windowtest.h"
#include "workarea.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <algorithm>

namespace qm::test::keysafterasave {

using userpace::Typist;

// The window as the operator sees it: the control with the keys and what
// each box holds.
inline QString seen(QWidget* w)
{
    if (!w) return QStringLiteral("(gone)");
    QStringList parts{QStringLiteral("keys in ") + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"))};
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->isVisible() && !e->objectName().isEmpty()) parts << e->objectName() + QLatin1Char('=') + e->text();
    for (QComboBox* c : w->findChildren<QComboBox*>())
        if (c->isVisible()) parts << c->objectName() + QLatin1Char('=') + c->currentText();
    return parts.join(QStringLiteral(", "));
}

// What the window writes, as rows of text, compared whole before and after:
// the rows of every table counted (a document, a record, a log of one), and
// the figures the window changes in place (prices, a float, a balance).
inline QStringList written(DbConnection& db, const QStringList& queries, bool everyTable = true)
{
    QStringList rows;
    QStringList tables;
    if (everyTable) tables = db.database().tables(QSql::Tables);
    tables.sort(Qt::CaseInsensitive);
    // Working tables a window fills and empties as it shows a list; the
    // tests' own record of the tables a test wrote (PostgreSQL).
    tables.removeIf([](const QString& table) {
        return table.startsWith(QLatin1String("TEMP"), Qt::CaseInsensitive) || table.compare(QLatin1String("QM_SCHEMA"), Qt::CaseInsensitive) == 0
               || table.startsWith(QLatin1String("qm_pristine."), Qt::CaseInsensitive);
    });
    // Every count in one statement: one trip to the server, not one a table.
    if (!tables.isEmpty()) {
        QStringList counts;
        for (const QString& table : tables) counts << QStringLiteral("(SELECT COUNT(*) FROM %1)").arg(table);
        QSqlQuery q = db.exec(QStringLiteral("SELECT ") + counts.join(QStringLiteral(", ")));
        if (!q.next()) qFatal("the tables' rows could not be counted");
        for (int i = 0; i < tables.size(); ++i) rows << tables[i].toUpper() + QLatin1Char('=') + q.value(i).toString();
    }
    // The figures documents change in place: the counters and the settings,
    // stock and prices, rates, floats, balances.
    static const QList<QPair<QString, QString>> inPlace{
        {QStringLiteral("CONTROLS"), QStringLiteral("SELECT * FROM CONTROLS")},
        {QStringLiteral("SETUP"), QStringLiteral("SELECT * FROM SETUP")},
        {QStringLiteral("STOCKMAST"), QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, "
                                                     "COSTINFOREX FROM STOCKMAST ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID")},
        {QStringLiteral("TRANTYPE"), QStringLiteral("SELECT TRANTYPE, TENDEREXCHANGE, MAXDISCOUNT FROM TRANTYPE ORDER BY TRANTYPE")},
        {QStringLiteral("TILLFLOAT"), QStringLiteral("SELECT TILLOPERATOR, AMOUNT, USERID FROM TILLFLOAT ORDER BY TILLOPERATOR")},
        {QStringLiteral("DEBTOR_BALS"), QStringLiteral("SELECT * FROM DEBTOR_BALS ORDER BY ACCOUNTID")},
        {QStringLiteral("CREDITOR_BALS"), QStringLiteral("SELECT * FROM CREDITOR_BALS ORDER BY 1")},
    };
    QList<QPair<QString, QString>> dumps = everyTable ? inPlace : QList<QPair<QString, QString>>();
    for (const QString& sql : queries) dumps << qMakePair(QStringLiteral("WINDOW"), sql);
    for (const auto& [table, sql] : dumps) {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            QStringList cells{table + QLatin1Char(':')};
            for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// One window that saves and stays open: how it opens (by its name, unless
// told), how an operator makes one of its documents by the keys from the
// window as it opens, and what its documents write.
struct Document {
    QString window;
    QStringList save;
    QStringList writes;
    std::function<void(DbConnection&)> open = {};
    // The rows of every table counted too; not for a save whose work goes
    // on while the next keys come (its posting writes its own rows then).
    bool everyTable = true;
    // A window where the keys may type a whole record or change of their
    // own and save it (a name and a figure in the shop's lists; a product's
    // code and a price). Then only rows of `recordTables` are written (and
    // the counter a record's number comes from), each with a record `record`
    // reads (a query whose first column is the record's key): every value of
    // a new record, and every value of a record that changed, is one the
    // keys typed, or empty; none put back by the window, none taken from an
    // earlier record. (A record's own ledger account and balance rows are
    // among its tables.)
    QStringList recordTables = {};
    QString record = {};
    // How many of the record's values after its key the keys type
    // themselves; those after them the window works out from what was typed
    // (a selling price from a cost and the mark-up): -1, all.
    int typedValues = -1;
};

// Waits until the window and the program are at rest: no window or box up
// over it, its save done.
inline bool atRest(QWidget* w)
{
    return QTest::qWaitFor([w] { return !QApplication::activeModalWidget() && (!w || !ui::saveUnderWay(w)); }, 30000);
}

// The data rows: each window of the table with each of the next keys
// (QM_KEYS_WINDOW=<name>: that window's rows alone, while a row is written).
inline void addRows(const QList<Document>& table)
{
    QTest::addColumn<int>("document");
    QTest::addColumn<QStringList>("keys");
    const QString only = qEnvironmentVariable("QM_KEYS_WINDOW");
    for (int i = 0; i < table.size(); ++i)
        for (const NextKeys& n : nextCustomersKeys())
            if (only.isEmpty() || only == table[i].window)
                QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(table[i].window, QString::fromLatin1(n.name)))) << i << n.keys;
}

// The rows a query reads, each as its cells.
inline QList<QStringList> rowsOf(DbConnection& db, const QString& sql)
{
    QList<QStringList> rows;
    QSqlQuery q = db.exec(sql);
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c) cells << q.value(c).toString().trimmed();
        rows << cells;
    }
    return rows;
}

// A value of a record the keys typed: empty, or one of their texts (a
// figure as the record keeps it, 72 as 72.00; a scan cut at the box's
// length, four characters or more; the rest of a scan whose first digits a
// box refused, its last three or more, typed on as the box closed; the letter
// of an Alt key no command took, which a box types).
inline bool typedByTheKeys(const QString& value, const QStringList& keys)
{
    if (value.isEmpty()) return true;
    for (QString k : keys) {
        if (k.startsWith(QLatin1String("<Alt+")) && k.size() == 7) k = k.mid(5, 1);
        else if (k.startsWith(QLatin1Char('<'))) continue;
        if (value.size() >= 4 ? k.startsWith(value, Qt::CaseInsensitive) : value.compare(k, Qt::CaseInsensitive) == 0) return true;
        if (value.size() >= 3 && k.size() >= 13 && k.endsWith(value)) return true;
        bool a = false;
        bool b = false;
        const double v = value.toDouble(&a);
        const double t = k.toDouble(&b);
        if (a && b && v == t) return true;
    }
    return false;
}

// The row: the document made by the keys of `d.save`, then `keys` typed at
// once; nothing more written (or, in a window of the shop's lists, a record
// of the keys' own, all of it typed).
inline void typeAfterASave(const Document& d, const QStringList& keys)
{
    EveryWindowShop shop;
    const auto writtenNow = [&] { return written(shop.env.db(), d.writes, d.everyTable); };
    WorkArea area;
    QVERIFY(area.active);
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    setMessageService(std::make_shared<QtMessageService>());
    const auto off = qScopeGuard([&shop] {
        setWindowOpener(nullptr);
        setMessageService(std::shared_ptr<MessageService>(&shop.env.messages(), [](MessageService*) {}));
    });
    if (d.open) d.open(shop.env.db());
    else showWindow(d.window);
    QPointer<QWidget> w = registry.loaded(d.window);
    QVERIFY2(w && w->isVisible(), qPrintable(d.window));
    QVERIFY(atRest(w));
    const QStringList before = writtenNow();

    // The document made; the next keys come as soon as it is written, also
    // while its save still completes (a posting a moment later).
    Typist saving(&area.main, w, d.save, Typist::AnswerOk | Typist::PutAway);
    const bool savingDone = userpace::runUntil([&saving] { return saving.done(); }, 30000);
    QVERIFY2(savingDone && saving.stuckAt().isEmpty(),
             qPrintable("the save stuck at " + saving.stuckAt() + "; boxes: " + saving.texts().join(" / ") + "; " + seen(w)));
    (void)QTest::qWaitFor([&] { return writtenNow() != before; }, 10000);
    const QStringList saved = writtenNow();
    QVERIFY2(saved != before, qPrintable("no document was made; boxes: " + saving.texts().join(" / ") + "; " + seen(w)));
    const QList<QStringList> records = d.record.isEmpty() ? QList<QStringList>() : rowsOf(shop.env.db(), d.record);
    saving.stop();

    Typist next(&area.main, w, keys, Typist::PutAway);
    const bool nextDone = userpace::runUntil([&next] { return next.done(); }, 30000);
    QVERIFY2(nextDone, qPrintable("the keys stuck at " + next.stuckAt()));
    QVERIFY(atRest(w));
    const QStringList after = writtenNow();
    QStringList changed;
    bool another = false;  // a row beside the keys' own record
    for (const QString& row : after)
        if (!saved.contains(row)) {
            changed << QStringLiteral("+ ") + row;
            bool itsRecord = !d.recordTables.isEmpty() && row.startsWith(QLatin1String("CONTROLS:"));
            for (const QString& table : d.recordTables)
                itsRecord = itsRecord || row.startsWith(table + QLatin1Char('=')) || row.startsWith(table + QLatin1Char(':'));
            if (!itsRecord) another = true;
        }
    for (const QString& row : saved)
        if (!after.contains(row)) changed << QStringLiteral("- ") + row;
    const QString why = "written: " + changed.join(" / ") + "; boxes: " + next.texts().join(" / ") + "; " + seen(w);
    if (d.recordTables.isEmpty()) {
        QVERIFY2(after == saved, qPrintable(why));
        return;
    }
    QVERIFY2(!another, qPrintable(why));
    QMap<QString, QStringList> earlier;
    for (const QStringList& record : records) earlier.insert(record.value(0), record);
    bool recordWritten = false;
    for (const QStringList& record : rowsOf(shop.env.db(), d.record)) {
        const auto was = earlier.constFind(record.value(0));
        if (was != earlier.cend() && *was == record) continue;
        recordWritten = true;
        const int typedUpTo = d.typedValues < 0 ? int(record.size()) : std::min(int(record.size()), d.typedValues + 1);
        for (int c = 1; c < typedUpTo; ++c)
            if (was == earlier.cend() || was->value(c) != record[c])
                QVERIFY2(typedByTheKeys(record[c], keys), qPrintable("a value nobody typed, " + record[c] + ", in " + record.join(QLatin1Char('|')) + "; " + why));
    }
    // A row of the record's tables written, no record made or changed: a
    // row nobody typed (a history of a change with nothing changed).
    bool tablesWritten = false;
    for (const QString& row : changed) tablesWritten = tablesWritten || !row.contains(QLatin1String("CONTROLS:"));
    QVERIFY2(recordWritten || !tablesWritten, qPrintable("no record typed; " + why));
}

// The data row of the test running: its window of `table` and its keys.
inline void typeTheRow(const QList<Document>& table)
{
    QFETCH(int, document);
    QFETCH(QStringList, keys);
    typeAfterASave(table[document], keys);
}

}  // namespace qm::test::keysafterasave
