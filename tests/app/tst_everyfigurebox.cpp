// Every registered window, on the demo shop: no box that takes a figure (an
// amount of money, a quantity, a cost, a count, a percentage, a mark-up, an
// exchange rate, a pack size, a document's or a record's number, a type's
// number, a number of days) takes one beyond its kind's limit
// (core/figures.h).
//
// Every box a window shows that reads as one (by its name: a quantity, an
// amount, a cost, a price, a count, a float, a tender, a payment, a debit,
// a credit; a percentage, a discount, an interest, a mark-up, a rate, a
// round-up factor, a pack size, a transaction number; a number of days or
// copies, a label's size, a script's number) carries its limit,
// also where it is out of sight or waits for a product as the window opens;
// the few that hold other figures (a unit of measure) or whose figure another
// rule bounds are named with the reason. Every box with a limit, in sight
// or not, is refused in its own words: its label's caption or the words it
// was given, never "The figure". Into every one the operator can
// reach as the window opens, four 13-digit scans are typed, each with
// Enter, as a scanner types them after a save: each is refused once, in the
// box's words ("... must not be above ..."), and the keys stay in the box
// with the scan selected, so the next scan replaces it. The save keys typed
// then (F2, Alt+S) save nothing: no table has a row more or less, and no
// counter, setting, price or balance moved.
#include "core/figures.h"
#include "core/messages.h"
#include "core/ui/figurebox.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "answeredboxes.h"
#include "everywindow.h"
#include "keysafterasave.h"
#include "testmain.h"
#include "testsupport.h"
#include "userpace.h"

#include <QApplication>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace tst_everyfigurebox {

using namespace qm;

// The scans of a scanner's four next codes, as a hurried cashier or a
// scanner types them into whatever box has the keys.
const QStringList kScans{QStringLiteral("2000000000268"), QStringLiteral("2000000001234"), QStringLiteral("2000000001784"),
                         QStringLiteral("6001234567890")};

// A box's name that reads as a figure: an amount, a quantity, a cost or a
// count (an account, an id, a number, a type, a rate, a name or a code is
// none of those), or a percentage, a mark-up, a rate, a pack size or a
// transaction's number.
bool readsAsFigure(const QString& name)
{
    static const QRegularExpression share(QStringLiteral("percent|pecent|markup|discount|interest|exchangerate|^txtrate$|roundoff|"
                                                         "packsize|transno$|days$|copies$|height$|width$|perrow$|perpage$|"
                                                         "tenderexchange$|scriptno$"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (share.match(name).hasMatch()) return true;
    static const QRegularExpression figure(QStringLiteral("qty|quantity|amount|amt|cost|price|selling|(?<!ac)count|float|tender$|tendered|"
                                                          "paid|paying|payment|debit|credit|units|loose|fullpacks|banked|balance|"
                                                          "awarded|claimed|stickers|reorder|needed|limit|total|points|value"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression other(QStringLiteral("((?<!pa)id|no|type|exchange|rate|name|code)\\d*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return figure.match(name).hasMatch() && !other.match(name).hasMatch();
}

// The boxes whose names read as a figure but hold something else, or whose
// figure another rule bounds, and why.
bool holdsAnotherFigure(const QString& window, const QString& box)
{
    static const QStringList others{
        // The till's own quantity rule: at most 99,999 units ("Qty must not
        // be above 99,999"), tested with the till.
        QStringLiteral("frmItemDetail txtQty"),
        QStringLiteral("frmQuatation txtQty"),
        QStringLiteral("frmReQTY txtQTY"),
        QStringLiteral("frmSalesReturn txtReturnQty"),
        // At most what the line was sold at: more is refused and the sold
        // price kept.
        QStringLiteral("frmSalesReturn txtReturnPrice"),
        // Shown, or filled by the program and disabled; nothing reads a
        // figure typed there.
        QStringLiteral("frmCOD txtNeeded"),
        QStringLiteral("frmMNUOrderManufacturing txtLineTotal"),
        QStringLiteral("frmDebtorManagement txtCreditLimit"),
        QStringLiteral("frmDebtorManagement txtCreditLimit2"),
        QStringLiteral("frmAccPayments txtClaimed"),
        QStringLiteral("frmAccPayments txtTotal"),
        QStringLiteral("frmCycleCountCapture txtSysQty"),
        QStringLiteral("frmCycleCountCapture txtPackSize"),
        QStringLiteral("frmQuatation txtPackSize"),
        // A percentage whose own rule refuses or puts back one beyond it in
        // the Part's words: a promotion's discount outside 0-100 as the box
        // is left; a VAT rate outside 0-100 by the save (five characters:
        // no scan); a tender's discount above 99 put back to 0, a command
        // given from it told the most allowed; a goods received note's
        // discount above 100 put back as the box is left (no command reads
        // it); a debtor discount above 30 refused by the run.
        QStringLiteral("frmSalesPromotions txtMarkUp"),
        QStringLiteral("frmVATCodes TxtTaxAmt"),
        QStringLiteral("frmTenderExchange txtDiscount"),
        QStringLiteral("frmReceive txtDiscount"),
        QStringLiteral("frmDebtorDiscount txtDiscount"),
        // The unit of measure (text: "ml", "tabs").
        QStringLiteral("frmProducts txtUnitSize"),
        // A report's range of supplier codes.
        QStringLiteral("frmAccDebtorCreditorReports txtCreditorFrom"),
        QStringLiteral("frmAccDebtorCreditorReports txtCreditorTo"),
    };
    return others.contains(window + QLatin1Char(' ') + box) || others.contains(QStringLiteral("* ") + box);
}

// A box the operator types into: shown as the window opens or not, not
// read-only, not a holder of a value the window keeps out of sight.
bool typedInto(const QLineEdit* e) { return !e->isReadOnly() && e->focusPolicy() != Qt::NoFocus && !e->isHidden(); }

bool usable(const QWidget* w) { return w->isVisible() && w->isEnabled(); }

QWidget* openWindow(const QString& name) { return test::openRegisteredWindow(name); }
void closeAll() { test::closeAllWindows(); }

class tst_EveryFigureBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyFigureBoxRefusesFourScans();
    void theKeysComeBackFromTheRefusalsBox();
};

void tst_EveryFigureBox::everyFigureBoxRefusesFourScans()
{
    test::EveryWindowShop shop;
    DbConnection& db = shop.env.db();
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    test::AnswerNothing closer;
    QStringList faults;
    int limited = 0, scanned = 0;
    for (const QString& name : test::registeredWindowNames()) {
        // (A key may close the window: it is gone once the registry deletes it.)
        const QPointer<QWidget> w = openWindow(name);
        if (!w) continue;
        std::optional<QStringList> before;  // the database before the window's first scan
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            if (!w) break;
            const QString where = name + QLatin1Char(' ') + box->objectName();
            const std::optional<Figure> kind = ui::figureOf(box);
            // Every limited box, shown or not, is refused in its own words:
            // the operator's caption beside it, never "The figure".
            if (kind && ui::figureWords(box).isEmpty())
                faults << where + QStringLiteral(": refused as \"The figure\", no caption or words of its own");
            if (!typedInto(box) || box->objectName().isEmpty()) continue;
            if (!kind) {
                if (readsAsFigure(box->objectName()) && !holdsAnotherFigure(name, box->objectName()))
                    faults << where + QStringLiteral(": takes a figure without its limit");
                continue;
            }
            ++limited;
            if (!usable(box) || !w->isVisible()) continue;
            // Four scans, each with Enter, into the box with the keys.
            box->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            if (QApplication::focusWidget() != box) continue;  // the window keeps the keys elsewhere as it opens
            ++scanned;
            if (!before) before = test::keysafterasave::written(db, {});
            box->selectAll();
            QString refused;  // the text the box last refused
            for (const QString& code : kScans) {
                // What a box that holds fewer characters keeps of it.
                const QString scan = code.left(box->maxLength());
                boxes->clear();
                // As a scanner types into the box a user left the keys in:
                // each key once the window has taken the one before and what
                // it set off (a refusal, the scan selected again) has come.
                test::userpace::type(code);
                // A box that holds fewer characters than a scan keeps what
                // fits; within the limit, that is the box's own rule.
                if (!typedBeyondLimit(*kind, box->text())) {
                    if (box->maxLength() >= code.size())
                        faults << where + QStringLiteral(" \"") + scan + QStringLiteral("\": not typed (") + box->text() + QLatin1Char(')');
                    break;
                }
                test::userpace::press(Qt::Key_Return);
                const QString said = boxes->texts().join(QLatin1Char('|'));
                // In the box's words: its caption, or the words it was given.
                const bool inItsWords = said == beyondLimitText(ui::figureWords(box), *kind);
                // A box that keeps the same text it refused (the start of
                // the next scan, where it holds fewer characters) says
                // nothing again.
                if (scan == refused) {
                    if (!boxes->boxes.isEmpty()) faults << where + QStringLiteral(" \"") + scan + QStringLiteral("\": refused twice (") + said + QLatin1Char(')');
                } else if (boxes->boxes.size() != 1 || !inItsWords)
                    faults << where + QStringLiteral(" \"") + scan + QStringLiteral("\": not refused once in words (") + said + QLatin1Char(')');
                if (!w || !w->isVisible() || QApplication::focusWidget() != box) {
                    faults << where + QStringLiteral(" \"") + scan + QStringLiteral("\": the keys left the box");
                    break;
                }
                refused = scan;
                if (box->text() != scan || box->selectedText() != scan)
                    faults << where + QStringLiteral(" \"") + scan + QStringLiteral("\": the scan is not in the box, selected (") + box->text() +
                                  QLatin1Char(')');
            }
            // The save keys typed on, the scan still in the box, save nothing.
            if (w && w->isVisible() && QApplication::focusWidget() == box && typedBeyondLimit(*kind, box->text())) {
                test::userpace::press(Qt::Key_F2);
                if (w && w->isVisible() && QApplication::focusWidget() == box) test::userpace::press(Qt::Key_S, Qt::AltModifier);
            }
            if (!w) break;
            ui::testing::forgetRefusals(w);
            box->clear();
        }
        if (before && test::keysafterasave::written(db, {}) != *before)
            faults << name + QStringLiteral(": the scans and the save keys wrote to the database");
        closeAll();
    }
    closer.stop();
    qInfo("%d boxes with a limit, %d given four scans", limited, scanned);
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}


// Every figure box the operator reaches as a registered window opens, a scan
// in it and Tab: the box the program shows ("... must not be above ..."),
// answered with Enter, is the only one, and the keys come back to the box
// with the scan selected. The box Tab moved on to, which the closing box
// hands the keys to first, is not left: no hook of it works on the scan (a
// second box, another box's text changed). The next figure typed replaces
// the scan.
void tst_EveryFigureBox::theKeysComeBackFromTheRefusalsBox()
{
    test::EveryWindowShop shop;
    const auto boxes = std::make_shared<test::AnsweredBoxes>();
    setMessageService(boxes);
    const auto scripted = qScopeGuard([] { setMessageService(std::make_shared<test::ScriptedMessages>()); });
    QStringList faults;
    int tried = 0;
    const QString scan = kScans.first();
    // What a window asks as it opens or as a box takes the keys is answered
    // (the refusal's box by its key, or as by Esc).
    test::AnswerNothing closer;
    for (const QString& name : test::registeredWindowNames()) {
        // (A key may close the window: it is gone once the registry deletes it.)
        const QPointer<QWidget> w = openWindow(name);
        if (!w) continue;
        // A prompt that is a modal window of its own is answered so too.
        if (w->window()->isModal()) {
            closeAll();
            continue;
        }
        for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
            if (!w) break;
            const std::optional<Figure> kind = ui::figureOf(box);
            if (!kind || !typedInto(box) || box->objectName().isEmpty() || !usable(box) || !w->isVisible()) continue;
            if (box->maxLength() < scan.size()) continue;
            box->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            if (QApplication::focusWidget() != box) continue;
            ++tried;
            const QString where = name + QLatin1Char(' ') + box->objectName();
            box->selectAll();
            test::userpace::type(scan);
            // The window's other boxes as they were before the box was left.
            QMap<QLineEdit*, QString> others;
            for (QLineEdit* e : w->findChildren<QLineEdit*>())
                if (e != box) others.insert(e, e->text());
            boxes->shown.clear();
            test::userpace::press(Qt::Key_Tab);
            if (!QTest::qWaitFor([] { return !qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000))
                faults << where + QStringLiteral(": a box is still up");
            QApplication::processEvents();
            // A prompt of one box: Tab leaves it for nothing (the focus stays,
            // or the prompt is answered), so nothing is checked.
            if (!w) break;
            if (boxes->shown.isEmpty() && (!w->isVisible() || QApplication::focusWidget() == box) && box->text() == scan) {
                --tried;
                if (!w->isVisible()) break;
                box->clear();
                continue;
            }
            QStringList texts;  // the boxes' words, their titles aside
            for (const QString& b : boxes->shown) texts << b.section(QLatin1Char('|'), 1);
            const QString said = texts.join(QLatin1Char('|'));
            const bool inItsWords = said == beyondLimitText(ui::figureWords(box), *kind);
            if (texts.size() != 1 || !inItsWords) faults << where + QStringLiteral(": not one box in its words (") + said + QLatin1Char(')');
            if (!w || !w->isVisible() || QApplication::focusWidget() != box || box->selectedText() != scan) {
                faults << where + QStringLiteral(": the keys did not come back to the box, the scan selected");
            } else {
                for (auto it = others.cbegin(); it != others.cend(); ++it)
                    if (it.key()->text() != it.value())
                        faults << where + QStringLiteral(": ") + it.key()->objectName() + QStringLiteral(" changed to \"") + it.key()->text() +
                                      QLatin1Char('"');
                test::userpace::type(QStringLiteral("7"));
                if (box->text() != QLatin1String("7")) faults << where + QStringLiteral(": the next figure typed is not in the box");
            }
            if (!w) break;
            ui::testing::forgetRefusals(w);
            box->clear();
            if (!w->isVisible()) break;
        }
        closeAll();
    }
    closer.stop();
    qInfo("%d boxes left with a scan", tried);
    QVERIFY(tried > 0);
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

}  // namespace tst_everyfigurebox

QM_TEST_MAIN(tst_everyfigurebox::tst_EveryFigureBox)
#include "tst_everyfigurebox.moc"
