#pragma once
// The files a companion program writes back (the card terminal's and the
// bank's answers, the fiscal device's answers and Z reports, the loyalty
// service's, the payment platform's, the SMS service's). Whatever program
// wrote it, an answer is a short text: one is read only up to a bound, and a
// file longer than that, or holding what no text holds (a NUL or another
// control character but a tab or a line end), is not taken for an answer at
// all: the wait ends with the reason instead.

#include "core/apperror.h"

#include <QByteArray>
#include <QString>

namespace qm {

struct AnswerFile {
    // The most of an answer file that is read.
    static constexpr qint64 Limit = 64 * 1024;

    enum class Status { Missing, NotOpen, TooLong, NotText, Read };
    Status status = Status::Missing;
    QByteArray bytes;  // the whole file, once read (Read)

    bool read() const { return status == Status::Read; }
    // Why a file that is there was not read, naming it: empty when it was
    // read or is missing.
    QString problem() const;
    // The problem as the error a reader throws (a device's I/O error).
    AppError error() const { return AppError(AppError::DeviceIO, problem()); }

    // Reads at most Limit + 1 bytes of the file at `path`.
    static AnswerFile load(const QString& path);

private:
    QString m_name;  // the file's name, for the problem
};

}  // namespace qm
