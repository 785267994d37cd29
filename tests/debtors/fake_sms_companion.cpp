// Stands in for the SMS companion in the tests: reads the request beside it,
// keeps a copy, and answers with the first line of FakeSms.mode (or never,
// when that line is SILENT). The answer appears whole (written, then renamed).
#include <QCoreApplication>
#include <QDir>
#include <QFile>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDir dir(QCoreApplication::applicationDirPath());
    QFile mode(dir.filePath("FakeSms.mode"));
    QByteArray answer = "OK";
    if (mode.open(QIODevice::ReadOnly)) answer = mode.readLine().trimmed();
    QFile request(dir.filePath("SMSRequest.xml"));
    if (!request.open(QIODevice::ReadOnly)) return 1;
    QFile seen(dir.filePath("FakeSmsSeen.txt"));
    if (seen.open(QIODevice::WriteOnly)) seen.write(request.readAll());
    seen.close();
    if (answer == "SILENT") return 0;
    QFile out(dir.filePath("SMSResponse.tmp"));
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(answer + "\r\nsecond line\r\n");
    out.close();
    return QFile::rename(dir.filePath("SMSResponse.tmp"), dir.filePath("SMSResponse.xml")) ? 0 : 1;
}
