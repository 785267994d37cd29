// The label windows on the offscreen platform: the batch window's product
// check, Add and its limit, and its load emptying the batch; the document
// window opened on a document and brought forward with another; the label
// settings window's refusal and save; the preview drawing the batch.
#include "core/globals.h"
#include "core/sessionwriter.h"
#include "core/ui/windowregistry.h"
#include "core/workstation.h"
#include "labelfixture.h"
#include "stock/ui/frmbarcodepreview.h"
#include "stock/ui/frmbarcodesettings.h"
#include "stock/ui/frmlabels.h"
#include "stock/ui/frmshelftalker.h"
#include "testmain.h"
#include "windowtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace tst_labelwindows {

using namespace qm;
using namespace qm::stock;
using namespace labelfixture;
using test::control;
using test::typeInto;

// Shared set-up for the window tests: session reset, database, printer settings, empty label state
// and the windows the registry can open by name. Tests declare it before their own windows, so
// those are destroyed while the database still exists.
struct Env {
    // Members are constructed in the order they are declared, so this one resets the session
    // before TestEnv is built. Moving it below env would run the reset on an environment already
    // set up.
    struct Reset {
        Reset() { test::resetTestSession(); }
    } reset;
    test::TestEnv env{modules()};
    DbConnection& db() { return env.db(); }
    Env()
    {
        Workstation::setProgramFolder(env.folder());
        // The file has to lie in the program folder before a label window loads; the tests then
        // expect these two names in the label state.
        env.writeFile(QStringLiteral("Printers.ini"), "LABELPRINTER=file:labels.prn\r\nBARCODEPRINTER=file:stickers.prn\r\n");
        labelState() = LabelState{};
        seed(db());
        // The preview button and showHandingOver() reach their windows by name through the
        // registry, so the names must be registered before a test uses them.
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmLabels"), [] { return new frmLabels; });
        r.registerWindow(kShelfTalker, [] { return new frmShelfTalker; });
        r.registerWindow(QStringLiteral("frmBarcodeSettings"), [] { return new frmBarcodeSettings; });
        r.registerWindow(QStringLiteral("frmBarcodePreview"), [] { return new frmBarcodePreview; });
    }
    ~Env()
    {
        // Registered windows go first, while the label state and the database are still there; env
        // is destroyed after this body has run.
        WindowRegistry::instance().unloadAll();
        labelState() = LabelState{};
    }
};

// Qt reports a focus widget only for an active window, and key() depends on one, so a test calls
// this before it sends keys. A failing QVERIFY in here leaves this helper but not the test that
// called it; the failure is still recorded.
void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// The key goes to whichever widget has the focus at that moment, as with a real keyboard, so the
// result depends on where the previous step left it.
void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

class TstLabelWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void batchWindow()
    {
        Env e;
        settings(e.db(), 3, "64", "8", false, false, false);
        // A batch left by an earlier showing goes when the window loads.
        labelState().batch.append({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")});
        frmLabels w;
        activate(w);
        QCOMPARE(labelState().batchCount(), 0);
        QCOMPARE(labelState().labelPrinterName(), QStringLiteral("file:labels.prn"));
        QCOMPARE(labelState().barcodePrinterName(), QStringLiteral("file:stickers.prn"));
        auto* code = control<QLineEdit>(w, "txtProductCode");
        auto* pack = control<QLineEdit>(w, "txtPackSize");
        auto* count = control<QLineEdit>(w, "txtNumStickers");
        // The code is checked as the focus leaves it: no pack size yet, so 1.
        typeInto(code, QStringLiteral("103"));
        // Tab is what sets off the check, since the code is looked up as the focus leaves its box.
        // The focus then lands on the sticker count, not on the pack size, which has been filled
        // in.
        key(Qt::Key_Tab);
        QCOMPARE(control<QLineEdit>(w, "txtProduct")->text(), QStringLiteral("Comb"));
        QCOMPARE(pack->text(), QStringLiteral("1"));
        QCOMPARE(count->text(), QStringLiteral("1"));
        QCOMPARE(QApplication::focusWidget(), count);
        typeInto(count, QStringLiteral("3"));
        // Add stores the three boxes as text in the shared batch, then clears code and pack size
        // and puts the count back to 1, ready for the next product.
        control<QPushButton>(w, "cmdAdd")->click();
        QCOMPARE(labelState().batchCount(), 1);
        QCOMPARE(labelState().batch.first().code, QStringLiteral("103"));
        QCOMPARE(labelState().batch.first().count, QStringLiteral("3"));
        QCOMPARE(labelState().batch.first().packSize, QStringLiteral("1"));
        QVERIFY(code->text().isEmpty() && pack->text().isEmpty());
        QCOMPARE(count->text(), QStringLiteral("1"));
        QVERIFY(control<QPushButton>(w, "cmdPrintTalkers")->isEnabled());
        QVERIFY(e.env.messages().boxes.isEmpty());

        // A sticker count that is no number keeps the focus.
        count->setFocus();
        typeInto(count, QStringLiteral("x"));
        key(Qt::Key_Tab);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid number of stickers"});
        QCOMPARE(QApplication::focusWidget(), count);
        // The bad count is replaced before going on, otherwise "x" would still be in the box when
        // Add is clicked for the limit.
        typeInto(count, QStringLiteral("1"));
        e.env.messages().clear();

        // 18 lines without small talkers; the 19th is refused.
        for (int i = 1; i < 18; ++i) labelState().batch.append({QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("6")});
        code->setText(QStringLiteral("102"));
        control<QPushButton>(w, "cmdAdd")->click();
        QCOMPARE(labelState().batchCount(), 18);
        QCOMPARE(e.env.messages().texts(), QStringList{"You have reached the maximum batch size"});

        // Preview draws the batch; closing the window keeps the batch.
        control<QPushButton>(w, "cmdPreview")->click();
        auto* preview = qobject_cast<frmBarcodePreview*>(WindowRegistry::instance().loaded(QStringLiteral("frmBarcodePreview")));
        QVERIFY(preview);
        QVERIFY(preview->isVisible());
        // The sheet is filled some time after the click, so the test lets events run until items
        // appear. The first is Comb because 103 was the first line added.
        QTRY_VERIFY(!preview->box()->sheet().items.isEmpty());
        QCOMPARE(preview->box()->sheet().items.first().text, QStringLiteral("Comb"));
        QVERIFY(!preview->box()->grab().isNull());
        w.close();
        // The batch lives in the shared label state, not in the window. Closing must not empty it,
        // as the preview may still be drawing it; the next load does that.
        QCOMPARE(labelState().batchCount(), 18);
    }

    // The batch's lines are listed under the buttons as they are added by
    // keys: code, the name and price the label prints, pack size and count;
    // a code without a stock line is listed as typed, with no name or price.
    // The list takes no focus, and the window's next load shows it empty.
    void batchList()
    {
        Env e;
        settings(e.db(), 3, "64", "8", false, false, false);
        // Held by pointer so that the first window can be destroyed halfway through, before a
        // second one loads.
        auto w = std::make_unique<frmLabels>();
        activate(*w);
        auto* grid = control<QTableWidget>(*w, "dgBatch");
        QCOMPARE(grid->rowCount(), 0);
        const auto addByKeys = [&](const QString& code, const QString& count) {
            typeInto(control<QLineEdit>(*w, "txtProductCode"), code);
            key(Qt::Key_Tab);
            auto* stickers = control<QLineEdit>(*w, "txtNumStickers");
            // The focus is set by hand because this helper also serves the unknown code 105, for
            // which the test makes no assumption about where Tab leads.
            stickers->setFocus();
            typeInto(stickers, count);
            key(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), control<QPushButton>(*w, "cmdAdd"));
            key(Qt::Key_Return);
            // After Return on Add the focus is back on the code box, so lines can be entered one
            // after another without the mouse.
            QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(*w, "txtProductCode"));
        };
        addByKeys(QStringLiteral("103"), QStringLiteral("2"));
        addByKeys(QStringLiteral("105"), QStringLiteral("1"));
        // The single message belongs to 105. It warns but does not stop the line, which the list
        // below still holds.
        QCOMPARE(e.env.messages().texts(), QStringList{"Product not found"});
        // The columns run code, name, pack size, price, count. For 105 the name and price stay
        // blank while pack size and count read 1.
        const QList<QStringList> expected{{"103", "Comb", "1", "3.00", "2"}, {"105", "", "1", "", "1"}};
        QCOMPARE(grid->rowCount(), int(expected.size()));
        QCOMPARE(grid->columnCount(), 5);
        // QTableWidget returns null for a cell that was not given an item, so the blank cells of
        // 105 need items too.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) QCOMPARE(grid->item(r, c)->text(), expected[r][c]);
        QCOMPARE(grid->focusPolicy(), Qt::NoFocus);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);

        w.reset();
        frmLabels again;
        activate(again);
        QCOMPARE(control<QTableWidget>(again, "dgBatch")->rowCount(), 0);
    }

    void emptyBatchPreview()
    {
        Env e;
        frmLabels w;
        activate(w);
        // With nothing in the batch the button stops at the message, and the registry must not
        // hold a preview window afterwards.
        control<QPushButton>(w, "cmdPreview")->click();
        QCOMPARE(e.env.messages().texts(), QStringList{"No batches to print"});
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("frmBarcodePreview")));
    }

    void documentWindow()
    {
        Env e;
        settings(e.db(), 3, "64", "8", false, false, false);
        auto& r = WindowRegistry::instance();
        // Opens the window by name and passes the document number along; the number is put in the
        // box as it stands.
        r.showHandingOver(kShelfTalker, LabelDocument{77});
        auto* w = qobject_cast<frmShelfTalker*>(r.loaded(QStringLiteral("frmShelfTalker")));
        QVERIFY(w && w->isVisible());
        auto* number = control<QLineEdit>(*w, "txtDocumentNo");
        QCOMPARE(number->text(), QStringLiteral("77"));
        QCOMPARE(labelState().labelPrinterName(), QStringLiteral("file:labels.prn"));
        // Asked for again while open: the same window with the new number.
        r.showHandingOver(kShelfTalker, LabelDocument{kDocument});
        // Comparing pointers shows that the second call reused the open window, where a new one
        // with the right number would otherwise look the same.
        QCOMPARE(r.loaded(QStringLiteral("frmShelfTalker")), w);
        QCOMPARE(number->text(), QString::number(kDocument));
        QVERIFY(control<QPushButton>(*w, "cmdPrintTalkers")->isVisible());

        number->setText(QStringLiteral("12%"));
        control<QPushButton>(*w, "cmdPreview")->click();
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Document No"});
        QVERIFY(!r.loaded(QStringLiteral("frmBarcodePreview")));

        number->setText(QString::number(kDocument));
        control<QPushButton>(*w, "cmdPreview")->click();
        // The accepted number is left in the shared label state, and the preview then draws that
        // document. The refused "12%" above opened no preview.
        QCOMPARE(labelState().previewTransNo, kDocument);
        auto* preview = qobject_cast<frmBarcodePreview*>(r.loaded(QStringLiteral("frmBarcodePreview")));
        QVERIFY(preview);
        QTRY_VERIFY(!preview->box()->sheet().items.isEmpty());
        QCOMPARE(preview->box()->sheet().items.first().text, QStringLiteral("Soap Bar"));
    }

    void settingsWindow()
    {
        Env e;
        settings(e.db(), 3, "64", "8", true, false, false, true);
        frmBarcodeSettings w;
        activate(w);
        QCOMPARE(control<QLineEdit>(w, "txtBarcodeHeight")->text(), QStringLiteral("15"));
        // Despite its name this box holds the label height, the 8 given to settings(); the test
        // with LABELHEIGHT set to NULL finds the same box empty.
        QCOMPARE(control<QLineEdit>(w, "txtLabelsPerPage")->text(), QStringLiteral("8"));
        QCOMPARE(control<QLineEdit>(w, "txtLabelWidth")->text(), QStringLiteral("64"));
        QCOMPARE(control<QLineEdit>(w, "txtBarCodesPerRow")->text(), QStringLiteral("3"));
        QVERIFY(control<QCheckBox>(w, "cheShowBarcode")->isChecked());
        QVERIFY(control<QCheckBox>(w, "chePrintSmallTalkers")->isChecked());
        QVERIFY(!control<QCheckBox>(w, "cheTextBarCodes")->isChecked());

        // Each size refused in turn sends the focus back to its own box.
        const char* sizes[] = {"txtBarcodeHeight", "txtBarcodeWidth", "txtLabelsPerPage", "txtLabelWidth", "txtBarCodesPerRow"};
        // Each pass spoils one box with "x" and fills the other four with 5, so the message and
        // the focus can come from that box alone. Comparing name with refused compares pointers,
        // which works because both come from the same array.
        for (const char* refused : sizes) {
            for (const char* name : sizes) control<QLineEdit>(w, name)->setText(name == refused ? QStringLiteral("x") : QStringLiteral("5"));
            // Starting from Save puts the focus outside the size boxes, so finding it in the
            // refused one proves that the refusal moved it.
            control<QPushButton>(w, "cmdSave")->setFocus();
            key(Qt::Key_F2);
            QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, refused));
        }
        QCOMPARE(e.env.messages().boxes.size(), 5);
        e.env.messages().clear();

        // A refused size: its message and the focus, nothing written.
        control<QLineEdit>(w, "txtLabelWidth")->setText(QStringLiteral("wide"));
        // The loop's last pass left "x" in this box. A valid 4 makes the width the one refused
        // value, and the database must still say 3: a single bad size holds back the good ones
        // too.
        control<QLineEdit>(w, "txtBarCodesPerRow")->setText(QStringLiteral("4"));
        key(Qt::Key_F2);
        QCOMPARE(e.env.messages().texts(), QStringList{"Invalid Label Width"});
        QCOMPARE(e.env.messages().titles(), QStringList{"Barcode Settings Error"});
        QCOMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "txtLabelWidth"));
        QCOMPARE(e.db().scalar("SELECT BARCODESPERROW FROM SETUP").toInt(), 3);
        e.env.messages().clear();

        control<QLineEdit>(w, "txtLabelWidth")->setText(QStringLiteral("70.5"));
        control<QCheckBox>(w, "cheTextBarCodes")->setChecked(true);
        // This save goes through the button, the earlier ones through F2, so both ways are
        // covered.
        control<QPushButton>(w, "cmdSave")->click();
        QCOMPARE(e.env.messages().texts(), QStringList{"Settings Saved"});
        QCOMPARE(e.db().scalar("SELECT BARCODESPERROW FROM SETUP").toInt(), 4);
        // Compared as quantities, so the check does not depend on how the database writes 70.5 as
        // text.
        QCOMPARE(Quantity::fromVariant(e.db().scalar("SELECT LABELWIDTH FROM SETUP")), *Quantity::parse("70.5"));
        QCOMPARE(e.db().scalar("SELECT ISTEXTLABEL FROM SETUP").toInt(), 1);
        QVERIFY(w.isVisible());
    }

    // A size without a value stops the opening with the error box.
    void settingsWithAnEmptySize()
    {
        Env e;
        // The barcode sizes are given values, so the label height is the size this statement
        // leaves without one. The barcode width still shows 50 after the error: boxes filled
        // before the stop keep their contents.
        e.db().execute("UPDATE SETUP SET LABELHEIGHT = NULL, BARCODEHEIGHT = 15, BARCODEWIDTH = 50");
        frmBarcodeSettings w;
        activate(w);
        QCOMPARE(e.env.messages().titles(), QStringList{"Application Error"});
        QCOMPARE(control<QLineEdit>(w, "txtBarcodeWidth")->text(), QStringLiteral("50"));
        QVERIFY(control<QLineEdit>(w, "txtLabelsPerPage")->text().isEmpty());
    }
};

}  // namespace tst_labelwindows

// The moc output follows because the test class with Q_OBJECT is defined in this .cpp and not in a
// header.
QM_TEST_MAIN(tst_labelwindows::TstLabelWindows)
#include "tst_labelwindows.moc"
