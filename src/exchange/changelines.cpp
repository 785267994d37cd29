/*
 * Carries the stamp of a shared record's last change from one branch to another, and words the
 * note for a record line that is passed over. A stamp read waits in the file's notes under its
 * record type and key until changeSent takes it out, so its line has to be read before the
 * record's own.
 */
#include "exchange/changelines.h"

#include "core/apperror.h"
#include "core/formats.h"

namespace qm::exchange {

namespace {

const QString kMoment = QStringLiteral("yyyy-MM-dd hh:mm:ss");

}  // namespace

void writeChanged(LineSink& out, RecordType type, qint32 key, const ChangeStamp& stamp)
{
    if (!stamp.known()) return;
    out.write(RecordType::Changed, {QString::number(int(type)), QString::number(key), QString::number(stamp.branch), stamp.at.toString(kMoment)});
}

void importChangedLine(DbConnection&, const ImportLine& line)
{
    if (line.notes) keepChanged(line.text, *line.notes);
}

void keepChanged(const QString& line, ImportNotes& notes)
{
    FieldReader r(line);
    const qint32 type = r.wholeNumber();
    const qint32 key = r.wholeNumber();
    ChangeStamp stamp;
    stamp.branch = r.smallWholeNumber();
    const QString moment = r.rest();
    stamp.at = QDateTime::fromString(moment, kMoment);
    // A stamp still not known after the parse refuses the line, so the notes hold known stamps
    // only.
    if (!stamp.known())
        throw AppError(AppError::TypeMismatch, QStringLiteral("Type mismatch (field 4, \"%1\", is not a date and time)").arg(moment));
    notes.changes.insert({type, key}, stamp);
}

ChangeStamp changeSent(const ImportLine& line, RecordType type, qint32 key)
{
    // Taking it removes it: a second call for the same record gets a stamp that is not known.
    return line.notes ? line.notes->changes.take({int(type), key}) : ChangeStamp();
}

QString keptNote(const ImportLine& line, const QString& record, const ChangeStamp& here, const ChangeStamp& sent, const QDate& sentDay)
{
    return keptNote(line.localBranch, line.central, line.source, record, here, sent, sentDay);
}

QString keptNote(int localBranch, int central, int source, const QString& record, const ChangeStamp& here, const ChangeStamp& sent,
                 const QDate& sentDay)
{
    // The local branch is tested first, so at the central branch its own change reads "here".
    const QString where = here.branch == localBranch ? QStringLiteral("here")
                          : here.branch == central   ? QStringLiteral("at the central branch")
                                                     : QStringLiteral("at branch %1").arg(here.branch);
    const QString copy = source == central ? QStringLiteral("the central branch's copy") : QStringLiteral("the branch's copy");
    return QStringLiteral("%1: kept as changed %2 on %3; %4 of %5 not applied")
        .arg(record, where, fmt::date(here.at.date()), copy, fmt::date(sent.known() ? sent.at.date() : sentDay));
}

}  // namespace qm::exchange
