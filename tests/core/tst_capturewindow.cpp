// The kit's capture window on the offscreen platform: the labels above a
// lines grid sit over their columns and are never cut, at two fonts and two
// window sizes, as the grid scrolls and a column hides; the header's labels
// are whole and the window never opens smaller than its design; and the
// line-entry round: the code looked up on Enter and on leaving the box, Enter
// on an unchanged code moving on, a refused quantity taking the focus back
// with its text selected; a field of several controls standing whole
// side by side; controls tied to the lines' columns follow them.
#include "core/messages.h"
#include "core/ui/capturewindow.h"
#include "columnscheck.h"
#include "testmain.h"
#include "testsupport.h"
#include "windowtest.h"
#include "workarea.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QtTest>

namespace tst_capturewindow {

using namespace qm;
using test::control;

// A document window as the stock windows are made: a frame with the entry
// fields and its keys, the lines under their labels, a total beside them, the
// keys at the foot and the status line.
class frmSample : public ui::CaptureWindow {
    Q_OBJECT
public:
    QLineEdit* code;
    QLineEdit* full;
    QLineEdit* loose;
    QLineEdit* total;
    QLineEdit* vatCode;
    QLineEdit* vatPercent;
    QLabel* vatSign;
    QTableWidget* grid;
    std::unique_ptr<ui::CommandRow> frameKeys, keys;
    std::unique_ptr<ui::LineEntry> entry;
    QStringList lookedUp;
    int accepts = 0;

    QList<bool> entered;  // Enter of its own: whether the code had changed

    explicit frmSample(bool ownEnter = false) : CaptureWindow(QStringLiteral("frmSample"), QStringLiteral("Sample"))
    {
        setDesignSize(QSize(640, 480));
        QGroupBox* frame = addFrame(QStringLiteral("fmeEntry"));
        code = ui::namedEdit(frame, QStringLiteral("txtProduct"));
        full = ui::namedEdit(frame, QStringLiteral("txtQtyFull"));
        loose = ui::namedEdit(frame, QStringLiteral("txtQtyLoose"));
        addRow({{QStringLiteral("Product "), QStringLiteral("lblProduct"), code, 40, 2}}, frame);
        addRow({{QStringLiteral("Qty -Full "), QStringLiteral("lblQtyFull"), full, 10},
                {QStringLiteral("Qty -Loose "), QStringLiteral("lblQtyLoose"), loose, 10}},
               frame);
        vatCode = ui::namedEdit(frame, QStringLiteral("txtVATCode"));
        vatPercent = ui::namedEdit(frame, QStringLiteral("txtTaxPecent"));
        vatSign = ui::namedLabel(frame, QStringLiteral("%"), QStringLiteral("lblVATCode"), false);
        addRow({{QStringLiteral("VAT "), QStringLiteral("lblVAT"), ui::fieldGroup(frame, {{vatCode, 6}, {vatPercent, 6}, {vatSign, 0}})}},
               frame);
        frameKeys = addKeys({{QStringLiteral("&Accept (F3)"), QStringLiteral("CmdAccept"), [this] { ++accepts; }, Qt::Key_F3}}, frame);
        grid = new QTableWidget(3, 6, this);
        grid->setObjectName(QStringLiteral("dgCode"));
        static constexpr int kWidths[] = {750, 2650, 1300, 1800, 2160, 0};
        ui::setColumnTwips(grid, kWidths, ui::ZeroWidth::Hides);
        setLines(grid, {{0, QStringLiteral(" Code"), QStringLiteral("lblPCode")},
                        {1, QStringLiteral(" Description"), QStringLiteral("lblDesc")},
                        {2, QStringLiteral(" Quantity"), QStringLiteral("lblQuantity")},
                        {3, QStringLiteral("Unit Cost "), QStringLiteral("lblcost"), Qt::AlignRight},
                        {4, QStringLiteral("Total "), QStringLiteral("lbltotal"), Qt::AlignRight},
                        {5, QStringLiteral("Hidden"), QStringLiteral("lblHidden")}});
        total = ui::namedEdit(this, QStringLiteral("TxtReceivedTot"));
        addTotal({QStringLiteral(" Total "), QStringLiteral("lblTotal"), total, 14});
        keys = addKeys({{QStringLiteral("&Save (F2)"), QStringLiteral("CmdSave"), [] {}, Qt::Key_F2},
                        {QStringLiteral("&Close (F7)"), QStringLiteral("CmdClose"), [this] { close(); }, Qt::Key_F7}});
        addStatusLine()->say(QStringLiteral("ready"));
        entry = std::make_unique<ui::LineEntry>(ui::LineEntrySetup{
            .code = code,
            .lookUp = [this] { lookedUp << code->text(); },
            .enter = ownEnter ? std::function<void()>([this] { entered << entry->codeChanged(); }) : std::function<void()>(),
            .full = full,
            .checkFull = [this] {
                if (full->text().toInt() > 0) return ui::Leave::Taken;
                full->setText(QStringLiteral("1"));
                return ui::Leave::Refused;
            },
            .loose = loose,
        });
    }
};

void activate(QWidget& w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Each label of the grid's columns over its column: the same x (within a
// pixel) and width, never narrower than its text; the hidden column's label
// hidden.
void checkLabelsOverColumns(frmSample& w, const char* where)
{
    for (int c = 0; c < 5; ++c) QVERIFY2(w.columnLabels()->label(c)->isVisible(), where);
    const QStringList off = test::offTheirColumns(w);
    QVERIFY2(off.isEmpty(), qPrintable(QLatin1String(where) + QStringLiteral(": ") + off.join(QStringLiteral("; "))));
    QVERIFY2(!w.columnLabels()->label(5)->isVisible(), where);  // over a hidden column
}

class TstCaptureWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // At the usual font and at a large one, in the design size and a large
    // window, each column's label sits over it and shows its whole text; so do
    // the header's labels and the key bar's captions, and the grid shows its
    // columns whole.
    void theLabelsSitOverTheirColumnsUncutAtAnyFontOrSize()
    {
        const QFont usual = QApplication::font();
        for (const int points : {usual.pointSize() > 0 ? usual.pointSize() : 9, 20}) {
            QFont f = usual;
            f.setPointSize(points);
            QApplication::setFont(f);
            for (const QSize size : {QSize(640, 480), QSize(1600, 1000)}) {
                frmSample w;
                w.resize(size);
                activate(w);
                QTest::qWait(20);
                const QByteArray where = QByteArray::number(points) + "pt, " + QByteArray::number(size.width()) + "x" +
                                         QByteArray::number(size.height());
                test::saveShot(w, QStringLiteral("capture-%1pt-%2x%3").arg(points).arg(size.width()).arg(size.height()));
                checkLabelsOverColumns(w, where.constData());
                QVERIFY(w.width() >= 640 && w.height() >= 480);
                int columns = 0;
                for (int c = 0; c < 5; ++c) columns += w.grid->horizontalHeader()->sectionSize(c);
                QVERIFY2(w.grid->viewport()->width() >= columns, where.constData());
                for (QLabel* l : w.findChildren<QLabel*>())
                    if (l->isVisible() && !l->text().isEmpty())
                        QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->objectName() + QStringLiteral(" cut at ") + where));
                for (QPushButton* b : w.findChildren<QPushButton*>())
                    QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->objectName() + QStringLiteral(" cut at ") + where));
                // A resize keeps them over their columns.
                w.resize(w.size() + QSize(120, 40));
                QTest::qWait(20);
                checkLabelsOverColumns(w, "resized");
            }
        }
        QApplication::setFont(usual);
    }

    // A column widened or scrolled aside takes its label with it.
    void theLabelsFollowAColumnResizedOrScrolled()
    {
        frmSample w;
        activate(w);
        w.grid->horizontalHeader()->resizeSection(1, 400);
        checkLabelsOverColumns(w, "widened");
        w.resize(w.minimumSize());
        w.grid->setMinimumWidth(0);
        w.grid->setFixedWidth(300);
        QTest::qWait(20);
        w.grid->horizontalScrollBar()->setValue(w.grid->horizontalScrollBar()->maximum());
        const int viewportX = w.grid->viewport()->mapTo(&w, QPoint()).x();
        QLabel* last = w.columnLabels()->label(4);
        QCOMPARE(last->mapTo(&w, QPoint()).x(), viewportX + w.grid->horizontalHeader()->sectionViewportPosition(4));
    }

    // A panel covering the lines or the header stays over them, whole, as
    // the window is resized.
    void aCoverStaysOverItsPart()
    {
        frmSample w;
        auto* overLines = ui::framedPanel(&w, QStringLiteral("fmeOverLines"));
        auto* overHeader = ui::framedPanel(&w, QStringLiteral("fmeOverHeader"));
        w.setCover(overLines, ui::CaptureWindow::Covers::Lines);
        w.setCover(overHeader, ui::CaptureWindow::Covers::Header);
        activate(w);
        QVERIFY(!overLines->isVisible());
        overLines->show();
        overHeader->show();
        for (const QSize size : {QSize(700, 500), QSize(1200, 900)}) {
            w.resize(size);
            QTest::qWait(20);
            QCOMPARE(overLines->geometry(), w.grid->geometry().united(w.columnLabels()->geometry()));
            const QRect frame = control<QGroupBox>(w, "fmeEntry")->geometry();
            QVERIFY(overHeader->geometry().contains(frame));
            QVERIFY(overHeader->geometry().bottom() < w.columnLabels()->geometry().top());
        }
    }

    // The number prompt laid over a window opens at least at its design
    // size and grows to a longer title or a larger font: nothing in it cut.
    void theNumberPromptHoldsItsTextsWhole()
    {
        const QFont usual = QApplication::font();
        for (const int points : {0, 20}) {
            if (points) {
                QFont f = usual;
                f.setPointSize(points);
                QApplication::setFont(f);
            }
            QWidget w;
            w.resize(640, 480);
            auto* units = ui::namedEdit(&w, QStringLiteral("txtUnits"));
            auto* other = ui::namedEdit(&w, QStringLiteral("txtOther"));
            const ui::NumberPrompt p = ui::NumberPrompt::make(&w, QStringLiteral("picPrompt"), QStringLiteral("fmePrompt"),
                                                              QStringLiteral("lblTitle"), QStringLiteral("Number of Units "),
                                                              QStringLiteral("lblUnits"), {units, other});
            p.place(QPoint(150, 120), QSize(260, 110));
            other->hide();
            activate(w);
            QCOMPARE(p.panel->pos(), QPoint(150, 120));
            QVERIFY(p.panel->width() >= 260 && p.panel->height() >= 110);
            QCOMPARE(p.caption->buddy(), units);
            p.title->setText(QStringLiteral("Compound units to de-manufacture now"));
            // The prompt grows from the event loop: on a busy machine give it time.
            (void)QTest::qWaitFor([&] { return p.title->width() >= p.title->sizeHint().width(); }, 2000);
            test::saveShot(w, QStringLiteral("numberprompt-%1pt").arg(points));
            for (QLabel* l : {p.title, p.caption})
                QVERIFY2(l->width() >= l->sizeHint().width() && l->height() >= l->sizeHint().height(),
                         qPrintable(l->objectName() + QStringLiteral(" cut %1x%2 < %3x%4 panel %5x%6 min %7x%8").arg(l->width()).arg(l->height()).arg(l->sizeHint().width()).arg(l->sizeHint().height()).arg(p.panel->width()).arg(p.panel->height()).arg(p.panel->minimumWidth()).arg(p.panel->minimumHeight())));
            QVERIFY(p.panel->rect().contains(p.frame->geometry()));
            QVERIFY2(w.rect().contains(p.panel->geometry()), "the prompt out of the window");
            QVERIFY(p.frame->rect().contains(units->geometry()));
        }
        QApplication::setFont(usual);
    }

    // Controls tied to the lines' columns (an entry row over them, totals
    // under them) keep their column's x and width as the window is resized,
    // a column widened and the grid scrolled; the row over the lines sits
    // between the labels and the grid, the row under them below the grid.
    void controlsFollowTheirColumns()
    {
        frmSample w;
        auto* date = ui::namedEdit(&w, QStringLiteral("txtDate"));
        auto* qty = ui::namedEdit(&w, QStringLiteral("txtQty"));
        auto* sum = ui::namedEdit(&w, QStringLiteral("txtSum"));
        ui::ColumnControls* above = w.addColumnRow({{1, date}, {2, qty}}, ui::CaptureWindow::ColumnRow::AboveLines);
        ui::ColumnControls* under = w.addColumnRow({{4, sum}}, ui::CaptureWindow::ColumnRow::UnderLines);
        activate(w);
        const auto check = [&](const char* where) {
            // The controls follow from the event loop: on a busy machine give
            // them time to reach their columns and rows.
            QTest::qWait(20);
            (void)QTest::qWaitFor(
                [&] {
                    return w.grid->geometry().bottom() < under->geometry().top() && above->geometry().bottom() < w.grid->geometry().top()
                           && date->mapTo(&w, QPoint()).x()
                                  == w.grid->viewport()->mapTo(&w, QPoint()).x() + w.grid->horizontalHeader()->sectionViewportPosition(1);
                },
                2000);
            QHeaderView* header = w.grid->horizontalHeader();
            const int viewportX = w.grid->viewport()->mapTo(&w, QPoint()).x();
            for (const auto& [column, box] : {std::pair{1, date}, std::pair{2, qty}, std::pair{4, sum}}) {
                QVERIFY2(box->isVisible(), where);
                QCOMPARE(box->mapTo(&w, QPoint()).x(), viewportX + header->sectionViewportPosition(column));
                QCOMPARE(box->width(), header->sectionSize(column));
            }
            QVERIFY2(w.columnLabels()->geometry().bottom() < above->geometry().top(), where);
            QVERIFY2(above->geometry().bottom() < w.grid->geometry().top(), where);
            QVERIFY2(w.grid->geometry().bottom() < under->geometry().top(), where);
            QVERIFY2(date->height() >= date->sizeHint().height(), where);
        };
        check("opened");
        w.resize(QSize(1200, 900));
        check("resized");
        w.grid->horizontalHeader()->resizeSection(1, 300);
        check("widened");
        w.resize(w.minimumSize());
        w.grid->setMinimumWidth(0);
        w.grid->setFixedWidth(300);
        w.grid->horizontalScrollBar()->setValue(w.grid->horizontalScrollBar()->maximum());
        check("scrolled");
    }

    // The round: Enter looks a changed code up, and on the code as it was
    // looked up moves on to the quantity; leaving the box with a changed
    // code looks it up, with the same code or an empty box nothing.
    void theCodeIsLookedUpOnEnterAndOnLeaving()
    {
        frmSample w;
        activate(w);
        test::typeInto(w.code, QStringLiteral("aspirin"));
        QTest::keyClick(w.code, Qt::Key_Return);
        QCOMPARE(w.lookedUp, QStringList{QStringLiteral("aspirin")});
        w.entry->setLookedUp(QStringLiteral("Aspirin 300mg"));
        w.code->setText(QStringLiteral("ASPIRIN 300MG"));
        QTest::keyClick(w.code, Qt::Key_Return);
        QCOMPARE(w.lookedUp.size(), 1);
        QVERIFY(w.full->hasFocus());

        w.full->setText(QStringLiteral("2"));  // a quantity its check takes
        test::typeInto(w.code, QStringLiteral("panado"));
        QTest::keyClick(w.code, Qt::Key_Tab);
        QCOMPARE(w.lookedUp.last(), QStringLiteral("panado"));
        w.code->setFocus();
        QTest::keyClick(w.code, Qt::Key_Tab);  // the text it was entered with
        w.code->setFocus();
        w.code->clear();
        QTest::keyClick(w.code, Qt::Key_Tab);  // empty
        QCOMPARE(w.lookedUp.size(), 2);
    }

    // A quantity refused on leaving its box takes the focus back with the
    // text the check put there selected; the loose box entered empty shows 0.
    void aRefusedQuantityTakesTheFocusBackSelected()
    {
        frmSample w;
        activate(w);
        test::typeInto(w.full, QStringLiteral("x"));
        QTest::keyClick(w.full, Qt::Key_Tab);
        QTest::qWait(10);
        QVERIFY(w.full->hasFocus());
        QCOMPARE(w.full->text(), QStringLiteral("1"));
        QCOMPARE(w.full->selectedText(), QStringLiteral("1"));

        test::typeInto(w.full, QStringLiteral("3"));
        w.loose->clear();
        QTest::keyClick(w.full, Qt::Key_Tab);
        QVERIFY(w.loose->hasFocus());
        QCOMPARE(w.loose->text(), QStringLiteral("0"));
        QCOMPARE(w.loose->selectedText(), QStringLiteral("0"));
    }

    // The controls of a field group stand in their order on one line, none
    // over the next, the boxes as wide as their characters at the font they
    // have and the sign's text whole, at the usual font and a large one.
    void aFieldGroupStandsWholeSideBySide()
    {
        const QFont usual = QApplication::font();
        for (const int points : {usual.pointSize() > 0 ? usual.pointSize() : 9, 20}) {
            QFont f = usual;
            f.setPointSize(points);
            QApplication::setFont(f);
            frmSample w;
            activate(w);
            QTest::qWait(20);
            const QByteArray where = QByteArray::number(points) + "pt";
            const auto rect = [&w](QWidget* c) { return QRect(c->mapTo(&w, QPoint()), c->size()); };
            const QRect code = rect(w.vatCode), percent = rect(w.vatPercent), sign = rect(w.vatSign);
            QVERIFY2(code.right() < percent.left() && percent.right() < sign.left(), where.constData());
            QVERIFY2(code.center().y() == percent.center().y(), where.constData());
            for (QLineEdit* box : {w.vatCode, w.vatPercent})
                QVERIFY2(box->width() >= box->fontMetrics().averageCharWidth() * 6, qPrintable(box->objectName() + " at " + where));
            QVERIFY2(w.vatSign->width() >= w.vatSign->sizeHint().width(), where.constData());
            // The group stands after its caption.
            QVERIFY2(rect(control<QLabel>(w, "lblVAT")).right() < code.left(), where.constData());
        }
        QApplication::setFont(usual);
    }

    // Delete takes the current line off and Enter changes it, each handed
    // its row: after Enter the row is current again and the focus is back
    // in the code box; without a current line neither runs.
    void theGridKeysActOnTheCurrentLine()
    {
        frmSample w;
        QList<int> removed, changed;
        w.setLineKeys([&](int row) { removed << row; }, [&](int row) { changed << row; }, w.code);
        activate(w);
        w.grid->setFocus();
        w.grid->setCurrentIndex(QModelIndex());
        QTest::keyClick(w.grid, Qt::Key_Delete);
        QTest::keyClick(w.grid, Qt::Key_Return);
        QVERIFY(removed.isEmpty() && changed.isEmpty());
        w.grid->setCurrentIndex(w.grid->model()->index(1, 2));
        QTest::keyClick(w.grid, Qt::Key_Return);
        QCOMPARE(changed, QList<int>{1});
        QCOMPARE(w.grid->currentIndex().row(), 1);
        QCOMPARE(w.grid->currentIndex().column(), 0);
        QVERIFY(w.code->hasFocus());
        w.grid->setFocus();
        w.grid->setCurrentIndex(w.grid->model()->index(2, 0));
        QTest::keyClick(w.grid, Qt::Key_Delete);
        QCOMPARE(removed, QList<int>{2});
    }

    // A window's own Enter replaces the look-up or the move on, and is told
    // which the text wants; leaving the box still looks a changed code up.
    void aWindowsOwnEnterRunsInsteadOfTheRound()
    {
        frmSample w(true);
        activate(w);
        test::typeInto(w.code, QStringLiteral("aspirin"));
        QTest::keyClick(w.code, Qt::Key_Return);
        w.entry->setLookedUp(QStringLiteral("aspirin"));
        QTest::keyClick(w.code, Qt::Key_Return);
        QCOMPARE(w.entered, (QList<bool>{true, false}));
        QVERIFY(w.lookedUp.isEmpty());
        QVERIFY(w.code->hasFocus());
        test::typeInto(w.code, QStringLiteral("panado"));
        QTest::keyClick(w.code, Qt::Key_Tab);
        QCOMPARE(w.lookedUp, QStringList{QStringLiteral("panado")});
    }

    // Closing with lines not saved asks once and leaves them only on Yes;
    // without lines nothing is asked.
    void leavingLinesAsksFirst()
    {
        auto boxes = std::make_shared<test::ScriptedMessages>();
        setMessageService(boxes);
        QVERIFY(ui::mayLeaveLines(0));
        QVERIFY(boxes->boxes.isEmpty());
        boxes->answer(MsgAnswer::No);
        QVERIFY(!ui::mayLeaveLines(2));
        boxes->answer(MsgAnswer::Yes);
        QVERIFY(ui::mayLeaveLines(2));
        setMessageService(nullptr);
        QCOMPARE(boxes->texts(), QStringList(2, QStringLiteral("The you have unprocessed items. Do still want to exit")));
        QCOMPARE(boxes->titles(), QStringList(2, QStringLiteral("Stoking Operations")));
    }

    // A grid made by the window and controls sharing one place: the grid
    // shows its model in the widths given, its zero-width column hidden and
    // the labels over the columns; the shared place holds its controls side
    // by side, each as wide as its characters, the row's label before them.
    void aGridMadeHereAndControlsSharingAPlace()
    {
        struct frmMade : ui::CaptureWindow {
            QStandardItemModel model{2, 3};
            QTableView* grid;
            QLineEdit *a, *b;
            frmMade() : CaptureWindow(QStringLiteral("frmMade"), QStringLiteral("Made"))
            {
                setDesignSize(QSize(500, 400));
                QGroupBox* frame = addFrame(QStringLiteral("fmeEntry"));
                a = ui::namedEdit(frame, QStringLiteral("txtVATCode"));
                b = ui::namedEdit(frame, QStringLiteral("txtTaxPecent"));
                addRow({{QStringLiteral("VAT Code"), QStringLiteral("lblVAT"), ui::fieldGroup(frame, {{a, 5}, {b, 8}})}}, frame);
                static constexpr int kWidths[] = {750, 1500, 0};
                grid = addLines(QStringLiteral("dgCode"), &model, kWidths,
                                {{0, QStringLiteral(" Code"), QStringLiteral("lblCode")}, {1, QStringLiteral(" Name"), QStringLiteral("lblName")}},
                                ui::ZeroWidth::Hides);
            }
        } w;
        activate(w);
        QCOMPARE(w.grid, w.lines());
        QCOMPARE(w.grid->objectName(), QStringLiteral("dgCode"));
        QCOMPARE(w.grid->model(), &w.model);
        QVERIFY(w.grid->isColumnHidden(2) && !w.grid->isColumnHidden(1));
        QVERIFY(!w.grid->horizontalHeader()->isVisible());
        QCOMPARE(w.columnLabels()->label(1)->mapTo(&w, QPoint()).x(),
                 w.grid->viewport()->mapTo(&w, QPoint()).x() + w.grid->horizontalHeader()->sectionViewportPosition(1));
        QVERIFY(w.b->width() > w.a->width());
        QCOMPARE(w.a->geometry().top(), w.b->geometry().top());
        QVERIFY(w.a->mapTo(&w, QPoint()).x() + w.a->width() <= w.b->mapTo(&w, QPoint()).x());
        QLabel* caption = control<QLabel>(w, "lblVAT");
        QVERIFY(caption->mapTo(&w, QPoint()).x() + caption->width() <= w.a->mapTo(&w, QPoint()).x());
    }

    // A stretching column takes the room the other columns leave, at any
    // size and font, and is never narrower than its design width or its
    // label; a column too narrow for the box tied to it (a whole date, a
    // list's choice and its arrow) is widened to it at a large font.
    void aStretchingColumnAndBoxesWiderThanTheirColumns()
    {
        for (const int points : {0, 20}) {
            test::AppFont font(points);
            for (const QSize size : {QSize(640, 480), QSize(1600, 1000)}) {
                frmSample w;
                const int design = w.grid->horizontalHeader()->sectionSize(1);
                ui::stretchColumn(w.grid, 1);
                auto* date = ui::namedEdit(&w, QStringLiteral("txtDate"));
                date->setInputMask(QStringLiteral("99/99/9999"));
                date->setText(QStringLiteral("28/12/2026"));
                auto* type = new QComboBox(&w);
                type->setObjectName(QStringLiteral("cboType"));
                type->addItems({QStringLiteral("GL"), QStringLiteral("AR")});
                w.addColumnRow({{2, date}, {0, type}}, ui::CaptureWindow::ColumnRow::AboveLines);
                w.resize(size);
                activate(w);
                QTest::qWait(20);
                const QByteArray where = QByteArray::number(points) + "pt, " + QByteArray::number(size.width());
                const QStringList off = test::offTheirColumns(w);
                QVERIFY2(off.isEmpty(), qPrintable(QLatin1String(where) + ": " + off.join("; ")));
                QCOMPARE(test::columnsEnd(w.grid), w.grid->viewport()->width());
                QVERIFY2(w.grid->horizontalHeader()->sectionSize(1) >= design, where.constData());
                QVERIFY2(type->width() >= type->minimumSizeHint().width(), where.constData());
                // Made as small as it may be, the stretching column keeps its design width.
                w.resize(w.minimumSize());
                QTest::qWait(20);
                QVERIFY2(w.grid->horizontalHeader()->sectionSize(1) >= design, where.constData());
                QVERIFY2(test::offTheirColumns(w).isEmpty(), qPrintable(QLatin1String(where) + ": " + test::offTheirColumns(w).join("; ")));
            }
        }
    }

    // A document window opening in a work area with less room than its
    // design size takes the area's room: its frame inside the area, the key
    // bar and status line whole in it, the lines giving way (down to a few
    // rows, not below); where the area has room it opens at its design size.
    void aDocumentWindowTakesNoMoreThanTheWorkArea()
    {
        auto& r = WindowRegistry::instance();
        r.registerWindow(QStringLiteral("frmSample"), [] { return new frmSample; });
        for (const QSize main : {QSize(1000, 700), QSize(800, 430)}) {
            test::WorkArea area;
            area.main.resize(main);
            QApplication::processEvents();
            QWidget* w = area.open(QStringLiteral("frmSample"), "txtProduct");
            QVERIFY(w);
            auto* sample = qobject_cast<frmSample*>(w);
            QApplication::processEvents();
            // The frame fits the area from the event loop: on a busy machine
            // give it time.
            (void)QTest::qWaitFor([&] { return area.mdi->viewport()->rect().contains(w->parentWidget()->geometry()); }, 2000);
            const QRect room = area.mdi->viewport()->rect();
            QVERIFY2(room.contains(w->parentWidget()->geometry()), qPrintable(QStringLiteral("%1 x %2").arg(main.width()).arg(main.height())));
            for (QPushButton* b : sample->keys->buttons()) {
                const QRect inArea(b->mapTo(area.mdi->viewport(), QPoint()), b->size());
                QVERIFY2(room.contains(inArea), qPrintable(b->objectName()));
            }
            const int row = sample->grid->verticalHeader()->defaultSectionSize();
            QVERIFY(sample->grid->height() >= 3 * row);
            if (main.height() >= 700) QVERIFY(w->height() >= 480);
            else QVERIFY(w->height() < 480);
        }
    }
};

}  // namespace tst_capturewindow

QM_TEST_MAIN(tst_capturewindow::TstCaptureWindow)
#include "tst_capturewindow.moc"
