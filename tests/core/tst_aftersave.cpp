// What follows a document's commit: a step that fails is shown as a printing
// problem of the saved document and never escapes as a failed save.
#include "core/aftersave.h"
#include "core/apperror.h"
#include "testmain.h"
#include "testsupport.h"

#include <QtTest>
#include <memory>
#include <stdexcept>

namespace tst_aftersave {

using namespace qm;

class TstAfterSave : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names what the step throws, the result expected from runAfterSave and the one box
    // expected; stepOutcomes runs once per row.
    void stepOutcomes_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<QString>("box");  // empty: no box
        QTest::newRow("runs through") << "" << true << "";
        // The program's own error is shown with its number, 57, while the library's error below
        // shows only its what() text.
        QTest::newRow("the program's own error") << "app" << false << "Sale 12 has been saved, but printing failed:\r57 Device I/O error";
        QTest::newRow("a library's error") << "std" << false << "Sale 12 has been saved, but printing failed:\rbad printer answer";
        QTest::newRow("anything else thrown") << "int" << false << "Sale 12 has been saved, but printing failed:\rUnknown error";
    }
    void stepOutcomes()
    {
        QFETCH(QString, failure);
        QFETCH(bool, ran);
        QFETCH(QString, box);
        auto messages = std::make_shared<test::ScriptedMessages>();
        setMessageService(messages);
        // Set inside the step, so a false result cannot pass merely because the step was never
        // called.
        bool reached = false;
        const bool result = runAfterSave(QStringLiteral("Sale 12"), [&] {
            reached = true;
            if (failure == QLatin1String("app")) throw AppError::deviceIO();
            if (failure == QLatin1String("std")) throw std::runtime_error("bad printer answer");
            // An int is no std::exception and has no text to show, hence the row's "Unknown
            // error".
            if (failure == QLatin1String("int")) throw 42;
        });
        // Uninstalled before the checks, since a failing one returns from the slot at once and
        // would leave this service in place for the next row.
        setMessageService(nullptr);
        QVERIFY(reached);
        QCOMPARE(result, ran);
        // Comparing the whole list also catches a second box.
        QCOMPARE(messages->texts(), box.isEmpty() ? QStringList() : QStringList{box});
        if (!box.isEmpty()) {
            QCOMPARE(messages->titles(), QStringList{QStringLiteral("Printing Error")});
            QCOMPARE(messages->boxes.first().icon, MsgIcon::Warning);
        }
    }
};

}  // namespace tst_aftersave

QM_TEST_GUILESS_MAIN(tst_aftersave::TstAfterSave)
#include "tst_aftersave.moc"
