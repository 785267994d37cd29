// Helpers serving jobs (jobs.h), as the race tests use them: each job's
// answer carries its own output and code, never the one before, and a helper
// that ends without answering is told apart from one that answered. The
// helper here is a shell standing for a worker program.
#include "jobs.h"
#include "testmain.h"

#include <QtTest>

namespace tst_jobhelpers {

using qm::test::JobHelper;

class TstJobHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("outputs");
        // Each job echoes its fields and answers with the first one.
        const QString echo = QStringLiteral("while read -r c rest; do echo \"got $c $rest\"; echo \"DONE $c\"; done");
        QTest::newRow("jobs one after another") << echo << QList<int>{0, 3, 1} << QStringList{"got 0 a\n", "got 3 b\n", "got 1 c\n"};
        // A line that only looks like an answer is output.
        QTest::newRow("not an answer") << QStringLiteral("read -r l; echo 'DONE soon'; echo 'DONE 2'; read -r l; echo 'DONE 4'")
                                       << QList<int>{2, 4} << QStringList{"DONE soon\n", ""};
        // Errors come with the output; a helper that ends gives -1 and what
        // it printed, here for the second job.
        QTest::newRow("ends without answering") << QStringLiteral("read -r l; echo 'DONE 0'; read -r l; echo oops >&2; exit 0")
                                                << QList<int>{0, -1} << QStringList{"", "oops\n"};
    }
    void answers()
    {
        QFETCH(QString, script);
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, outputs);
        JobHelper helper(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, QProcessEnvironment::systemEnvironment());
        const QStringList fields{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (int i = 0; i < codes.size(); ++i) {
            helper.send({QString::number(codes[i] < 0 ? 0 : codes[i]), fields[i]});
            const JobHelper::Done done = helper.finish(20000);
            QCOMPARE(done.code, codes[i]);
            QCOMPARE(done.output, outputs[i]);
        }
    }

    // Jobs sent to several helpers at once are each answered by their own.
    void helpersApart()
    {
        const QString echo = QStringLiteral("while read -r c; do sleep 0.0$c; echo \"till $c\"; echo \"DONE $c\"; done");
        std::vector<std::unique_ptr<JobHelper>> helpers;
        for (int i = 0; i < 3; ++i)
            helpers.push_back(std::make_unique<JobHelper>(QStringLiteral("/bin/sh"), QStringList{QStringLiteral("-c"), echo},
                                                          QProcessEnvironment::systemEnvironment()));
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 3; ++i) helpers[i]->send({QString::number(3 - i)});
            for (int i = 0; i < 3; ++i) {
                const JobHelper::Done done = helpers[i]->finish(20000);
                QCOMPARE(done.code, 3 - i);
                QCOMPARE(done.output, QStringLiteral("till %1\n").arg(3 - i));
            }
        }
    }
};

}  // namespace tst_jobhelpers

QM_TEST_GUILESS_MAIN(tst_jobhelpers::TstJobHelpers)
#include "tst_jobhelpers.moc"
