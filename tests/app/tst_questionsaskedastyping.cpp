// Every question a window of the demo shop asks as the operator leaves a
// list or a box ("Do you want to add a new product", the product list left
// with Esc), asked as the program shows it and answered by the keys a stock
// manager types on at speed: the name typed again straight after the Esc,
// a "y" in it and a blank after it, answers No. Nothing opens, the rest of
// the name goes into the box the name is typed in, and no other box of the
// window changes. A window that moved on to its next box after a search
// that found nothing took the name there (a return's VAT code box).
#include "app/modules.h"
#include "core/messages.h"
#include "core/ui/qtmessageservice.h"
#include "core/ui/windowregistry.h"
#include "core/windows.h"
#include "everywindow.h"
#include "stock/mnuorders.h"
#include "stock/writeoffs.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "workarea.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_questionsaskedastyping {

using namespace qm;

// The question as it came up, and whether No was its default.
struct Asked {
    QString text;
    QString title;
    bool noByDefault = false;
};

// The keys typed on once a list is up: Esc into the list, then, once the
// question is on view, the rest one at a time into whatever has the keys as
// each comes, the way keys typed ahead reach a window system's focus. A
// modal window shown has the keys, and with no window active (a modal
// window gone) the main window `home` has them again, as a window system
// gives them (the offscreen platform leaves that to the program).
class TypingOn {
public:
    TypingOn(QWidget* home, const QString& typedOn) : m_home(home), m_typed(typedOn)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { next(); });
        m_timer.start();
    }
    bool done() const { return m_escaped && m_typed.isEmpty(); }
    QList<Asked> asked;

private:
    void next()
    {
        QWidget* active = QApplication::activeWindow();
        QWidget* modal = QApplication::activeModalWidget();
        if (!active || (modal && modal != active)) {
            QApplication::setActiveWindow(modal ? modal : m_home);
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(active); box && !box->property("seen").toBool()) {
            box->setProperty("seen", true);
            asked << Asked{box->text(), box->windowTitle(), box->defaultButton() == box->button(QMessageBox::No)};
        }
        QWidget* keys = QApplication::focusWidget();
        if (!keys) return;
        if (!m_escaped) {
            // The list, on view with the keys.
            if (!modal || qobject_cast<QMessageBox*>(modal)) return;
            m_escaped = true;
            QTest::keyClick(keys, Qt::Key_Escape);
            return;
        }
        if (m_typed.isEmpty() || (asked.isEmpty() && !qobject_cast<QMessageBox*>(active))) return;
        const QChar c = m_typed.front();
        m_typed.remove(0, 1);
        QTest::keyClick(keys, c.toLatin1());
    }

    QWidget* m_home;
    QString m_typed;
    bool m_escaped = false;
    QTimer m_timer;
};

// The texts of the window's boxes, by name, but the one named.
QMap<QString, QString> otherBoxes(QWidget* w, const QLineEdit* but)
{
    QMap<QString, QString> texts;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (e != but && !e->objectName().isEmpty()) texts[e->objectName()] = e->text();
    return texts;
}

// The manufacturing window's first open order line taken, its material tab
// on view.
bool takeAnOpenOrderLine(QWidget* w)
{
    auto* lines = w->findChild<QTableWidget*>(QStringLiteral("dgOrderLines"));
    if (!lines || !QTest::qWaitFor([lines] { return lines->rowCount() > 0; }, 30000)) return false;
    for (int r = 0; r < lines->rowCount(); ++r) {
        if (!lines->item(r, 5) || lines->item(r, 5)->text().toUpper() != QLatin1String("OPEN")) continue;
        lines->setFocus();
        lines->setCurrentCell(r, 0);
        QTest::keyClick(lines, Qt::Key_Return);
        return true;
    }
    return false;
}

class TstQuestionsAskedAsTyping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void productListLeftWithEscThenANameTypedOn_data();
    void productListLeftWithEscThenANameTypedOn();
};

void TstQuestionsAskedAsTyping::productListLeftWithEscThenANameTypedOn_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("box");    // where the name is typed
    QTest::addColumn<int>("searchKey");  // the key that opens the list
    QTest::addColumn<QString>("title");
    const int enter = Qt::Key_Return;
    QTest::newRow("Receive Stock") << "frmReceive" << "txtProduct" << enter << "Receiving";
    QTest::newRow("Return Stock") << "frmPurchaseReturn" << "txtProduct" << enter << "Supplier Return";
    QTest::newRow("IBT Receipt") << "frmIBTReceipt" << "txtProduct" << enter << "IBT Receipt";
    QTest::newRow("IBT Receipt, the extended search") << "frmIBTReceipt" << "txtProduct" << int(Qt::Key_F5) << "IBT Receipt";
    QTest::newRow("IBT despatch") << "frmIBTReturn" << "txtProduct" << enter << "IBT Receipt";
    for (const stock::WriteOffKind kind : stock::writeOffKinds()) {
        const stock::WriteOffTexts& t = stock::writeOffTexts(kind);
        QTest::newRow(qPrintable(t.caption)) << t.window << "txtProduct" << enter << t.newProductTitle;
    }
    QTest::newRow("Stocktake capture") << "frmStockTakeCapture" << "txtDesc_0" << enter << "Stock-Take Capture";
    QTest::newRow("Manufacturing orders") << "frmMnuOrders" << "txtProduct" << enter << "Order Processing";
    QTest::newRow("Manufacturing materials") << stock::kMNUOrderManufacturing.name() << "txtProduct" << enter << "Manufacturing";
}

void TstQuestionsAskedAsTyping::productListLeftWithEscThenANameTypedOn()
{
    QFETCH(QString, window);
    QFETCH(QString, box);
    QFETCH(int, searchKey);
    QFETCH(QString, title);
    test::EveryWindowShop shop;
    test::WorkArea area;
    QVERIFY(area.active);
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    const auto off = qScopeGuard([] { setWindowOpener(nullptr); });
    {
        // A window that asks for something as it opens is answered with nothing.
        test::AnswerNothing closer;
        if (window == stock::kMNUOrderManufacturing.name()) {
            const qint32 order = shop.env.db()
                                     .scalar(QStringLiteral("SELECT MIN(ORDERNO) FROM MNU_ORDERS O WHERE NOT EXISTS "
                                                            "(SELECT 1 FROM MNU_ORDERSCLOSED C WHERE C.ORDERNO = O.ORDERNO)"))
                                     .toInt();
            showWindow(stock::kMNUOrderManufacturing, stock::MnuOrderOpening{order});
        } else {
            showWindow(window);
        }
        QApplication::processEvents();
    }
    QPointer<QWidget> w = registry.loaded(window);
    QVERIFY2(w && w->isVisible(), qPrintable(window));
    if (window == stock::kMNUOrderManufacturing.name()) QVERIFY(takeAnOpenOrderLine(w));
    auto* name = w->findChild<QLineEdit*>(box);
    QVERIFY2(name, qPrintable(box));
    name->setFocus();
    QVERIFY(QTest::qWaitFor([name] { return name->hasFocus(); }, 10000));
    QTest::keyClicks(name, QStringLiteral("a"));
    const QMap<QString, QString> before = otherBoxes(w, name);
    shop.env.messages().clear();

    // The program's own boxes while the list is left and the name typed on.
    setMessageService(std::make_shared<QtMessageService>());
    const auto scripted = qScopeGuard([&shop] {
        setMessageService(std::shared_ptr<MessageService>(&shop.env.messages(), [](MessageService*) {}));
    });
    TypingOn keys(&area.main, QStringLiteral("amoxy cillin"));
    QTest::keyClick(name, Qt::Key(searchKey));
    QVERIFY2(QTest::qWaitFor([&keys] { return keys.done(); }, 30000), "the keys were not all typed");
    QVERIFY(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));

    QCOMPARE(keys.asked.size(), 1);
    QCOMPARE(keys.asked[0].text, QStringLiteral("Do you want to add a new product"));
    QCOMPARE(keys.asked[0].title, title);
    QVERIFY(keys.asked[0].noByDefault);
    // Answered No: nothing opened, the rest of the name where it is typed.
    QVERIFY(!registry.loaded(QStringLiteral("frmProducts")));
    QVERIFY(w);
    QCOMPARE(QApplication::focusWidget(), name);
    QVERIFY2(name->text().endsWith(QLatin1String("cillin")), qPrintable(name->text()));
    QCOMPARE(otherBoxes(w, name), before);
    QVERIFY2(shop.env.messages().boxes.isEmpty(), qPrintable(shop.env.messages().texts().join('|')));
}

}  // namespace tst_questionsaskedastyping

QM_TEST_MAIN(tst_questionsaskedastyping::TstQuestionsAskedAsTyping)
#include "tst_questionsaskedastyping.moc"
