// The program's message boxes as the Qt message service shows them: each at
// least as wide as its title needs in a window manager's title bar, so a
// long title over a short text is not cut ("Journal… g Error"); a question
// asked as the keys run on answered No by the keys typed on, whatever
// letters they hold.
#include "core/messages.h"
#include "core/ui/qtmessageservice.h"
#include "testmain.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace tst_messagebox {

using namespace qm;

class TstMessageBox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void atLeastAsWideAsItsTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("a journal's error") << "Journal Posting Error" << "Invalid journal selected";
        QTest::newRow("a creditor window's") << "Creditor Transactions Management" << "Select a supplier";
        QTest::newRow("a text of several lines") << "Receiving"
                                                  << "Goods Received Successfully. System is not configured to print GRNs.";
        QTest::newRow("no title of its own: the program's") << "" << "Done";
    }
    void atLeastAsWideAsItsTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QtMessageService service;
        QString shownTitle;
        int width = 0;
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            shownTitle = box->windowTitle();
            width = box->width();
            box->accept();
        });
        QCOMPARE(service.show({text, title, MsgIcon::Stop}), MsgAnswer::Ok);
        QCOMPARE(shownTitle, title.isEmpty() ? programTitle() : title);
        // The title bar's room: the title in bold, and the bar's icon and
        // buttons beside it.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        const QFontMetrics bar(bold);
        QVERIFY(titleBarWidth(shownTitle) >= bar.horizontalAdvance(shownTitle) + 4 * bar.height());
        QVERIFY2(width >= titleBarWidth(shownTitle), qPrintable(QStringLiteral("%1 < %2").arg(width).arg(titleBarWidth(shownTitle))));
    }

    // The keys typed on as the question comes up, one at a time into
    // whatever has the keys: the answer. A question asked as the keys run on
    // is answered by a blank, Enter or Esc with No, its default, and by no
    // letter (a "y" typed on among them); Alt and Y are a deliberate Yes. A
    // question asked otherwise still takes its button's letter.
    void answeredByTheKeysTypedOn_data()
    {
        QTest::addColumn<bool>("keysRunOn");
        QTest::addColumn<QString>("typed");  // "\n" Enter, "\x1b" Esc, "\x19" Alt+Y
        QTest::addColumn<bool>("yes");
        QTest::newRow("a name with a y and a blank") << true << "amoxy cillin" << false;
        QTest::newRow("Enter") << true << "\n" << false;
        QTest::newRow("Esc") << true << "\x1b" << false;
        QTest::newRow("Alt+Y") << true << "\x19" << true;
        QTest::newRow("asked otherwise, its letter") << false << "amoxy" << true;
    }
    void answeredByTheKeysTypedOn()
    {
        QFETCH(bool, keysRunOn);
        QFETCH(QString, typed);
        QFETCH(bool, yes);
        setMessageService(std::make_shared<QtMessageService>());
        const auto back = qScopeGuard([] { setMessageService(nullptr); });
        bool noByDefault = false;
        QTimer keys;
        keys.setInterval(10);
        QObject::connect(&keys, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (QApplication::activeWindow() != box) {
                QApplication::setActiveWindow(box);
                return;
            }
            QWidget* to = QApplication::focusWidget();
            if (!to || typed.isEmpty()) return;
            noByDefault = box->defaultButton() == box->button(QMessageBox::No) && to == box->button(QMessageBox::No);
            const QChar c = typed.front();
            typed.remove(0, 1);
            if (c == QLatin1Char('\n')) QTest::keyClick(to, Qt::Key_Return);
            else if (c == QLatin1Char('\x1b')) QTest::keyClick(to, Qt::Key_Escape);
            else if (c == QLatin1Char('\x19')) QTest::keyClick(to, Qt::Key_Y, Qt::AltModifier);
            else QTest::keyClick(to, c.toLatin1());
        });
        keys.start();
        const QString question = QStringLiteral("Do you want to add a new product");
        const bool answered = keysRunOn ? askAsKeysRunOn(question, QStringLiteral("Supplier Return"))
                                        : askYesNo(question, QStringLiteral("Supplier Return"), MsgIcon::Question, true);
        QCOMPARE(answered, yes);
        QVERIFY(noByDefault);
    }
};

}  // namespace tst_messagebox

QM_TEST_MAIN(tst_messagebox::TstMessageBox)
#include "tst_messagebox.moc"
