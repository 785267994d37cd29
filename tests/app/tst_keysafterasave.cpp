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
#include "stock/stocktake.h"
#include "customers/ui/frmloyaltyprefund.h"
#include "transactions/cashondelivery.h"
#include "core/workstation.h"
#include "everywindow.h"
#include "testmain.h"
#include "testsession.h"
#include "testsupport.h"
#include "windowtest.h"
#include "workarea.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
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
        m_timer.setInterval(5);
        m_since.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    // Every key typed, and nothing they left up over the window (put away
    // with Esc, as the operator would before going on).
    bool done() const { return m_steps.isEmpty() && m_pending.isEmpty() && m_inFlight == 0 && !QApplication::activeModalWidget(); }
    QString stuckAt() const { return !m_stuck.isEmpty() ? m_stuck : m_steps.isEmpty() ? QString() : m_steps.first(); }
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
                    << (m_steps.isEmpty() ? QString() : m_steps.first()) << m_pending << m_inFlight;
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
            m_since.restart();
            const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c == u' ' ? Qt::Key_Space : c == u'.' ? Qt::Key_Period : Qt::Key_unknown;
            post(to, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            return;
        }
        if (m_steps.isEmpty()) return;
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
            // As a click in it, from a timer of its own: a list the box left
            // opens meanwhile runs while the next keys come.
            QPointer<QWidget> target(control);
            ++m_inFlight;
            QTimer::singleShot(0, [this, target] {
                if (target) {
                    target->setFocus(Qt::MouseFocusReason);
                    if (auto* e = qobject_cast<QLineEdit*>(target.data())) e->selectAll();
                    else if (auto* c = qobject_cast<QComboBox*>(target.data()); c && c->lineEdit()) c->lineEdit()->selectAll();
                }
                --m_inFlight;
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
    int m_inFlight = 0;  // keys given whose handling has not returned yet
    QString m_stuck;     // the step that never came
    QElapsedTimer m_since;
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

// What the window writes, as rows of text, compared whole before and after:
// the rows of every table counted (a document, a record, a log of one), and
// the figures the window changes in place (prices, a float, a balance).
QStringList written(DbConnection& db, const QStringList& queries, bool everyTable = true)
{
    QStringList rows;
    QStringList tables;
    if (everyTable) tables = db.database().tables(QSql::Tables);
    tables.sort(Qt::CaseInsensitive);
    for (const QString& table : tables) {
        // Working tables a window fills and empties as it shows a list.
        if (table.startsWith(QLatin1String("TEMP"), Qt::CaseInsensitive) || table.compare(QLatin1String("QM_SCHEMA"), Qt::CaseInsensitive) == 0)
            continue;
        rows << table.toUpper() + QLatin1Char('=') + db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toString();
    }
    // The figures documents change in place: the counters and the settings,
    // stock and prices, rates, floats, balances.
    static const QStringList inPlace{
        QStringLiteral("SELECT * FROM CONTROLS"),
        QStringLiteral("SELECT * FROM SETUP"),
        QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, PRICEB4TAX, SELLINGPRICE, COSTINFOREX FROM STOCKMAST "
                       "ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID"),
        QStringLiteral("SELECT TRANTYPE, TENDEREXCHANGE, MAXDISCOUNT FROM TRANTYPE ORDER BY TRANTYPE"),
        QStringLiteral("SELECT TILLOPERATOR, AMOUNT, USERID FROM TILLFLOAT ORDER BY TILLOPERATOR"),
        QStringLiteral("SELECT * FROM DEBTOR_BALS ORDER BY ACCOUNTID"),
        QStringLiteral("SELECT * FROM CREDITOR_BALS ORDER BY 1"),
    };
    for (const QString& sql : (everyTable ? inPlace : QStringList()) + queries) {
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
    // The rows of every table counted too; not for a save whose work goes
    // on while the next keys come (its posting writes its own rows then).
    bool everyTable = true;
};

// The compound of the demo shop the manufacture runs, its recipe handed to
// the editor as the compound list hands it.
void openCompound(DbConnection& db)
{
    for (const stock::CompoundRow& row : stock::activeCompounds(db))
        if (row.name == QLatin1String("Vitamin Gift Box")) showWindow(stock::kManufacture, stock::RecipeOpening{stock::openRecipe(db, row)});
}

// COD IN with a delivery to pay.
void openWithADelivery(DbConnection& db)
{
    pos::CashOnDelivery::create(db, 900001, 3,
                                {QStringLiteral("Dube"), QStringLiteral("Ann"), QStringLiteral("0772 111"), QStringLiteral("4 Hill Rd"),
                                 QStringLiteral("Northend"), QStringLiteral("Harare")},
                                Money(50), Clock::today().addDays(-1));
    showWindow(QStringLiteral("frmCOD"));
}

// The loyalty funding of the demo's loyalty customer, handed over as the
// customer window hands it.
void openFunding(DbConnection&)
{
    auto* w = WindowRegistry::instance().window<pos::frmLoyaltyPrefund>(QStringLiteral("frmLoyaltyPrefund"));
    w->takeInput(pos::FundingCustomer{1, 1, QStringLiteral("Mutasa Grace"), QStringLiteral("Main St")});
    showWindow(QStringLiteral("frmLoyaltyPrefund"));
}

// A stocktake running with one bin taken in (the second, of Paracetamol
// and others), as the preparation leaves it.
void openWithABinToCount(DbConnection& db)
{
    stock::Preparation p;
    p.stocktakeId = stock::takeStocktakeId(db).value_or(0);
    p.newStocktake = true;
    p.warehouse = 1;
    p.bins = {2};
    p.branchNo = QStringLiteral("1");
    p.userId = 1;
    p.today = Clock::today();
    stock::prepareStocktake(db, p);
    showWindow(QStringLiteral("frmStockTakeCapture"));
}

const QList<Document>& documents()
{
    static const QString stock = QStringLiteral("SELECT PRODUCTCODE, PACKSIZE, WAREHOUSEID, QUANTITY, COSTPRICE, SELLINGPRICE FROM STOCKMAST "
                                                "ORDER BY PRODUCTCODE, PACKSIZE, WAREHOUSEID");
    static const QList<Document> all{
        // A pick-up of 40 cash, document 7.
        {"frmCashOut", {"@cboTType", "Cash", "<Tab>", "40", "<Tab>", "7", "<Tab>", "To bank", "<Alt+G>"},
         {}},
        // A float of 50 for the till operator.
        {"frmTillFloat", {"@cboOperator", "till", "<Tab>", "<Tab>", "50", "<Alt+S>"},
         {"SELECT TILLOPERATOR, AMOUNT, USERID FROM TILLFLOAT ORDER BY TILLOPERATOR"}},
        // White Rice counted 68 and saved; the next keys come while the
        // count waits for its posting.
        {"frmCycleCountCapture", {"@txtProduct", "2000000001784", "<Return>", "~frmDrugDetails", "<Return>", "~frmCycleCountCapture", "<Return>", "68", "<Return>", "<F2>"},
         {"SELECT CYCLECOUNTID, PRODUCTCODE, PACKSIZE, ACTUALQTY, COMMENT FROM STOCKCYCLECOUNT ORDER BY CYCLECOUNTID, PRODUCTCODE"}, {}, false},
        // Supplier 3's costs up 5 %, after the question.
        {"frmMassCostChange", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "<Tab>", "<Return>"}, {stock}},
        // Supplier 3's selling prices up 5 %, after the question.
        {"frmMassPriceChange", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "<Tab>", "<Return>"}, {stock}},
        // One Vitamin Gift Box made.
        {"frmManufacture", {"<F2>", "1", "<Return>"},
         {"SELECT COMPOUNDID, COMPOUNDNAME, COMPOUNDLINENO, COMPOUNDPRODUCTCODE, PRODUCTCODE FROM COMPOUNDS ORDER BY 1, 3", stock},
         openCompound},
        // White Rice's selling price typed anew.
        {"frmCostPriceChange", {"@txtProductCode", "2000000001784", "<Return>", "@TxtSelling", "2.99", "<F2>"}, {stock}},
        // A delivery paid in part, in cash.
        {"frmCOD", {"@cboTType", "Cash", "@dgCOD", "<Down>", "<Return>", "10", "<Tab>", "10", "<F2>"}, {}, openWithADelivery},
        // A prefund of 5 in cash for the demo's loyalty customer.
        {"frmLoyaltyPrefund", {"@txtTransno", "<Return>", "c", "<Tab>", "5", "<F2>"}, {}, openFunding},
        // An account payment of 5.
        {"frmDebtorPayments", {"@txtAccountNo", "ACC001", "<Return>", "<Return>", "~frmAccountSearch", "<Escape>", "!", "@txtRef", "R1", "@txtAmount", "5", "<Alt+S>"}, {}},
        // A debit journal of 5.
        {"frmDebtorJournals", {"@txtAccountNo", "ACC001", "<Return>", "@txtAmount", "5", "<F2>"}, {}},
        // A payment of 5 to supplier 3.
        {"frmCreditorPay", {"@txtSuppName", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmCreditorPay", "@txtPayment", "5", "<F2>"}, {}},
        // A journal of 5 for supplier 3.
        {"frmCreditorJournals", {"@txtSuppName", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmCreditorJournals", "@txtPayment", "5", "<F2>"}, {}},
        // An IBT setoff of 5 from branch 2.
        {"frmIbtSetOff", {"@txtFromBranch", "2", "<Tab>", "@txtAmount", "5", "<F2>"}, {}},
        // The US Dollar's rate set anew.
        {"frmTenderExchange", {"@dgBanking", "U", "<Return>", "1.3", "<Tab>", "<Tab>", "<F2>"},
         {"SELECT TRANTYPE, TENDEREXCHANGE FROM TRANTYPE ORDER BY TRANTYPE"}},
        // Supplier 3's promotion of 5 %, authorised by super.
        {"frmSalesPromotions", {"@txtSuppCode", "3", "<Tab>", "@txtMarkUp", "5", "<Alt+P>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>", "<Tab>", "<Return>"},
         {}},
        // One White Rice written off as broken, authorised by super.
        {"frmBreakages", {"@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@TxtQty", "1", "<F3>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"}, {}},
        // One White Rice written off as expired, authorised by super.
        {"frmExpireProducts", {"@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@TxtQty", "1", "<F3>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"}, {}},
        // Two White Rice received from supplier 3 on invoice INV7.
        {"frmReceive", {"@txtSupplier", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmReceive", "@TxtInvNo", "INV7", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!",
                        "@txtQtyFull", "2", "@TxtCost", "1.5", "<F3>", "<F2>"},
         {stock}},
        // One White Rice returned to supplier 3.
        {"frmPurchaseReturn", {"@txtSupplier", "Bright", "<Tab>", "~frmSupplierNames", "<Return>", "~frmPurchaseReturn", "@txtInvNo", "INV7", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!",
                               "@txtQtyFull", "1", "<F3>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"},
         {stock}},
        // One White Rice despatched to branch 2.
        {"frmIBTReturn", {"@txtFromBranch", "2", "<Tab>", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@txtQtyFull", "1", "@txtQtyLoose", "0", "<F3>", "<F2>"}, {stock}},
        // Two White Rice received from branch 2.
        {"frmIBTReceipt", {"@txtFromBranch", "2", "<Tab>", "@TxtInvNo", "IBT7", "@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@txtQtyFull", "2", "@TxtCost", "1.5", "<F3>", "<F2>"},
         {stock}},
        // The default markup set to 30.
        {"frmPricingStructure", {"@txtDefaultMarkup", "30", "<Tab>", "<Alt+S>"}, {}},
        // A quotation of two White Rice for Mr Jones.
        {"frmQuatation", {"@txtProduct", "189", "<Return>", "~*", "<Return>", "!", "@txtQty", "2", "<F3>", "@txtCustomerName", "Jones", "<F2>"}, {}},
        // An expense of 5 paid to supplier 3.
        {"frmExpenses", {"@TxtSupName", "Bright", "<Tab>", "~*", "<Return>", "!", "@cboExpense", "B", "<Tab>", "@txtDescription", "Fuel", "@txtAmountPaid", "5",
                         "<Return>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"},
         {}},
        // A cash customer, Jones Tom of 4 Hill Rd.
        {"frmCashCustomer", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "@txtCellPhone", "0772123",
                             "@txtBarcode", "9990001", "<F2>"},
         {}},
        // A lay-by account, Jones Tom of 4 Hill Rd.
        {"frmLayByAccount", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "@txtCellPhone", "0772123",
                             "<F2>"},
         {}},
        // A sales representative, Jones Tom.
        {"frmSalesRep", {"@txtSurname", "Jones", "<Tab>", "Tom", "<Tab>", "4 Hill Rd", "<Tab>", "Northend", "<Tab>", "Harare", "<F2>"}, {}},
        // A user, jt, of the till group.
        {"frmUserAccounts", {"@txtUserName", "jt", "<Tab>", "Tom Jones", "<Tab>", "Cashier", "<Tab>", "secret12", "<Tab>", "secret12", "@cboGroupName", "Till",
                             "<Tab>", "~frmAuthorise", "admin", "<Tab>", "admin", "<Return>", "!", "@txtRanking", "3", "<Alt+S>"},
         {}},
        // The till group given every module.
        {"frmUserPermissions", {"@autoUserGroup", "Till", "<Tab>", "!", "@dgModules", "<Down>", "@cmdGiveOne", "<Space>", "<Alt+S>", "~frmAuthorise", "admin", "<Tab>", "admin",
                                "<Return>"}, {"SELECT * FROM POS_USERPERMISSIONS ORDER BY 1, 2"}},
        // Two labels of White Rice added to the batch.
        {"frmLabels", {"@txtProductCode", "189", "<Return>", "@txtNumStickers", "2", "<Alt+A>"}, {}},
        // White Rice counted 5 full packs in the running stocktake.
        {"frmStockTakeCapture", {"@txtDesc_0", "36", "<Return>", "@txtFullPacks_0", "5", "<F2>"}, {"SELECT PRODUCTCODE, ACTUALQTY FROM STOCKTAKES ORDER BY 1, 2"},
         openWithABinToCount},
        // A stocktake of the first free bin prepared, after its question.
        {"frmStockTakePrepare", {"@dgSections", "<Down>", "@cmdGiveOne", "<Space>", "<F2>", "~*", "<Alt+Y>"}, {}},
        // A new product, Rooibos Tea, authorised by super.
        {"frmProducts", {"<F4>", "@txtProduct", "Rooibos Tea 40 Bags", "@txtBarCode", "2009999999994", "@txtSupplier", "Bright", "<Tab>", "~*", "<Return>", "!",
                         "@cboDeptName", "Bev", "<Tab>", "@cboBinLocation", "Front Shelves", "<Tab>", "@txtReorderLevel", "4", "@txtReorderQty", "12", "@txtCost", "20",
                         "@txtSelling", "27.60", "<Tab>", "<F2>", "~frmAuthorise", "super", "<Tab>", "super", "<Return>"},
         {}},
        // Supplier 5 merged into supplier 2.
        {"frmSupplierMerge", {"@txtSourceSupName", "Little", "<Tab>", "~*", "<Return>", "!", "@txtDestinSupName", "Green", "<Tab>", "~*", "<Return>", "!", "<F2>"},
         {}},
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
    // QM_KEYS_WINDOW=<name>: that window's rows alone (while a row is being written).
    const QString only = qEnvironmentVariable("QM_KEYS_WINDOW");
    for (int i = 0; i < documents().size(); ++i)
        for (const test::NextKeys& n : test::nextCustomersKeys())
            if (only.isEmpty() || only == documents()[i].window)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(documents()[i].window, QString::fromLatin1(n.name))))
                << documents()[i].window << documents()[i].save << i << n.keys;
}

void TstKeysAfterASave::nothingTypedAtOnceAfterASaveWritesAnything()
{
    QFETCH(QString, window);
    QFETCH(QStringList, save);
    QFETCH(int, document);
    QFETCH(QStringList, keys);
    test::EveryWindowShop shop;
    const Document& d = documents()[document];
    const auto writtenNow = [&] { return written(shop.env.db(), d.writes, d.everyTable); };
    test::WorkArea area;
    QVERIFY(area.active);
    auto& registry = WindowRegistry::instance();
    registry.installAsOpener();
    setMessageService(std::make_shared<QtMessageService>());
    const auto off = qScopeGuard([&shop] {
        setWindowOpener(nullptr);
        setMessageService(std::shared_ptr<MessageService>(&shop.env.messages(), [](MessageService*) {}));
    });
    if (d.open) d.open(shop.env.db());
    else showWindow(window);
    QPointer<QWidget> w = registry.loaded(window);
    QVERIFY2(w && w->isVisible(), qPrintable(window));
    QVERIFY(atRest(w));
    const QStringList before = writtenNow();

    // The document made; the next keys come as soon as it is written, also
    // while its save still completes (a posting a moment later).
    Typist saving(&area.main, w, save, true);
    QVERIFY2(QTest::qWaitFor([&saving] { return saving.done(); }, 30000) && saving.stuckAt().isEmpty(),
             qPrintable("the save stuck at " + saving.stuckAt() + "; boxes: " + saving.boxes.join(" / ") + "; " + seen(w)));
    (void)QTest::qWaitFor([&] { return writtenNow() != before; }, 10000);
    const QStringList saved = writtenNow();
    QVERIFY2(saved != before, qPrintable("no document was made; boxes: " + saving.boxes.join(" / ") + "; " + seen(w)));

    Typist next(&area.main, w, keys, false);
    QVERIFY2(QTest::qWaitFor([&next] { return next.done(); }, 30000), qPrintable("the keys stuck at " + next.stuckAt()));
    QVERIFY(atRest(w));
    const QStringList after = writtenNow();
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
