// A stand-in for the card terminal's companion: started with the request
// file as its one argument, it answers in the same folder as the variable
// QM_FAKE_TERMINAL says: "approve", "decline", "error", "other" (an approval
// of some other request) or "silent" (never answers).
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

int main(int argc, char** argv)
{
    if (argc < 2) return 2;
    const QString requestPath = QString::fromLocal8Bit(argv[1]);
    QFile in(requestPath);
    if (!in.open(QIODevice::ReadOnly)) return 3;
    const QString request = QString::fromLatin1(in.readAll());
    const auto m = QRegularExpression(QStringLiteral("transactionId=(\\d+)")).match(request);
    if (!m.hasMatch()) return 4;
    qint64 id = m.captured(1).toLongLong();
    const QByteArray mode = qgetenv("QM_FAKE_TERMINAL");
    if (mode == "silent") return 0;
    if (mode == "other") ++id;
    const QString folder = QFileInfo(requestPath).absolutePath();
    const bool error = mode == "error";
    QFile out(folder + (error ? QStringLiteral("/EFTResponseError.xml.part") : QStringLiteral("/EFTResponse.xml.part")));
    if (!out.open(QIODevice::WriteOnly)) return 5;
    QByteArray answer;
    if (error) {
        answer = "Terminal offline\r\n";
    } else if (mode == "decline") {
        answer = "ResponseCode=\"51\" TransactionId='" + QByteArray::number(id) + "'\r\nStatus='NOT APPROVED' \r\n";
    } else {
        answer = "ResponseCode=\"00\" TransactionId='" + QByteArray::number(id) + "'\r\nStatus='APPROVED' CardProductName='VISA' "
                 "CardNumber='4111111111111111' MerchantId='M77' RetrievalRefNr='R123' \r\n";
    }
    out.write(answer);
    out.close();
    // The answer appears whole.
    QFile::rename(out.fileName(), out.fileName().chopped(5));
    return 0;
}
