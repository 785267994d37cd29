#pragma once
// One branch's export run timed beside a floor that writes the same bytes,
// for the exchange benchmarks.

#include "benchsupport.h"

#include "core/dbconnection.h"
#include "exchange/branchexchange.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>

namespace qm::bench {

// `floor` writes the floor's file at the path it is given and returns its
// size; `reset` puts the branch's counters back before the next round. The
// lines and bytes of the export are reported; a size that differs from the
// floor's is warned about.
inline void timeExport(benchmark::State& s, DbConnection& db, int localBranch, const QDate& today,
                       const std::function<qint64(const QString&)>& floor, const std::function<void()>& reset)
{
    QTemporaryDir dir;
    qint64 floorBytes = 0, pathBytes = 0;
    int lines = 0;
    interleaved(
        s, [&] { floorBytes = floor(dir.filePath(QStringLiteral("floor.txt"))); },
        [&] {
            const exchange::ExportResult r = exchange::createExportFile(db, {dir.path(), localBranch, exchange::loadExportFlags(db), today});
            lines = r.lines;
            pathBytes = QFileInfo(r.files.value(0)).size();
        },
        [&] {
            reset();
            for (const QString& f : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden)) QFile::remove(dir.filePath(f));
        });
    if (floorBytes != pathBytes) std::fprintf(stderr, "warning: the floor wrote %lld bytes, the export %lld\n", floorBytes, pathBytes);
    s.counters["lines"] = lines;
    s.counters["bytes"] = double(pathBytes);
}

// The lines of an exchange file as the floors take them: the record type,
// then the fields split at their commas (the file's own text).
inline QList<QStringList> exchangeRows(const QByteArray& bytes)
{
    QList<QStringList> rows;
    for (const QByteArray& line : bytes.split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (text.isEmpty()) continue;
        QStringList f{text.left(text.indexOf(QLatin1Char(':')))};
        for (const QString& v : text.mid(3).split(QLatin1Char(','))) f << v.trimmed();
        rows << f;
    }
    return rows;
}

}  // namespace qm::bench
