// Every registered window, on the demo shop: no box answers what a hurried
// operator or a scanner types into it with a coded error box.
//
// Into every box the operator types into (shown as the window opens, not
// read-only), a 13-digit scan, a letter and an over-long number are typed,
// each with Enter, and then the save keys (F2, Alt+S): whatever box holds a
// number of days, a period, a class's or a type's code, a number of copies,
// a line's number, a port, a year or a term refuses what it cannot hold in
// its own words. No "Application Error", "6 Overflow" or "13 Type mismatch"
// box comes up, whichever box had the keys.
#include "core/messages.h"
#include "core/ui/kit.h"
#include "core/ui/windowregistry.h"
#include "everywindow.h"
#include "testmain.h"
#include "testsupport.h"
#include "userpace.h"

#include <QApplication>
#include <QPointer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

namespace tst_everynumberbox {

using namespace qm;

// A scan, a letter where a number is due, and a number longer than any a
// box holds.
const QStringList kTyped{QStringLiteral("2000000000268"), QStringLiteral("x"), QStringLiteral("99999999999999999999999")};

bool typedInto(const QLineEdit* e) { return !e->isReadOnly() && e->focusPolicy() != Qt::NoFocus && !e->isHidden(); }

// A box the program shows for an error no window put in words: the error
// box, or its number before its description ("6 Overflow"). A workstation
// file the demo shop does not have (the mail server's, "53 File not
// found") is the workstation's fault, not the box's.
bool coded(const Message& m)
{
    static const QRegularExpression number(QStringLiteral("^\\d+ *[A-Za-z]"));
    if (m.text.startsWith(QStringLiteral("53 File not found"))) return false;
    return m.title == QStringLiteral("Application Error") || number.match(m.text).hasMatch();
}

class tst_EveryNumberBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noBoxAnswersWithACodedError();
};

void tst_EveryNumberBox::noBoxAnswersWithACodedError()
{
    test::EveryWindowShop shop;
    const auto boxes = std::make_shared<test::ScriptedMessages>();
    setMessageService(boxes);
    test::AnswerNothing closer;
    QStringList faults;
    int typed = 0;
    for (const QString& name : test::registeredWindowNames()) {
        // (A key may close the window: it is gone once the registry deletes it.)
        const QPointer<QWidget> w = test::openRegisteredWindow(name);
        if (!w) continue;
        // Each box's text as the window opens, put back after its round, so
        // no round leaves another box holding what a save refuses.
        QList<std::pair<QString, QString>> opened;
        for (QLineEdit* box : w->findChildren<QLineEdit*>())
            if (typedInto(box) && !box->objectName().isEmpty()) opened.append({box->objectName(), box->text()});
        for (const auto& [boxName, openedText] : opened) {
            for (const QString& text : kTyped) {
                if (!w || !w->isVisible()) break;
                auto* box = w->findChild<QLineEdit*>(boxName);
                if (!box || !box->isVisible() || !box->isEnabled() || box->isReadOnly()) break;
                box->setFocus(Qt::OtherFocusReason);
                QApplication::processEvents();
                if (QApplication::focusWidget() != box) break;  // the window keeps the keys elsewhere
                ++typed;
                box->selectAll();
                boxes->clear();
                // As a user types: each key once the window has taken the one
                // before and what it set off (a refusal, a box) has come.
                test::userpace::type(text);
                test::userpace::press(Qt::Key_Return);
                for (const int key : {int(Qt::Key_F2), int(Qt::Key_S)}) {
                    QWidget* keys = QApplication::focusWidget();
                    if (!w || !w->isVisible() || !keys || keys->window() != w->window()) break;
                    test::userpace::press(Qt::Key(key), key == Qt::Key_S ? Qt::AltModifier : Qt::NoModifier);
                }
                for (const Message& m : boxes->boxes)
                    if (coded(m))
                        faults << name + QLatin1Char(' ') + boxName + QStringLiteral(" \"") + text + QStringLiteral("\": ") + m.title +
                                      QStringLiteral(" / ") + m.text;
                if (!w) break;
                ui::testing::forgetRefusals(w);
                if (auto* again = w->findChild<QLineEdit*>(boxName); again && !again->isReadOnly()) again->setText(openedText);
            }
        }
        test::closeAllWindows();
    }
    closer.stop();
    qInfo("%d entries typed", typed);
    if (!faults.isEmpty()) qWarning().noquote() << faults.join(QLatin1Char('\n'));
    QCOMPARE(faults.join(QLatin1Char('\n')), QString());
}

}  // namespace tst_everynumberbox

QM_TEST_MAIN(tst_everynumberbox::tst_EveryNumberBox)
#include "tst_everynumberbox.moc"
