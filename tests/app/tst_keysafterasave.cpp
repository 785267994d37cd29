// Every registered window that saves and stays open, on the demo shop: one
// document made by the keys, then at once, in the window left open, what the
// next user or a scanner types (one table of key sequences, the same for
// every window). Nothing more is written: no second document, no figure
// nobody typed. The keys go where the keyboard
// sends them, one after another with no wait, into whatever window or box
// is up as each comes (a list the window opened, a question it asked,
// answered by its default as an Enter typed on answers it).
#include "app/modules.h"
#include "core/messages.h"
#include "core/ui/nextdocument.h"
#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "stock/compounds.h"
#include "everywindow.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "windowtest.h"
#include "workarea.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QtTest>

namespace tst_keysafterasave {

using namespace qm;

// Keys typed one after another into whatever has them, each as the
// keyboard hands it over (posted, so that a window it opens takes the next
// one). Steps:
//   "<F2>", "<Return>", "<Alt+G>"  a key
//   "@txtAmount"                  the keys put in that control of the window, as a click
//   "~frmDrugDetails"             waits until that window is up with the keys
//   any other text                typed, a character at a time
// While the document is made (`answering`), a box with only OK is answered
// with Enter as it comes up.
class Typist {
public:
    Typist(QWidget* home, QWidget* window, QStringList steps, bool answering)
        : m_home(home), m_window(window), m_steps(std::move(steps)), m_answering(answering)
    {
        m_timer.setInterval(15);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    // Every key typed, and nothing they left up over the window (put away
    // with Esc, as the operator would before going on).
    bool done() const { return m_steps.isEmpty() && m_pending.isEmpty() && m_inFlight == 0 && !QApplication::activeModalWidget(); }
    QString stuckAt() const { return m_steps.isEmpty() ? QString() : m_steps.first(); }
    QStringList boxes;  // the texts of the boxes that came up

private:
    // The key as the keyboard types it (QTest marks it so), given from a
    // timer of its own: a window it opens runs while the next keys come.
    void post(QWidget* to, int key, Qt::KeyboardModifiers mods, const QString& text)
    {
        QPointer<QWidget> target(to);
        ++m_inFlight;
        QTimer::singleShot(0, [this, target, key, mods, text] {
            if (target) {
                if (text.isEmpty() || key != Qt::Key_unknown) QTest::keyClick(target, Qt::Key(key), mods);
                else QTest::keyClicks(target, text);
            }
            --m_inFlight;
        });
    }
    void tick()
    {
        QWidget* active = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        // The offscreen platform hands the activation to no window when one
        // opens or closes: a desktop gives it to the window on top.
        if (modal && modal != active) {
            QApplication::setActiveWindow(modal);
            return;
        }
        if (!active) {
            if (m_home) QApplication::setActiveWindow(m_home);
            return;
        }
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
            return;
        }
        if (!m_pending.isEmpty()) {
            const QChar c = m_pending.front();
            m_pending.remove(0, 1);
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c == u' ' ? Qt::Key_Space : c == u'.' ? Qt::Key_Period : Qt::Key_unknown;
            post(to, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            return;
        }
        if (m_steps.isEmpty()) return;
        const QString step = m_steps.first();
        if (step.startsWith(QLatin1Char('~'))) {
            const QString name = step.mid(1);
            if (!active || (active->objectName() != name && !(m_window && m_window->objectName() == name && active->isAncestorOf(m_window))))
                return;
            if (active->objectName() == name && !QApplication::focusWidget()) return;
        } else if (step.startsWith(QLatin1Char('@'))) {
            QWidget* control = m_window ? m_window->findChild<QWidget*>(step.mid(1)) : nullptr;
            if (!control || !control->isVisible()) return;
            if (modal) return;
            control->setFocus(Qt::MouseFocusReason);
            if (auto* e = qobject_cast<QLineEdit*>(control)) e->selectAll();
            else if (auto* c = qobject_cast<QComboBox*>(control); c && c->lineEdit()) c->lineEdit()->selectAll();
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
    }

    QPointer<QWidget> m_home;
    QPointer<QWidget> m_window;
    QStringList m_steps;
    QString m_pending;
    bool m_answering;
    int m_inFlight = 0;  // keys given whose handling has not returned yet
    QTimer m_timer;
};

// The window as the operator sees it: the control with the keys and what
// each box holds.
QString seen(QWidget* w)
{
    if (!w) return QStringLiteral("(gone)");
    QStringList parts{QStringLiteral("keys in ") + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"))};
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e->isVisible() && !e->objectName().isEmpty()) parts << e->objectName() + QLatin1Char('=') + e->text();
    for (QComboBox* c : w->findChildren<QComboBox*>())
        if (c->isVisible()) parts << c->objectName() + QLatin1Char('=') + c->currentText();
    return parts.join(QStringLiteral(", "));
}

// What the window writes, as rows of text: compared whole before and after.
QStringList written(DbConnection& db, const QStringList& queries)
{
    QStringList rows;
    for (const QString& sql : queries) {
        QSqlQuery q = db.exec(sql);
        while (q.next()) {
            QStringList cells;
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
};

// The compound of the demo shop the manufacture runs, its recipe handed to
// the editor as the compound list hands it.
void openCompound(DbConnection& db)
{
    for (const stock::CompoundRow& row : stock::activeCompounds(db))
        if (row.name == QLatin1String("Vitamin Gift Box")) showWindow(stock::kManufacture, stock::RecipeOpening{stock::openRecipe(db, row)});
}

const QList<Document>& documents()
{
    static const QString stock = QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE FROM STOCKMAST "
                                                "ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID");
    static const QString priceHistory = QStringLiteral("SELECT COUNT(*) FROM PRICEHISTORY");
    static const QList<Document> all{
        // A pick-up of 40 cash, document 7.
        {"frmCashOut", {"@cboTType", "Cash", "<Tab>", "40", "<Tab>", "7", "<Tab>", "To bank", "<Alt+G>"},
         {"SELECT TRANSNO, ACC_PAYMENT, DOCNO FROM TRANSACTIONS WHERE PRODUCTCODE = 7 ORDER BY TRANSNO"}},
        // A float of 50 for the till operator.
        {"frmTillFloat", {"@cboOperator", "till", "<Tab>", "<Tab>", "50", "<Alt+S>"},
         {"SELECT TILLOPERATOR, AMOUNT, USERID FROM TILLFLOAT ORDER BY TILLOPERATOR"}},
        // White Rice counted 68 and saved; the next keys come while the
        // count waits for its posting.
        {"frmCycleCountCapture", {"@txtProduct", "2000000001784", "<Return>", "~frmDrugDetails", "<Return>", "~frmCycleCountCapture", "<Return>", "68", "<Return>", "<F2>"},
         {"SELECT CYCLECOUNTID, PRODUCTCODE, PACKSIZE, ACTUALQTY, COMMENT FROM STOCKCYCLECOUNT ORDER BY CYCLECOUNTID, PRODUCTCODE"}},
        // Supplier 3's costs up 5 %, after the question.
        {"frmMassCostChange", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "<Tab>", "<Return>"}, {priceHistory, stock}},
        // Supplier 3's selling prices up 5 %, after the question.
        {"frmMassPriceChange", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "<Tab>", "<Return>"}, {priceHistory, stock}},
        // One Vitamin Gift Box made.
        {"frmManufacture", {"<F2>", "1", "<Return>"},
         {"SELECT COUNT(*) FROM TRANSACTIONS", "SELECT COMPOUNDID, COMPOUNDNAME, COMPOUNDLINENO, COMPOUNDPRODUCTCODE, PRODUCTCODE FROM COMPOUNDS ORDER BY 1, 3", stock},
         openCompound},
        // White Rice's selling price typed anew.
        {"frmCostPriceChange", {"@txtProductCode", "2000000001784", "<Return>", "@TxtSelling", "2.99", "<F2>"}, {priceHistory, stock}},
    };
    return all;
}

// Waits until the window and the program are at rest: no window or box up
// over it, its save done.
bool atRest(QWidget* w)
{
    return QTest::qWaitFor([w] { return !QApplication::activeModalWidget() && (!w || !ui::saveUnderWay(w)); }, 30000);
}

class TstKeysAfterASave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingTypedAtOnceAfterASaveWritesAnything_data();
    void nothingTypedAtOnceAfterASaveWritesAnything();
};

void TstKeysAfterASave::nothingTypedAtOnceAfterASaveWritesAnything_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("save");
    QTest::addColumn<int>("document");
    QTest::addColumn<QStringList>("keys");
    for (int i = 0; i < documents().size(); ++i)
        for (const test::NextKeys& n : test::nextCustomersKeys())
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(documents()[i].window, QString::fromLatin1(n.name))))
                << documents()[i].window << documents()[i].save << i << n.keys;
}

void TstKeysAfterASave::nothingTypedAtOnceAfterASaveWritesAnything()
{
    QFETCH(QString, window);
    QFETCH(QStringList, save);
    QFETCH(int, document);
    const QStringList writes = documents()[document].writes;
    QFETCH(QStringList, keys);
    test::EveryWindowShop shop;
    test::WorkArea area;
    QVERIFY(area.active);
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    setMessageService(std::make_shared<QtMessageService>());
    const auto off = qScopeGuard([&shop] {
        setWindowOpener(nullptr);
        setMessageService(std::shared_ptr<MessageService>(&shop.env.messages(), [](MessageService*) {}));
    });
    if (documents()[document].open) documents()[document].open(shop.env.db());
    else showWindow(window);
    QPointer<QWidget> w = registry.loaded(window);
    QVERIFY2(w && w->isVisible(), qPrintable(window));
    QVERIFY(atRest(w));
    DbConnection& db = shop.env.db();
    const QStringList before = written(db, writes);

    // The document made; the next keys come as soon as it is written, also
    // while its save still completes (a posting a moment later).
    Typist saving(&area.main, w, save, true);
    QVERIFY2(QTest::qWaitFor([&saving] { return saving.done(); }, 30000), qPrintable("the save stuck at " + saving.stuckAt()));
    (void)QTest::qWaitFor([&] { return written(db, writes) != before; }, 10000);
    const QStringList saved = written(db, writes);
    QVERIFY2(saved != before, qPrintable("no document was made; boxes: " + saving.boxes.join(" / ") + "; " + seen(w)));

    Typist next(&area.main, w, keys, false);
    QVERIFY2(QTest::qWaitFor([&next] { return next.done(); }, 30000), qPrintable("the keys stuck at " + next.stuckAt()));
    QVERIFY(atRest(w));
    const QStringList after = written(db, writes);
    QStringList changed;
    for (const QString& row : after)
        if (!saved.contains(row)) changed << QStringLiteral("+ ") + row;
    for (const QString& row : saved)
        if (!after.contains(row)) changed << QStringLiteral("- ") + row;
    QVERIFY2(after == saved, qPrintable("written: " + changed.join(" / ") + "; boxes: " + next.boxes.join(" / ") + "; " + seen(w)));
}

}  // namespace tst_keysafterasave

QM_TEST_MAIN(tst_keysafterasave::TstKeysAfterASave)
#include "tst_keysafterasave.moc"
