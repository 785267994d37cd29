// A stand-in for the invoice payment platform's companion: started without
// arguments in the folder of the exchange files, it reads the request there
// and answers as the variable QM_FAKE_ZYMPAY says: "accept" (an invoice gets
// the response id 4711 and "Pending", a check "Paid"), "error" (the error
// file), "zero" (an invoice answer with response id 0), "malformed" (a file
// that is no XML) or "silent" (never answers). The answer is written under
// another name first, so the till never reads half a file.
#include <QByteArray>
#include <QDir>
#include <QFile>

int main()
{
    const QDir dir = QDir::current();
    const bool invoice = dir.exists(QStringLiteral("ZymPayInvoiceRequest.xml"));
    if (!invoice && !dir.exists(QStringLiteral("ZymPayCheckInvoiceRequest.xml"))) return 3;
    const QByteArray mode = qgetenv("QM_FAKE_ZYMPAY");
    if (mode == "silent") return 0;
    QString name = invoice ? QStringLiteral("ZymPayInvoiceResponse.xml") : QStringLiteral("ZymPayCheckInvoiceResponse.xml");
    QByteArray answer;
    if (mode == "error") {
        name = QStringLiteral("ZymPayInvoiceError.xml");
        answer = "<?xml version=\"1.0\"?>\r\n<Error>\r\n<Status>Declined</Status>\r\n<MessageDetail>Mobile not registered</MessageDetail>\r\n</Error>\r\n";
    } else if (mode == "malformed") {
        answer = "<InvoiceResponse><ResponseId>12</Resp";
    } else if (mode == "zero") {
        answer = "<InvoiceResponse><responseid>0</responseid><status>Rejected</status></InvoiceResponse>";
    } else {
        answer = invoice ? "<?xml version=\"1.0\"?>\r\n<InvoiceResponse>\r\n<ResponseId>4711</ResponseId>\r\n<Status>Pending</Status>\r\n</InvoiceResponse>\r\n"
                         : "<?xml version=\"1.0\"?>\r\n<CheckStatusResponse>\r\n<ResponseId>4711</ResponseId>\r\n<Status>Paid</Status>\r\n</CheckStatusResponse>\r\n";
    }
    QFile out(dir.filePath(name + QStringLiteral(".part")));
    if (!out.open(QIODevice::WriteOnly) || out.write(answer) != answer.size()) return 5;
    out.close();
    return QFile::rename(out.fileName(), dir.filePath(name)) ? 0 : 6;
}
