#pragma once
// The program creates and upgrades its own database. Each subsystem owns the
// definitions of its tables as a module of numbered steps; a step runs once,
// and the table QM_SCHEMA remembers how far each module has come. The app
// registers every module in building order; tests register what they need.

#include <QList>
#include <QString>
#include <functional>

namespace qm {

class DbConnection;

struct SchemaStep {
    int version;
    std::function<void(DbConnection&)> apply;
};

struct SchemaModule {
    QString name;
    QList<SchemaStep> steps;  // ascending versions
};

// The index (or, on PostgreSQL for a prefix match too, the two indexes) that
// serves the dialect's case-insensitive comparisons of a column: `name` on the
// folded column followed by `more` (e.g. ", ACCOUNTID"); with `prefix`,
// PostgreSQL also gets name + "_P" with the pattern operator class.
void createFoldedIndex(DbConnection& db, const QString& name, const QString& table, const QString& column, bool prefix,
                       const QString& more = {});

class SchemaRegistry {
public:
    void add(SchemaModule module);
    bool contains(const QString& name) const;
    // Brings the database up to date: every module's missing steps, in
    // registration order, all in one transaction. Safe when several
    // workstations start at once.
    void upgrade(DbConnection& db) const;
    // The version a module has reached in this database (0: not installed).
    static int installedVersion(DbConnection& db, const QString& module);

private:
    // Whether every module has reached its last step already.
    bool upToDate(DbConnection& db) const;
    QList<SchemaModule> m_modules;
};

// An upgrade step's helper: makes a text column unique without regard to
// case. Rows that already share a value (in any case) are not touched: the
// step fails with an error that names the values, so they are put right by
// hand before the program starts on this database again.
void addCaseInsensitiveUnique(DbConnection& db, const QString& index, const QString& table, const QString& column,
                              const QString& what);

}  // namespace qm

namespace qm {

// An upgrade step's helper: makes sure a column holds whole numbers only.
// On PostgreSQL a text column becomes INTEGER, each value read as a number
// (a value that is not one fails the step); on SQLite, whose integer
// columns keep numbers as numbers already, a value that is still text fails
// the step. The error names the table and the column.
void ensureIntegerColumn(DbConnection& db, const QString& table, const QString& column);

}  // namespace qm
