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

// Keys typed one after another into whatever has them, as a user types
// them: each key given once the window has taken the one before and what it
// set off has come (a box it raised is up with the keys; userpace.h), each
// posted as the keyboard hands it over, so a window it opens takes the next
// one. Steps:
//   "<F2>", "<Return>", "<Alt+G>"  a key
//   "@txtAmount"                  the keys put in that control of the window, as a click
//   "~frmDrugDetails"             waits until that window is up with the keys
//   "~*"                          waits until a window (a list) is up over the window
//   "!"                           waits until nothing is up over the window
//   any other text                typed, a character at a time
// While the document is made (`answering`), a box with only OK is answered
// with Enter as it comes up.
class Typist {
public:
    Typist(QWidget* home, QWidget* window, QStringList steps, bool answering)
        : m_home(home), m_window(window), m_steps(std::move(steps)), m_answering(answering)
    {
        m_timer.setInterval(1);
        m_since.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    // Every key typed and taken, what the last set off come, and nothing
    // they left up over the window (put away with Esc, as the operator
    // would before going on).
    bool done() const { return m_finished && m_inFlight == 0 && !QApplication::activeModalWidget(); }
    // Types no more and answers nothing more (the next keys are another's).
    void stop() { m_timer.stop(); }
    QString stuckAt() const { return !m_stuck.isEmpty() ? m_stuck : m_steps.isEmpty() ? QString() : m_steps.first(); }
    QStringList boxes;  // the texts of the boxes that came up

private:
    // `act` run as the keyboard (or a click) hands it over, from a timer of
    // its own: a window it opens runs while the typing goes on.
    void give(std::function<void()> act)
    {
        ++m_inFlight;
        const int key = ++m_given;
        m_modalAtKey = QApplication::activeModalWidget();
        m_calm.reset();
        QTimer::singleShot(0, [this, key, act = std::move(act)] {
            act();
            if (key == m_given) m_lastTaken = true;
            --m_inFlight;
        });
        m_lastTaken = false;
    }
    // The key as the keyboard types it (QTest marks it so).
    void post(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QPointer<QWidget> target(to);
        if (qEnvironmentVariableIsSet("QM_KEYS_TRACE")) qInfo() << "key" << QKeySequence(key | mods).toString() << text << "to" << to->metaObject()->className() << to->objectName();
        give([target, key, mods, text] {
            if (!target) return;
            if (text.isEmpty() || key != Qt::Key_unknown) QTest::keyClick(target, Qt::Key(key), mods);
            else QTest::keyClicks(target, text);
        });
    }
    // The key before taken (its handling returned, or it raised a window
    // now up with the keys), and what it set off come.
    bool landed()
    {
        QWidget* modal = QApplication::activeModalWidget();
        const bool taken = m_lastTaken || (modal && modal != m_modalAtKey && QApplication::focusWidget());
        if (!taken) {
            m_calm.reset();
            return false;
        }
        return m_calm.turn();
    }
    void tick()
    {
        // A step that waits and never comes (a window that does not open, a
        // control not shown) ends the steps: what is up is put away.
        if (!m_steps.isEmpty() && m_since.elapsed() > 15000) {
            m_stuck = m_steps.first();
            m_steps.clear();
            m_pending.clear();
        }
        QWidget* active = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        // The offscreen platform hands the activation to no window when one
        // opens or closes: a desktop gives it to the window on top.
        if (modal && modal != active) {
            if (qEnvironmentVariableIsSet("QM_KEYS_TRACE"))
                qInfo() << "activating" << modal->metaObject()->className() << modal->objectName() << "active" << active;
            QApplication::setActiveWindow(modal);
            return;
        }
        if (qEnvironmentVariableIsSet("QM_KEYS_TRACE"))
            qInfo() << "tick" << (active ? active->objectName() : QString()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString())
                    << (m_steps.isEmpty() ? QString() : m_steps.first()) << m_pending << m_inFlight << m_lastTaken
                    << (qobject_cast<QMessageBox*>(active) ? qobject_cast<QMessageBox*>(active)->text() : QString());
        if (!active) {
            if (m_home) QApplication::setActiveWindow(m_home);
            return;
        }
        if (!landed()) return;
        if (auto* box = qobject_cast<QMessageBox*>(active)) {
            if (!box->property("seen").toBool()) {
                box->setProperty("seen", true);
                boxes << box->text();
            }
            if (m_answering && box->buttons().size() == 1) {
                post(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                return;
            }
        }
        QWidget* to = QApplication::focusWidget();
        if (!to) to = active;
        if (m_steps.isEmpty() && m_pending.isEmpty()) {
            if (modal) post(to, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
            else m_finished = true;
            return;
        }
        if (!m_pending.isEmpty()) {
            const QChar c = m_pending.front();
            m_pending.remove(0, 1);
            m_since.restart();
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c == u' ' ? Qt::Key_Space : c == u'.' ? Qt::Key_Period : Qt::Key_unknown;
            post(to, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            return;
        }
        const QString step = m_steps.first();
        if (step == QLatin1String("~*")) {
            // Any list or window opened over the window, with the keys.
            if (!modal || !QApplication::focusWidget()) return;
        } else if (step == QLatin1String("!")) {
            // Back at the window: nothing up over it, no key on its way.
            if (modal || m_inFlight > 0) return;
        } else if (step.startsWith(QLatin1Char('~'))) {
            const QString name = step.mid(1);
            if (!active || (active->objectName() != name && !(m_window && m_window->objectName() == name && active->isAncestorOf(m_window))))
                return;
            if (active->objectName() == name && !QApplication::focusWidget()) return;
        } else if (step.startsWith(QLatin1Char('@'))) {
            QWidget* control = m_window ? m_window->findChild<QWidget*>(step.mid(1)) : nullptr;
            if (!control || !control->isVisible()) return;
            if (modal) return;
            // As a click in it: a list the box left opens meanwhile runs
            // while the next keys come.
            QPointer<QWidget> target(control);
            give([target] {
                if (!target) return;
                target->setFocus(Qt::MouseFocusReason);
                if (auto* e = qobject_cast<QLineEdit*>(target.data())) e->selectAll();
                else if (auto* c = qobject_cast<QComboBox*>(target.data()); c && c->lineEdit()) c->lineEdit()->selectAll();
            });
        } else if (step.startsWith(QLatin1Char('<')) && step.endsWith(QLatin1Char('>'))) {
            const QKeyCombination k = QKeySequence::fromString(step.mid(1, step.size() - 2))[0];
            QString text;
            if (k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter) text = QStringLiteral("\r");
            else if (k.key() == Qt::Key_Tab) text = QStringLiteral("\t");
            else if (k.key() == Qt::Key_Escape) text = QString(QChar(27));
            post(to, k.key(), k.keyboardModifiers(), k.keyboardModifiers() & Qt::AltModifier ? QString() : text);
        } else {
            m_pending = step;
        }
        m_steps.removeFirst();
        m_since.restart();
    }

    QPointer<QWidget> m_home;
    QPointer<QWidget> m_window;
    QStringList m_steps;
    QString m_pending;
    bool m_answering;
    int m_inFlight = 0;           // keys given whose handling has not returned yet
    int m_given = 0;              // keys given so far
    bool m_lastTaken = true;      // the last key's handling returned
    QPointer<QWidget> m_modalAtKey;  // the window on top as the last key was given
    userpace::Calm m_calm;
    bool m_finished = false;
    QString m_stuck;     // the step that never came
    QElapsedTimer m_since;
    QTimer m_timer;
};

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
    Typist saving(&area.main, w, d.save, true);
    QVERIFY2(userpace::runUntil([&saving] { return saving.done(); }, 30000) && saving.stuckAt().isEmpty(),
             qPrintable("the save stuck at " + saving.stuckAt() + "; boxes: " + saving.boxes.join(" / ") + "; " + seen(w)));
    (void)QTest::qWaitFor([&] { return writtenNow() != before; }, 10000);
    const QStringList saved = writtenNow();
    QVERIFY2(saved != before, qPrintable("no document was made; boxes: " + saving.boxes.join(" / ") + "; " + seen(w)));
    const QList<QStringList> records = d.record.isEmpty() ? QList<QStringList>() : rowsOf(shop.env.db(), d.record);
    saving.stop();

    Typist next(&area.main, w, keys, false);
    QVERIFY2(userpace::runUntil([&next] { return next.done(); }, 30000), qPrintable("the keys stuck at " + next.stuckAt()));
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
    const QString why = "written: " + changed.join(" / ") + "; boxes: " + next.boxes.join(" / ") + "; " + seen(w);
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
