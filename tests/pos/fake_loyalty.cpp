// A stand-in for the online loyalty companion: started as "1 <barcode>" in
// its own folder, it answers in LoyaltyResponse.txt there, by the barcode:
//   600100  "BALANCE=120.5"          a balance
//   600200  "BALANCE=Card=blocked"   an error report
//   600300  nothing at all           (no answer)
//   600400  an empty file
// Any other barcode answers "BALANCE=0".
#include <QByteArray>
#include <QDir>
#include <QFile>

int main(int argc, char** argv)
{
    if (argc != 3 || QByteArray(argv[1]) != "1") return 2;
    const QByteArray barcode(argv[2]);
    if (barcode == "600300") return 0;
    QByteArray answer = "BALANCE=0\r\n";
    if (barcode == "600100") answer = "BALANCE=120.5\r\n";
    else if (barcode == "600200") answer = "BALANCE=Card=blocked\r\n";
    else if (barcode == "600400") answer.clear();
    // Written aside and renamed, so the till never reads half an answer.
    QFile out(QStringLiteral("LoyaltyResponse.txt.part"));
    if (!out.open(QIODevice::WriteOnly)) return 3;
    out.write(answer);
    out.close();
    return QDir().rename(QStringLiteral("LoyaltyResponse.txt.part"), QStringLiteral("LoyaltyResponse.txt")) ? 0 : 4;
}
