// The compound windows on the offscreen platform: the recipe editor's load
// (its types and numbers), lines entered, refused, edited and deleted, Save
// with F4, a manufacture through the units panel and its refusals; the
// compound list's rows, the recipe it hands the editor, the jump by letter
// and Discontinue behind the product permission.
#include "compoundfixture.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "processfilemoves.h"
#include "stock/ui/frmmanufacture.h"
#include "stock/ui/frmmanufacturemain.h"
#include "suppliers/suppliersschema.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace tst_compoundwindows {

using namespace qm;
using namespace qm::stock;
using namespace compoundfixture;
using test::control;
using test::typeInto;

class FakeMainWindow : public MainWindowControls {
public:
    bool products = false;
    bool setControlEnabled(const QString&, bool) override { return true; }
    bool setControlVisible(const QString&, bool) override { return true; }
    bool isControlEnabled(const QString& name) const override { return name == "menuProducts" && products; }
    bool isControlVisible(const QString&) const override { return true; }
    void setCaption(const QString&) override {}
    QString caption() const override { return {}; }
    void setWindowEnabled(bool) override {}
    bool isWindowEnabled() const override { return true; }
};

// The editor as the list opens it: what it was handed, then closed at once.
class StandInEditor : public ui::FormWindow, public ui::InputOf<RecipeOpening> {
public:
    static inline QList<RecipeOpening> given;
    StandInEditor() : FormWindow(QStringLiteral("frmManufacture"), QStringLiteral("Manufacture")) {}
    void takeInput(const RecipeOpening& o) override { given << o; }

protected:
    void opened() override { QTimer::singleShot(0, this, &QWidget::close); }
};

struct Env {
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules() << catalogue::suppliers::schemaModule(), shopSeed()};
    FakeMainWindow mainWindow;
    DbConnection& db() { return env.db(); }
    Env()
    {
        Session s;
        s.user.id = kUser;
        s.branch.branchNo = QStringLiteral("1");
        beginSession(s);
        const QDate today = Clock::today();
        db().execute("INSERT INTO WORKPLANLOGS (VALIDDAYFROM, VALIDDAYTO, AUTHORIZEDBY, ZREADID) VALUES (?, ?, 1, 0)",
                     {today.addDays(-1), today.addDays(1)});
        setMainWindowAccessor([this](bool) { return &mainWindow; });
    }
    ~Env()
    {
        setMainWindowAccessor(nullptr);
        endSession();
    }
};

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

QLineEdit* box(QWidget& w, const char* name) { return control<QLineEdit>(w, name); }

pos::DrugPick pick(int code, const QString& name, int pack, const QString& cost, const QString& selling = "0")
{
    pos::DrugPick p;
    p.productCode = code;
    p.productName = name;
    p.packSize = Quantity(pack);
    p.costPrice = *Money::parse(cost);
    p.sellingPrice = *Money::parse(selling);
    p.warehouseId = 1;
    return p;
}

// An ingredient picked and its quantity typed, applied as the quantity box
// is left.
void enterLine(frmManufacture& w, const pos::DrugPick& p, const QString& qty)
{
    box(w, "txtIngredient")->setFocus();
    w.takeIngredientPick(p);
    typeInto(box(w, "txtQty"), qty);
    key(Qt::Key_Return);
}

QStringList gridRow(QTableWidget* g, int row)
{
    QStringList out;
    for (int c = 0; c < g->columnCount(); ++c) out << (g->item(row, c) ? g->item(row, c)->text() : QString());
    return out;
}

class TstCompoundWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void editorEntersSavesAndManufactures()
    {
        Env e;
        frmManufacture w;
        w.takeInput(RecipeOpening{});
        activate(w);
        // The load took the numbers of the first run.
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), 3);
        QCOMPARE(Counters::peek(e.db(), "NEXTSTKTAKERETURNDOCNO"), 2);
        QCOMPARE(Counters::peek(e.db(), "NEXTSTKTAKERECEIVEDOCNO"), 2);

        typeInto(box(w, "txtProduct"), "Salicylic Ointment");
        w.takeCompoundPick(std::nullopt);  // the list closed without a choice: a new product
        enterLine(w, pick(kA, "Aqueous Cream", 10, "12"), "4");
        QCOMPARE(QApplication::focusWidget(), box(w, "txtIngredient"));
        enterLine(w, pick(kB, "Salicylic Acid", 1, "2"), "2");
        auto* grid = control<QTableWidget>(w, "dgIngredients");
        QCOMPARE(gridRow(grid, 0), (QStringList{"Aqueous Cream", "20", "10", "4", "12", "4.8"}));
        QCOMPARE(gridRow(grid, 1), (QStringList{"Salicylic Acid", "21", "1", "2", "2", "4"}));

        // A quantity of letters is refused; the line's fields stay.
        enterLine(w, pick(kA, "Aqueous Cream", 10, "12"), "abc");
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Quantity Entered. Quantity Is A Numeric Field"});
        QCOMPARE(QApplication::focusWidget(), box(w, "txtIngredient"));
        QCOMPARE(box(w, "txtIngredientCode")->text(), QStringLiteral("20"));
        QCOMPARE(w.lines().size(), 2);
        // Editing the second line replaces it in place.
        grid->setFocus();
        grid->setCurrentCell(1, 0);
        key(Qt::Key_Return);
        QCOMPARE(w.editRow(), 1);
        typeInto(box(w, "txtQty"), "3");
        key(Qt::Key_Return);
        QCOMPARE(w.lines().size(), 2);
        QCOMPARE(w.lines()[1].quantity, Quantity(3));
        QCOMPARE(w.editRow(), -1);
        e.env.messages().clear();

        // F4 saves: the compound gets its product and number; again, no second product.
        key(Qt::Key_F4);
        QVERIFY(e.env.messages().boxes.isEmpty());
        QCOMPARE(box(w, "txtCompoundID")->text(), QStringLiteral("1"));
        QCOMPARE(box(w, "txtPCode")->text(), QStringLiteral("5000"));
        key(Qt::Key_F4);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 3);

        // F2 opens the panel with its box empty (the units are typed); 0 is
        // refused without a word, and so is the empty box.
        key(Qt::Key_F2);
        QVERIFY(control<QFrame>(w, "picManufacture")->isVisible());
        // A framed panel that hides the grid beneath it.
        QVERIFY(control<QFrame>(w, "picManufacture")->autoFillBackground());
        QCOMPARE(control<QFrame>(w, "picManufacture")->frameShadow(), QFrame::Raised);
        QCOMPARE(control<QLabel>(w, "lblReprint")->text(), QStringLiteral("Compounds Manufacture"));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUnits"));
        QCOMPARE(box(w, "txtUnits")->text(), QString());
        key(Qt::Key_Return);
        QVERIFY(e.env.messages().boxes.isEmpty());
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUnits"));
        typeInto(box(w, "txtUnits"), "0");
        key(Qt::Key_Return);
        QVERIFY(e.env.messages().boxes.isEmpty());
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUnits"));
        // Function keys do nothing in the units box.
        key(Qt::Key_F6);
        QCOMPARE(w.lines().size(), 2);
        // Two units need 6 of the 5 units of salicylic acid.
        typeInto(box(w, "txtUnits"), "2");
        key(Qt::Key_Return);
        QCOMPARE(e.env.messages().texts(),
                 QStringList{"There is not enough stock of the following ingredients :\nSalicylic Acid\n to Manufacture"});
        QCOMPARE(e.env.messages().boxes[0].title, QStringLiteral("Manufacturing Error"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUnits"));
        // The refused number stays selected: what is typed next replaces it.
        QTRY_COMPARE(box(w, "txtUnits")->selectedText(), QStringLiteral("2"));
        e.env.messages().clear();
        QTest::keyClicks(box(w, "txtUnits"), "1.5");
        key(Qt::Key_Return);
        QCOMPARE(e.env.messages().texts(), QStringList{"Compound Manufactured successfully"});
        QVERIFY(!control<QFrame>(w, "picManufacture")->isVisible());
        // The next run is for a compound chosen again: the window is empty,
        // the keys in the compound's name.
        QCOMPARE(box(w, "txtProduct")->text(), QString());
        QVERIFY(w.lines().isEmpty());
        QCOMPARE(QApplication::focusWidget(), box(w, "txtProduct"));
        QCOMPARE(stockOf(e.db(), 5000), *Quantity::parse("1.5"));
        QCOMPARE(stockOf(e.db(), kB), *Quantity::parse("0.5"));
        // Under the numbers taken at load; the compound row priced from its new product.
        QCOMPARE(rows(e.db()), (QStringList{"1/1/1 20 6.00 30/30 12.00/4.80/4.80 4/0", "1/1/2 21 4.50 30/30 2.00/6.00/6.00 4/0",
                                            "2/1/1 5000 1.50 29/29 10.80/16.20/16.20 0/0"}));
        QVERIFY(!w.reservedNumbers());
    }

    void panelRefusalsAndTheQuestion()
    {
        Env e;
        frmManufacture w;
        w.takeInput(RecipeOpening{});
        activate(w);
        typeInto(box(w, "txtProduct"), "   ");
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Enter the Compound's Name"});
        QCOMPARE(box(w, "txtProduct")->text(), QString());
        typeInto(box(w, "txtProduct"), "Paste");
        control<QPushButton>(w, "cmdManufacture")->click();
        QCOMPARE(e.env.messages().texts().last(), QStringLiteral("Enter the ingredients that make up this compound"));
        enterLine(w, pick(kA, "Aqueous Cream", 10, "12"), "5");
        e.env.messages().clear();
        e.env.messages().answer(MsgAnswer::No);
        key(Qt::Key_F3);
        QCOMPARE(e.env.messages().texts(), QStringList{"Are you sure you to de-manufacture this compound"});
        QCOMPARE(e.env.messages().boxes[0].defaultButton, 1);
        QVERIFY(!control<QFrame>(w, "picManufacture")->isVisible());
        // Esc in the units box closes the panel and writes nothing.
        key(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUnits"));
        key(Qt::Key_Escape);
        QVERIFY(!control<QFrame>(w, "picManufacture")->isVisible());
        QVERIFY(w.isVisible());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        // Delete on the only line empties the grid; F6 clears the compound.
        auto* grid = control<QTableWidget>(w, "dgIngredients");
        grid->setFocus();
        grid->setCurrentCell(0, 0);
        key(Qt::Key_Delete);
        QVERIFY(w.lines().isEmpty());
        key(Qt::Key_F6);
        QCOMPARE(box(w, "txtProduct")->text(), QString());
    }

    // An ingredient made here, picked into a new compound's recipe, whose
    // code Process File then gives to the central branch's product (the
    // stored recipe line follows the product): the manufacture's units and
    // Enter are refused in words, at the recipe's save that goes first and at
    // the run, and no stock moves.
    void aRunOnAnIngredientProcessFileMovedIsRefused()
    {
        Env e;
        e.db().execute("UPDATE PRODUCTS SET MADEHERE = 1, OWNKEY = '1-cream' WHERE PRODUCTCODE = ?", {kA});
        frmManufacture w;
        w.takeInput(RecipeOpening{});
        activate(w);
        typeInto(box(w, "txtProduct"), "Salicylic Ointment");
        w.takeCompoundPick(std::nullopt);
        enterLine(w, pick(kA, "Aqueous Cream", 10, "12"), "4");
        enterLine(w, pick(kB, "Salicylic Acid", 1, "2"), "2");
        key(Qt::Key_F4);
        QVERIFY(e.env.messages().boxes.isEmpty());
        const int movedTo = test::centralProductTakesCode(e.db(), kA, 1);
        QVERIFY(movedTo != kA && movedTo > 0);
        const auto stored = [&] {
            QStringList out;
            QSqlQuery q = e.db().exec("SELECT PRODUCTCODE, QUANTITY FROM COMPOUNDS ORDER BY COMPOUNDLINENO");
            while (q.next()) out << q.value(0).toString() + '|' + q.value(1).toString();
            return out;
        };
        const QStringList storedBefore = stored();
        const Quantity cream = stockOf(e.db(), movedTo, "10");

        key(Qt::Key_F2);
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUnits"));
        typeInto(box(w, "txtUnits"), "1");
        key(Qt::Key_Return);
        const QString words = QStringLiteral("Product %1 was given a new number by Process File: choose it again").arg(kA);
        QCOMPARE(e.env.messages().texts(), (QStringList{words, words}));
        QCOMPARE(e.env.messages().titles(), (QStringList{"Manufacturing Error", "Manufacturing Error"}));
        QCOMPARE(QApplication::focusWidget(), box(w, "txtUnits"));
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
        QCOMPARE(stored(), storedBefore);
        QCOMPARE(stockOf(e.db(), movedTo, "10"), cream);
        QCOMPARE(stockOf(e.db(), kB), Quantity(5));
    }

    void aMissingTypeIsToldAtLoad()
    {
        Env e;
        e.db().execute("UPDATE TRANTYPE SET MODULE = 'Other' WHERE TRANTYPE = 30");
        frmManufacture w;
        w.takeInput(RecipeOpening{});
        QCOMPARE(e.env.messages().texts(), QStringList{"Transaction Type Not Found\nCall Helpdesk For Assistance "});
        QCOMPARE(Counters::peek(e.db(), "NEXTTRANSACTIONNO"), 1);
        // A run asked for all the same writes nothing, not even the new
        // compound's recipe and product: it says so again.
        activate(w);
        const int products = e.db().scalar("SELECT COUNT(*) FROM PRODUCTS").toInt();
        typeInto(box(w, "txtProduct"), "Salicylic Ointment");
        w.takeCompoundPick(std::nullopt);
        enterLine(w, pick(kA, "Aqueous Cream", 10, "12"), "4");
        e.env.messages().clear();
        key(Qt::Key_F2);
        QVERIFY(control<QFrame>(w, "picManufacture")->isVisible());
        typeInto(box(w, "txtUnits"), "1");
        key(Qt::Key_Return);
        QCOMPARE(e.env.messages().texts(), QStringList{"Transaction Type Not Found\nCall Helpdesk For Assistance "});
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), products);
        QCOMPARE(box(w, "txtCompoundID")->text(), QString());
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM TRANSACTIONS").toInt(), 0);
    }

    void listOpensTheRecipeAndDiscontinues()
    {
        Env e;
        WindowRegistry::instance().registerWindow(kManufacture, [] { return new StandInEditor; });
        StandInEditor::given.clear();
        const RecipeSaved zinc = [&] {
            Recipe r = ointment();
            r.name = QStringLiteral("Zinc Paste");
            return save(e.db(), r);
        }();
        save(e.db(), ointment());
        {
            // Without the product permission Discontinue does nothing.
            frmManufactureMain w;
            activate(w);
            QVERIFY(!control<QPushButton>(w, "cmdDelete")->isEnabled());
            control<QTableWidget>(w, "dgCompounds")->setFocus();
            key(Qt::Key_Delete);
            QVERIFY(e.env.messages().boxes.isEmpty());
        }
        e.mainWindow.products = true;
        frmManufactureMain w;
        activate(w);
        auto* grid = control<QTableWidget>(w, "dgCompounds");
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(gridRow(grid, 0).mid(1, 5), (QStringList{"2", "Salicylic Ointment", "", "", "1"}));
        QCOMPARE(gridRow(grid, 1).mid(1, 5), (QStringList{"1", "Zinc Paste", "", "", "1"}));
        // Z jumps to the zinc paste; Enter opens it in the editor.
        grid->setFocus();
        key(Qt::Key_Z);
        QCOMPARE(grid->currentRow(), 1);
        key(Qt::Key_Q);
        QCOMPARE(grid->currentRow(), 1);
        key(Qt::Key_Return);
        QCOMPARE(StandInEditor::given.size(), 1);
        QVERIFY(StandInEditor::given[0].recipe);
        QCOMPARE(StandInEditor::given[0].recipe->compoundId, zinc.compoundId);
        QCOMPARE(StandInEditor::given[0].recipe->productCode, zinc.productCode);
        QCOMPARE(StandInEditor::given[0].recipe->lines.size(), 2);
        QCOMPARE(StandInEditor::given[0].recipe->selling, *Money::parse("13.20"));
        activate(w);
        grid->setFocus();
        key(Qt::Key_F4);
        QCOMPARE(StandInEditor::given.size(), 2);
        QVERIFY(!StandInEditor::given[1].recipe);

        // Discontinue asks, No default, and takes the compound off the list.
        activate(w);
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        e.env.messages().answer(MsgAnswer::Yes);
        key(Qt::Key_F8);
        QCOMPARE(e.env.messages().texts(),
                 (QStringList{"Are you sure you want to discontinue this Compound :\rZinc Paste Prepack Size :1", "Compound discontinued"}));
        QCOMPARE(e.env.messages().boxes[0].defaultButton, 1);
        QCOMPARE(e.db().scalar("SELECT COUNT(*) FROM COMPOUNDS WHERE COMPOUNDID = ? AND DISCONTINUED <> 0", {zinc.compoundId}).toInt(), 2);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(w.rows().size(), 1);
    }

    // After the list loads or is refreshed, after a refused open or
    // discontinue and after a jump, the current row is shown selected and the
    // grid keeps the focus; a letter jumps with or without Shift.
    void theCurrentRowStaysSelected()
    {
        Env e;
        e.mainWindow.products = true;
        WindowRegistry::instance().registerWindow(kManufacture, [] { return new StandInEditor; });
        for (const char* name : {"Zinc Paste", "Aqueous Cream"}) {
            Recipe r = ointment();
            r.name = QString::fromLatin1(name);
            save(e.db(), r);
        }
        save(e.db(), ointment());
        frmManufactureMain w;
        activate(w);
        auto* grid = control<QTableWidget>(w, "dgCompounds");
        const auto shown = [grid] {
            const QModelIndexList rows = grid->selectionModel()->selectedRows();
            if (QApplication::focusWidget() != grid || rows.size() != 1 || rows[0].row() != grid->currentRow()) return -1;
            return grid->currentRow();
        };
        QCOMPARE(shown(), 0);
        struct Step {
            const char* what;
            int key;
            Qt::KeyboardModifiers mods;
            int row;
        };
        const Step steps[] = {
            {"Shift+Z jumps to the zinc paste", Qt::Key_Z, Qt::ShiftModifier, 2},
            {"a letter before every name stays", Qt::Key_B, Qt::NoModifier, 2},
            {"a letter past the last name stays", Qt::Key_X, Qt::ShiftModifier, 2},
            {"s jumps to the ointment", Qt::Key_S, Qt::NoModifier, 1},
            {"Discontinue answered No", Qt::Key_F8, Qt::NoModifier, 1},
            {"Delete answered No", Qt::Key_Delete, Qt::NoModifier, 1},
            {"the editor closed: the list again", Qt::Key_F4, Qt::NoModifier, 0},
        };
        for (const Step& s : steps) {
            if (s.key == Qt::Key_F8 || s.key == Qt::Key_Delete) e.env.messages().answer(MsgAnswer::No);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(s.key), s.mods);
            if (s.key == Qt::Key_F4) activate(w);
            QVERIFY2(shown() == s.row, s.what);
        }
        // Nothing in the list: the refused open leaves the empty row selected.
        e.db().execute("UPDATE COMPOUNDS SET DISCONTINUED = 1");
        QTest::keyClick(grid, Qt::Key_F4);
        activate(w);
        e.env.messages().clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(e.env.messages().texts(), QStringList{"Current row has no compound"});
        QCOMPARE(shown(), 0);
    }

    void anEmptyList()
    {
        Env e;
        e.mainWindow.products = true;
        frmManufactureMain w;
        activate(w);
        auto* grid = control<QTableWidget>(w, "dgCompounds");
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->columnCount(), 9);
        grid->setFocus();
        key(Qt::Key_Return);
        key(Qt::Key_F8);
        QCOMPARE(e.env.messages().texts(), (QStringList{"Current row has no compound", "Current row has no label"}));
    }
};

}  // namespace tst_compoundwindows

QM_TEST_MAIN(tst_compoundwindows::TstCompoundWindows)
#include "tst_compoundwindows.moc"
