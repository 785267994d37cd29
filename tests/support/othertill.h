#pragma once
// Another till in this test program: a step run on a connection of its own,
// on a thread of its own, while the test's connections hold their locks, so
// that a race is forced into one order. The test waits for the step to block
// on those locks (waitForLockWaiters), lets them go, and reads the result.

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/dbsettings.h"

#include <QString>
#include <QThread>
#include <functional>

namespace qm::test {

template <class Result>
struct OtherTill {
    QThread* thread = nullptr;
    Result result{};
    QString error;  // the text of the error the step ended with
    OtherTill(const DbSettings& settings, std::function<Result(DbConnection&)> step)
    {
        thread = QThread::create([this, settings, step] {
            try {
                auto db = DbConnection::open(settings);
                result = step(*db);
            } catch (const AppError& e) {
                error = e.text();
            }
        });
        thread->start();
    }
    ~OtherTill()
    {
        thread->wait();
        delete thread;
    }
    OtherTill(const OtherTill&) = delete;
    OtherTill& operator=(const OtherTill&) = delete;
};

}  // namespace qm::test
