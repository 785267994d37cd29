// The waiting screens on the offscreen platform: the sale's screen while the
// companion answers, an answer that cannot be read closing the screen in one
// tick, a screen the operator cannot close, and the QR code's screen.
#include "core/ui/windowregistry.h"
#include "fiscal/ui/frmrevmaxqrcodewait.h"
#include "fiscal/ui/frmrevmaxwait.h"
#include "devicefixture.h"
#include "testmain.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace tst_revmaxwindows {

using namespace qm;
using namespace qm::test;

void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// What was seen of the modal screen while it waited.
struct Seen {
    QString name, caption;
    int maxProgress = 0;
    bool stayedOpen = true;
    QPointer<QProgressBar> bar;  // followed from the first look on
};

// Watches the modal screens every few milliseconds; tries to close them when asked.
void watch(Seen& seen, QObject* owner, bool tryToClose)
{
    auto* t = new QTimer(owner);
    QObject::connect(t, &QTimer::timeout, owner, [&seen, owner, tryToClose] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) return;
        seen.name = w->objectName();
        if (auto* l = w->findChild<QLabel*>(QStringLiteral("Label1"))) seen.caption = l->text();
        if (auto* p = w->findChild<QProgressBar*>(QStringLiteral("PrgWait"))) {
            seen.maxProgress = qMax(seen.maxProgress, p->value());
            // Every later step of the bar counts, also one a busy machine
            // sets and closes between two looks.
            if (seen.bar != p) {
                seen.bar = p;
                QObject::connect(p, &QProgressBar::valueChanged, owner, [&seen](int v) { seen.maxProgress = qMax(seen.maxProgress, v); });
            }
        }
        if (tryToClose) {
            QTest::keyClick(w, Qt::Key_Escape);
            w->close();
            if (!w->isVisible()) seen.stayedOpen = false;
        }
    });
    t->start(5);
}

class tst_RevMaxWindows : public QObject {
    Q_OBJECT
private slots:
    void init() { fiscal::installWaitScreens(); }
    void cleanup()
    {
        fiscal::setAnswerWaiter({});
        fiscal::setQrWaiter({});
    }

    void saleWaitsOnTheScreen()
    {
        FiscalTill till("twostep");
        Seen seen;
        QObject owner;
        watch(seen, &owner, false);
        till.loadSplitSale();
        QCOMPARE(till.save().outcome, pos::SaveOutcome::SaleSaved);
        QCOMPARE(seen.name, QStringLiteral("FrmRevMaxWait"));
        QCOMPARE(seen.caption, QStringLiteral("!!! Wait While Revmax Is Being Processed !!!"));
        const QString row = QStringLiteral("4711|27|REF-1000 OK|REC-1000|INV-1000");
        QCOMPARE(till.fiscalRows(1000), (QStringList{row, row}));
        QVERIFY(!WindowRegistry::instance().loaded(QStringLiteral("FrmRevMaxWait")));
    }

    void unreadableAnswerClosesTheScreenInOneTick()
    {
        FiscalTill till;
        g().RevMaxLoopOnce = false;
        till.loadSplitSale();
        // A companion running on its own answers at once, with a device id that is no number.
        bool answered = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (answered || !QFile::exists(till.exchangeFile(fiscal::files::Request))) return;
            put(till.exchangeFile(fiscal::files::Response), "x12\r\n27\r\nINV\r\nREC\r\nREF\r\n");
            answered = true;
        });
        answer.start(1);
        fiscal::setPollTiming(fiscal::PollTiming{200, 200, {}});
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(till.save().outcome, pos::SaveOutcome::SaleSaved);
        QVERIFY(answered);
        // Closed by its first tick, not by the give-up 61 ticks later.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(till.env->messages().texts(), QStringList{"13 Type mismatch"});
        QCOMPARE(till.fiscalRows(1000), (QStringList{"||13 Type mismatch||", "||13 Type mismatch||"}));
        QCOMPARE(till.screen.state().revmax, QStringLiteral("13 Type mismatch"));
    }

    void operatorCannotCloseTheWait()
    {
        FiscalTill till("silent");
        Seen seen;
        QObject owner;
        watch(seen, &owner, true);
        const fiscal::DeviceBoxes boxes =
            fiscal::waitForAnswer(fiscal::currentSettings(), fiscal::DeviceBoxes{QString(), false, QStringLiteral("1"), {}, {}, {}});
        QVERIFY(seen.stayedOpen);
        QCOMPARE(seen.name, QStringLiteral("FrmRevMaxWait"));
        QCOMPARE(seen.maxProgress, 100);
        QCOMPARE(boxes, (fiscal::DeviceBoxes{fiscal::texts::NotResponding, true, QStringLiteral("1"), {}, {}, {}}));
    }

    void qrCodeWait_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::newRow("the companion makes the code") << QByteArray("answer") << fiscal::texts::QrGenerated << false;
        QTest::newRow("the companion reports an error") << QByteArray("error") << fiscal::texts::QrError << false;
        QTest::newRow("no companion answers") << QByteArray("silent") << fiscal::texts::QrTimeout << true;
    }
    void qrCodeWait()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        FiscalTill till(mode);
        Seen seen;
        QObject owner;
        watch(seen, &owner, false);
        // Stale files of the sale before are gone before the request.
        put(till.exchangeFile(fiscal::files::Response), "old");
        const fiscal::QrWaitOutcome o = fiscal::RequestRevMaxQRCode(fiscal::currentSettings(), QStringLiteral("REF-1000 OK"));
        QCOMPARE(seen.name, QStringLiteral("frmRevmaxQRCodeWait"));
        QCOMPARE(o.text, text);
        QCOMPARE(o.shown, shown);
        QCOMPARE(till.env->readFile(QStringLiteral("Rev Max'Out/QelRevmaxRequest.txt")), QByteArray("QRCODE\r\nREF-1000 OK\r\n"));
    }
};

}  // namespace tst_revmaxwindows

QM_TEST_MAIN(tst_revmaxwindows::tst_RevMaxWindows)
#include "tst_revmaxwindows.moc"
