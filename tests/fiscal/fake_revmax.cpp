// A stand-in for the fiscal device's companion. It lies in the exchange
// folder and is started from there with the argument "1"; it reads the
// request there and answers as the variable QM_FAKE_REVMAX says:
//   answer    five lines: device 4711, fiscal day 27, invoice and receipt
//             numbers and a reference made from the request's transaction
//   zero      the same with device id 0 (no registration numbers)
//   error     an error file "Device offline <transaction>"
//   silent    nothing at all
//   twostep   the first two lines of the answer, a pause, then the rest
// A QRCODE request is answered with its reference, and in the "answer" mode
// the picture named by QM_FAKE_REVMAX_QR (when set) is first copied to the
// path in QM_FAKE_REVMAX_QRTO (the program folder's QR picture).
// Every answer appears under its final name only once written, except the
// second step of "twostep", which is appended to the file already there.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile out(path + QStringLiteral(".part"));
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.write(bytes);
    out.close();
    return QFile::rename(out.fileName(), path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || QByteArray(argv[1]) != "1") return 2;
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QLatin1Char('/');
    QFile in(folder + QStringLiteral("QelRevmaxRequest.txt"));
    if (!in.open(QIODevice::ReadOnly)) {
        writeWhole(folder + QStringLiteral("QelRevMaxError.txt"), "No request\r\n");
        return 3;
    }
    const QList<QByteArray> request = in.readAll().split('\n');
    const QByteArray trans = request.value(8).trimmed();
    const QByteArray mode = qgetenv("QM_FAKE_REVMAX");
    if (mode == "silent") return 0;
    const QString answer = folder + QStringLiteral("QelRevmaxResponse.txt");
    if (request.value(0).trimmed() == "QRCODE") {
        const QByteArray reference = request.value(1).trimmed();
        if (mode == "error") return writeWhole(folder + QStringLiteral("QelRevMaxError.txt"), "No QR for " + reference + "\r\n") ? 0 : 4;
        const QString from = QString::fromLocal8Bit(qgetenv("QM_FAKE_REVMAX_QR"));
        const QString to = QString::fromLocal8Bit(qgetenv("QM_FAKE_REVMAX_QRTO"));
        if (!from.isEmpty()) {
            QDir().mkpath(QFileInfo(to).absolutePath());
            if (!QFile::copy(from, to)) return 6;
        }
        return writeWhole(answer, "QR " + reference + "\r\n") ? 0 : 4;
    }
    if (mode == "error") return writeWhole(folder + QStringLiteral("QelRevMaxError.txt"), "Device offline " + trans + "\r\n") ? 0 : 4;
    const QByteArray head = (mode == "zero" ? QByteArray("0") : QByteArray("4711")) + "\r\n27\r\n";
    const QByteArray tail = "INV-" + trans + "\r\nREC-" + trans + "\r\n  REF-" + trans + " OK  \r\n";
    if (mode != "twostep") return writeWhole(answer, head + tail) ? 0 : 4;
    if (!writeWhole(answer, head)) return 4;
    QThread::msleep(400);
    QFile rest(answer);
    if (!rest.open(QIODevice::Append)) return 5;
    rest.write(tail);
    return 0;
}
