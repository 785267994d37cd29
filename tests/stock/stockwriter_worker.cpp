// A back-office workstation or a till of the stock writers' races, on the
// database named by the QUILLOMART_DB_* variables.
//   qm_stockwriter_worker --jobs   (one job a line, on one session: jobs.h)
//     sell <code> <pack> <warehouse> <units>
//         a till's sale: the stock line, then the transaction number, then its row
//     writeoff (<code> <pack> <warehouse> <units>)...     a breakages write-off whose stock leaves at once
//     confirm|disconfirm <transNo> <authoriser>           decides a waiting exit
//     count (<code> <pack> <warehouse> <prior> <actual>)... a cycle count saved and posted at once
//     ccconfirm|ccdisconfirm <count> <by>                 posts a saved count as its confirmation, or marks it
//     despatch (<code> <pack> <warehouse> <units>)...     a despatch to branch 2 whose stock leaves at once
//     receive <from> (<code> <pack> <warehouse> <units> <cost>)...  a transfer receipt
//     make|unmake <units>                                 manufactures (or takes apart) the ointment, compound 1
//     issue <order> <quantity>...                         hands the order over, one quantity per listed line
//     manu|demanu <order> <line> (<code> <units>)...      posts materials of the order's line
// Each job prints one line: "OK" and the numbers it took as <counter>:<number>,
// or "REFUSED" and why; then " RETRIES <n>", the document runs the server
// gave up meanwhile. Answers 0 when done, 1 on an error.
#include "compoundfixture.h"
#include "core/documentwrite.h"
#include "jobs.h"
#include "mnupostingfixture.h"
#include "orderissuefixture.h"
#include "stock/cyclecount.h"
#include "stock/exitconfirmation.h"
#include "stock/ibtdespatch.h"
#include "stock/ibtreceipt.h"
#include "stock/mnupostings.h"
#include "stock/writeoffs.h"
#include "tillsalefixture.h"

#include <QCoreApplication>

using namespace qm;
using namespace qm::stock;

namespace {

// Shared by write-offs, exit decisions, despatches and receipts. Cycle counts use 9 March 2026 at
// noon instead.
const QDateTime kAt(QDate(2026, 6, 15), QTime(10, 30));
// The clerk enters the documents; the supervisor authorises counts and despatches. For a waiting
// exit the authoriser comes from the job line.
constexpr int kClerk = 4, kSupervisor = 5;

// What a handler gives back for main to print: numbers counts when ok is true, why when it is
// false.
struct Answer {
    bool ok = false;
    QStringList numbers;  // "<counter>:<number>"
    QString why;
};

// The empty default serves jobs that take no number, such as a decided exit.
Answer ok(QStringList numbers = {}) { return {true, std::move(numbers), {}}; }
Answer refused(const QString& why) { return {false, {}, why}; }
// Numbers of different counters may be equal, so the label goes with each one and a search for
// duplicates can compare like with like.
QString num(const char* counter, qint64 n) { return QStringLiteral("%1:%2").arg(QLatin1String(counter)).arg(n); }

// The text must parse as a quantity; the result is used unchecked.
Quantity q(const QString& t) { return *Quantity::parse(t); }
int tranTypeOf(DbConnection& db, const char* module)
{
    // Found by module name, so the jobs do not depend on the numbers the shop's types were given.
    return db.scalar(QStringLiteral("SELECT TRANTYPE FROM TRANTYPE WHERE MODULE = ?"), {QString::fromLatin1(module)}).toInt();
}

// Fields from `from` on, in groups of `n`.
QList<QStringList> groups(const QStringList& a, int from, int n)
{
    QList<QStringList> out;
    // Only full groups are taken. With from 1 and n 4, a job of 8 fields gives fields 1 to 4 as
    // one group; the next would need fields 5 to 8, and field 8 does not exist, so the rest is
    // left out.
    for (int i = from; i + n <= a.size(); i += n) out << a.mid(i, n);
    return out;
}

Answer sell(DbConnection& db, const QStringList& a)
{
    // writeDocument may run the body again after the server gives a run up, so the transaction is
    // opened inside it and every run starts afresh. The number returned is that of the run that
    // committed.
    const qint64 transNo = writeDocument(db, [&] {
        Transaction tx(db);
        const qint64 n = tillsalefixture::sell(db, {a[1].toInt(), q(a[2]), a[3].toInt()}, q(a[4]));
        tx.commit();
        return n;
    });
    return ok({num("trans", transNo)});
}

Answer writeOff(DbConnection& db, const QStringList& a)
{
    WriteOffDocument d;
    d.kind = WriteOffKind::Breakages;
    d.tranType = tranTypeOf(db, "Breakages");
    d.userId = kClerk;
    d.tillNo = 2;
    d.branchNo = QStringLiteral("1");
    d.at = kAt;
    // All groups become lines of one document, in the job's order. Two workstations can therefore
    // be given the same stock lines in opposite order.
    for (const QStringList& g : groups(a, 1, 4)) {
        WriteOffLine l;
        l.supplierCode = 31;
        l.productCode = g[0].toInt();
        l.description = QStringLiteral("Product");
        l.packSize = q(g[1]);
        l.warehouse = g[2].toInt();
        l.units = q(g[3]);
        l.cost = Money(10);
        l.selling = Money(20);
        d.lines.append(l);
    }
    const auto out = postWriteOff(db, d);
    // Anything but a saved write-off counts as refused, with a fixed word as the reason.
    const auto* saved = std::get_if<SavedWriteOff>(&out);
    if (!saved) return refused(QStringLiteral("write-off"));
    // Despatches report their document number under returnno as well, so the two kinds of job can
    // be checked against each other.
    return ok({num("trans", saved->transNo), num("returnno", saved->docNo)});
}

Answer decideExit(DbConnection& db, const QStringList& a)
{
    // Both verbs fill in the same decision, so a confirmation racing a disconfirmation differs
    // only in the call made below.
    ExitDecision d;
    d.transNo = a[1].toLongLong();
    d.authoriser = a[2].toInt();
    d.operatorId = kClerk;
    d.authoriseElsewhere = true;
    d.today = kAt.date();
    // run lets only the two verbs through, so the else branch means disconfirm.
    if (a[0] == QLatin1String("confirm")) {
        const auto out = ConfirmStockExit(db, d);
        if (const auto* r = std::get_if<ExitRefusal>(&out)) return refused(r->text);
    } else {
        const auto out = DisConfirmStockExit(db, d);
        if (const auto* r = std::get_if<ExitRefusal>(&out)) return refused(r->text);
    }
    // Nothing to report: the exit is known by the transaction number the job came with.
    return ok();
}

// Serves both ways of posting a count. The path tells a count posted straight after its capture
// from one posted as a confirmation, and by becomes the user who marked it, while the authoriser
// stays the supervisor.
CycleCountPosting countPosting(qint64 id, CycleCountPath path, int by)
{
    CycleCountPosting p;
    p.cycleCountId = id;
    p.path = path;
    p.authorisedBy = kSupervisor;
    p.markedBy = by;
    p.userId = kClerk;
    p.branchNo = QStringLiteral("1");
    p.now = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
    return p;
}

QStringList countNumbers(const CycleCountPosted& p)
{
    QStringList out;
    // A posting can hold two documents, each with its own transaction number, and a transaction
    // number of 0 means that document was not made. Returns 41 with document 7 and no receipt give
    // "trans:41 countreturnno:7".
    if (p.returns.transNo != 0) out << num("trans", p.returns.transNo) << num("countreturnno", p.returns.docNo);
    if (p.receipt.transNo != 0) out << num("trans", p.receipt.transNo) << num("countreceiptno", p.receipt.docNo);
    return out;
}

Answer count(DbConnection& db, const QStringList& a)
{
    CycleCountCapture c;
    for (const QStringList& g : groups(a, 1, 5)) {
        CycleCountLine l;
        l.productCode = g[0].toInt();
        l.packSize = q(g[1]);
        l.warehouseId = g[2].toInt();
        // The prior quantity comes from the job and is not read from the stock line, so a test can
        // count against a figure that other workstations have since changed.
        l.systemQty = q(g[3]);
        l.actualQty = q(g[4]);
        l.costPrice = Money(25);
        c.lines << l;
    }
    c.userId = kClerk;
    c.authorisedBy = kSupervisor;
    c.when = QDateTime(QDate(2026, 3, 9), QTime(12, 0));
    const qint64 id = saveCycleCount(db, c).cycleCountId;
    // The posting needs the id of the saved count, so an id of 0 ends the job here.
    if (id == 0) return refused(QStringLiteral("not saved"));
    const CycleCountPosted p = postCycleCount(db, countPosting(id, CycleCountPath::Capture, kClerk));
    if (p.outcome != PostOutcome::Posted) return refused(QStringLiteral("not posted"));
    // The count's own number goes last and is there even when neither document was made.
    return ok(countNumbers(p) << num("cyclecount", id));
}

Answer decideCount(DbConnection& db, const QStringList& a)
{
    // Disconfirming only marks the count: nothing is posted and no numbers are reported. A false
    // answer is reported as already decided, in the same words as a confirmation that did not
    // post.
    if (a[0] == QLatin1String("ccdisconfirm"))
        return markDisconfirmed(db, a[1].toLongLong(), a[2].toInt()) ? ok() : refused(QStringLiteral("already decided"));
    const CycleCountPosted p = postCycleCount(db, countPosting(a[1].toLongLong(), CycleCountPath::Confirmation, a[2].toInt()));
    if (p.outcome != PostOutcome::Posted) return refused(QStringLiteral("already decided"));
    return ok(countNumbers(p));
}

Answer despatch(DbConnection& db, const QStringList& a)
{
    DespatchDocument d;
    d.tranType = tranTypeOf(db, "IBT Despatch");
    // The goods go to branch 2 while the document itself belongs to branch 1.
    d.destination = QStringLiteral("2");
    d.authorisedBy = kSupervisor;
    d.userId = kClerk;
    d.tillNo = 2;
    d.branchNo = QStringLiteral("1");
    d.at = kAt;
    for (const QStringList& g : groups(a, 1, 4)) {
        DespatchLine l;
        l.productCode = g[0].toInt();
        l.description = QStringLiteral("Product");
        l.packSize = q(g[1]);
        l.warehouse = g[2].toInt();
        l.units = q(g[3]);
        l.packCost = Money(12);
        l.packSelling = Money(20);
        l.taxCode = 1;
        d.lines.append(l);
    }
    const auto out = postDespatch(db, d);
    const auto* saved = std::get_if<SavedDespatch>(&out);
    // A despatch that was not saved must hold a refusal, since std::get below throws on any other
    // alternative.
    if (!saved) return refused(std::get<DespatchRefusal>(out).text);
    return ok({num("trans", saved->transNo), num("returnno", saved->docNo)});
}

Answer receive(DbConnection& db, const QStringList& a)
{
    TransferReceipt r;
    r.tranType = tranTypeOf(db, "IBT Receipt");
    r.fromBranch = a[1].toInt();
    r.userId = kClerk;
    r.tillNo = 2;
    r.branchNo = QStringLiteral("1");
    r.at = kAt;
    // The same on every receipt, so receipts are told apart by their transaction and purchase
    // numbers.
    r.invoice.number = QStringLiteral("3051");
    // Field 1 is the sending branch, so the groups start at field 2, and they have a fifth field
    // for the cost.
    for (const QStringList& g : groups(a, 2, 5)) {
        ReceiptLine l;
        l.productCode = g[0].toInt();
        l.description = QStringLiteral("Product");
        l.packSize = q(g[1]);
        l.warehouse = g[2].toInt();
        l.units = q(g[3]);
        l.cost = *Money::parse(g[4]);
        // The prices follow from the job's cost: a cost of 10 gives a selling price of 20 and a
        // price before tax of 10.
        l.selling = l.cost * Money(2);
        l.priceB4Tax = l.cost;
        l.taxCode = 1;
        l.taxPercent = Money(15);
        r.lines.append(l);
    }
    const auto out = postTransferReceipt(db, r);
    const auto* posted = std::get_if<TransferReceived>(&out);
    if (!posted) return refused(std::get<ReceiptRefusal>(out).text);
    return ok({num("trans", posted->transNo), num("purchaseno", posted->purchaseNo)});
}

Answer produce(DbConnection& db, const QStringList& a)
{
    // run passes only make and unmake, so anything but make is taking apart.
    const RunKind kind = a[0] == QLatin1String("make") ? RunKind::Manufacture : RunKind::DeManufacture;
    const RunResult done = compoundfixture::runOintment(db, kind, a[1]);
    // The reason is the outcome's enum value as a number.
    if (done.outcome != RunOutcome::Done) return refused(QStringLiteral("outcome %1").arg(int(done.outcome)));
    const ManufactureNumbers& n = done.numbers;
    // One run takes two transaction numbers, for the ingredients and for the compound. Both are
    // labelled trans, so a number given twice within a run shows up as well.
    return ok({num("trans", n.ingredientsTransNo), num("trans", n.compoundTransNo), num("ingredientsno", n.ingredientsDocNo),
               num("compoundno", n.compoundDocNo)});
}

Answer issue(DbConnection& db, const QStringList& a)
{
    // Field 1 is the order and the fields from 2 on are the quantities, which is why run asks for
    // at least three fields.
    const auto out = IssueOrder(db, orderissuefixture::issueOf(db, a[1].toInt(), a.mid(2)));
    if (const auto* done = std::get_if<OrderIssued>(&out)) return ok({num("issue", done->issueId)});
    return refused(std::get<MnuOrderRefusal>(out).text);
}

Answer materials(DbConnection& db, const QStringList& a)
{
    QList<ManufacturingMaterial> list;
    // Fields 1 and 2 are the order and its line, so the materials start at field 3, and each of
    // them is booked to that same line.
    for (const QStringList& g : groups(a, 3, 2))
        list << mnupostingfixture::material(g[0].toInt(), qPrintable(g[1]), a[2].toInt());
    const ManufacturingPosting p = mnupostingfixture::posting(list, a[1].toInt());
    const auto out = a[0] == QLatin1String("manu") ? ManufacturingPostings::manufacture(db, p) : ManufacturingPostings::demanufacture(db, p);
    if (const auto* r = std::get_if<PostingRefusal>(&out)) return refused(r->text);
    return ok({num("trans", std::get<PostedMaterials>(out).transNo)});
}

Answer run(DbConnection& db, const QStringList& a)
{
    const QString verb = a.value(0);
    // The size includes the verb: sell reads up to a[4], so it needs five fields. The checks on
    // the other verbs of fixed shape protect their handlers' field reads in the same way.
    if (verb == QLatin1String("sell") && a.size() == 5) return sell(db, a);
    if (verb == QLatin1String("writeoff")) return writeOff(db, a);
    if ((verb == QLatin1String("confirm") || verb == QLatin1String("disconfirm")) && a.size() == 3) return decideExit(db, a);
    if (verb == QLatin1String("count")) return count(db, a);
    if ((verb == QLatin1String("ccconfirm") || verb == QLatin1String("ccdisconfirm")) && a.size() == 3) return decideCount(db, a);
    if (verb == QLatin1String("despatch")) return despatch(db, a);
    if (verb == QLatin1String("receive")) return receive(db, a);
    if ((verb == QLatin1String("make") || verb == QLatin1String("unmake")) && a.size() == 2) return produce(db, a);
    if (verb == QLatin1String("issue") && a.size() >= 3) return issue(db, a);
    if (verb == QLatin1String("manu") || verb == QLatin1String("demanu")) return materials(db, a);
    // A mistyped job throws instead of answering REFUSED, so a test cannot take it for a refusal
    // by the stock code.
    throw AppError(QStringLiteral("job"), QStringLiteral("unknown job: %1").arg(a.join(QLatin1Char(' '))));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first callback gives the session branch 1, the same branch the handlers write on their
    // documents; the second runs for each job.
    return test::workerMain(
        app.arguments().mid(1),
        [](const std::shared_ptr<DbConnection>&) { test::editSession([](Session& s) { s.branch.branchNo = QStringLiteral("1"); }); },
        [](DbConnection& db, const QStringList& a) {
            // documentRetries is a running total, so the job's share is the difference: 3 before
            // and 5 after print RETRIES 2.
            const long before = documentRetries();
            const Answer answer = run(db, a);
            const long retries = documentRetries() - before;
            // Line breaks in a refusal's text become spaces, because the answer to a job has to
            // stay on one line.
            if (answer.ok) printf("OK %s RETRIES %ld\n", qPrintable(answer.numbers.join(QLatin1Char(' '))), retries);
            else printf("REFUSED %s RETRIES %ld\n", qPrintable(QString(answer.why).replace(QLatin1Char('\n'), QLatin1Char(' '))), retries);
            // A refusal is also a finished job; the caller tells it from success by the printed
            // word, not by the code.
            return 0;
        });
}
