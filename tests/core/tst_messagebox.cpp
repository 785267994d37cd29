// The program's message boxes as the Qt message service shows them: each at
// least as wide as its title needs in a window manager's title bar, so a
// long title over a short text is not cut ("Journal… g Error").
#include "core/messages.h"
#include "core/ui/qtmessageservice.h"
#include "testmain.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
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
};

}  // namespace tst_messagebox

QM_TEST_MAIN(tst_messagebox::TstMessageBox)
#include "tst_messagebox.moc"
