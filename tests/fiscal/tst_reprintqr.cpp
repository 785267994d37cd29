// The invoice preview's QR request to the fiscal device's companion, with the
// fake companion started as a program from an exchange folder whose name has
// blanks and a quote: it answers with a picture, answers with an error, or
// never answers, while a picture from an earlier request lies in the program
// folder. The request file, the picture taken (only this request's), the
// outcome for the window, and a companion that others may write.
#include "core/apperror.h"
#include "core/globals.h"
#include "core/mainwindow.h"
#include "core/workstation.h"
#include "documents/graphicdocs.h"
#include "documents/invoicepreview.h"
#include "fiscal/fiscaldevice.h"
#include "fiscal/reprintqr.h"
#include "platform/companion.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

using namespace qm;
using namespace qm::fiscal;

namespace tst_reprintqr {

// A picture of one colour and size, so a test can tell whose it is.
QImage picture(int side, Qt::GlobalColor colour)
{
    QImage i(side, side, QImage::Format_RGB32);
    i.fill(colour);
    return i;
}

}  // namespace tst_reprintqr

using namespace tst_reprintqr;

class TstReprintQr : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestEnv> m_env;
    QString m_folder;
    DeviceSettings settings() const { return DeviceSettings{true, m_folder, true}; }
    QString companion() const { return m_folder + files::Companion; }
    QString exchange(const QString& name) const { return m_folder + name; }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<test::TestEnv>();
        Workstation::setProgramFolder(m_env->folder());
        m_folder = m_env->folder() + QStringLiteral("/Rev Max'Out/");
        QDir().mkpath(m_folder);
        QFile::copy(QStringLiteral(QM_FAKE_REVMAX), companion());
        QFile::setPermissions(companion(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        platform::installCompanionStarter();
        setPollTiming(PollTiming{20, 20, {}});
        // What the companion hands over when it answers: a 90-pixel green square.
        const QString fresh = m_env->file(QStringLiteral("fresh.jpeg"));
        QVERIFY(picture(90, Qt::green).save(fresh, "JPEG"));
        qputenv("QM_FAKE_REVMAX_QR", fresh.toLocal8Bit());
        qputenv("QM_FAKE_REVMAX_QRTO", documents::companionQrImagePath().toLocal8Bit());
        // A red 40-pixel picture and an answer left by an earlier request.
        QDir().mkpath(QFileInfo(documents::companionQrImagePath()).absolutePath());
        QVERIFY(picture(40, Qt::red).save(documents::companionQrImagePath(), "JPEG"));
        m_env->writeFile(QStringLiteral("Rev Max'Out/") + files::Response, "old answer\r\n");
        m_env->writeFile(QStringLiteral("Rev Max'Out/") + files::Error, "old error\r\n");
    }
    void cleanup()
    {
        setPollTiming(PollTiming{});
        setCompanionStarter({});
        qunsetenv("QM_FAKE_REVMAX");
        qunsetenv("QM_FAKE_REVMAX_QR");
        qunsetenv("QM_FAKE_REVMAX_QRTO");
        m_env.reset();
    }

    // Only the picture of this request's answer is taken; the stale answer
    // and picture never pass for it.
    void companionAnswers_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("pictureSide");  // 0: no picture
        QTest::newRow("answers") << QByteArray("answer") << texts::QrGenerated << false << 90;
        QTest::newRow("error") << QByteArray("error") << texts::QrError << false << 0;
        QTest::newRow("never") << QByteArray("silent") << texts::QrTimeout << true << 0;
    }
    void companionAnswers()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, outcome);
        QFETCH(bool, shown);
        QFETCH(int, pictureSide);
        qputenv("QM_FAKE_REVMAX", mode);
        const ReprintQr r = requestReprintQr(settings(), QStringLiteral("FR-9 REF"));
        QCOMPARE(r.outcome.text, outcome);
        QCOMPARE(r.outcome.shown, shown);
        QCOMPARE(r.picture.isNull(), pictureSide == 0);
        if (pictureSide) QCOMPARE(r.picture.width(), pictureSide);
        QCOMPARE(m_env->readFile(QStringLiteral("Rev Max'Out/") + files::Request), QByteArray("QRCODE\r\nFR-9 REF\r\n"));
        // The earlier picture is gone whatever the companion did.
        if (!pictureSide) QVERIFY(!QFile::exists(documents::companionQrImagePath()));
    }

    // Without the device nothing is written or started; without the loop
    // setting the request is written and nobody answers it.
    void switches()
    {
        qputenv("QM_FAKE_REVMAX", "answer");
        ReprintQr r = requestReprintQr(DeviceSettings{false, m_folder, true}, QStringLiteral("FR-9"));
        QVERIFY(r.picture.isNull());
        QVERIFY(!QFile::exists(exchange(files::Request)));
        QVERIFY(QFile::exists(exchange(files::Response)));

        r = requestReprintQr(DeviceSettings{true, m_folder, false}, QStringLiteral("FR-9"));
        QVERIFY(QFile::exists(exchange(files::Request)));
        QCOMPARE(r.outcome.text, texts::QrTimeout);
        QVERIFY(r.picture.isNull());
    }

    // A companion that its group or everyone may write is not started: the
    // standard error box, no picture, the print goes on, and the window shows
    // the failure.
    void companionWritableByOthers()
    {
        qputenv("QM_FAKE_REVMAX", "answer");
        QFile::setPermissions(companion(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::WriteGroup | QFileDevice::ExeGroup);
        Globals& gl = g();
        gl.IsRevMax = true;
        gl.RevMaxFilePath = m_folder;
        gl.RevMaxLoopOnce = true;
        documents::InvoicePreview preview(m_env->db());
        preview.qrCode = QStringLiteral("FR-9");
        preview.qrPicture = picture(10, Qt::blue);
        QVERIFY(requestReprintQrFor(preview));
        QCOMPARE(m_env->messages().texts(), QStringList{"70 Permission denied"});
        QVERIFY(preview.qrPicture.isNull());
        QCOMPARE(preview.revmaxText, QStringLiteral("70 Permission denied"));
        QVERIFY(preview.revmaxShown);
        QTest::qWait(200);
        QVERIFY(!QFile::exists(exchange(files::Response)));

        // Its owner alone may write it: it is started and its picture taken.
        m_env->messages().clear();
        QFile::setPermissions(companion(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                               QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        QVERIFY(requestReprintQrFor(preview));
        QVERIFY(m_env->messages().texts().isEmpty());
        QCOMPARE(preview.qrPicture.width(), 90);
        QCOMPARE(preview.revmaxText, texts::QrGenerated);
    }

    // The platform's refusal reaches the device as its number: 70 for a
    // program others may write, whether or not it could run; 53 for one that
    // is missing or cannot run.
    void companionRefusals_data()
    {
        QTest::addColumn<int>("permissions");  // 0: no program
        QTest::addColumn<QString>("error");
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QTest::newRow("no program") << 0 << "53";
        QTest::newRow("cannot run") << int(owner) << "53";
        QTest::newRow("group may write") << int(owner | QFileDevice::ExeOwner | QFileDevice::WriteGroup) << "70";
        QTest::newRow("others may write, cannot run") << int(owner | QFileDevice::WriteOther) << "70";
    }
    void companionRefusals()
    {
        QFETCH(int, permissions);
        QFETCH(QString, error);
        if (permissions) QVERIFY(QFile::setPermissions(companion(), QFileDevice::Permissions(permissions)));
        else QVERIFY(QFile::remove(companion()));
        try {
            startCompanionIfAsked(settings());
            QFAIL("no error");
        } catch (const AppError& e) {
            QCOMPARE(e.number(), error);
        }
    }
};

QM_TEST_MAIN(TstReprintQr)
#include "tst_reprintqr.moc"
