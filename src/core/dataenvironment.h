#pragma once
// The shared data environment (dataEnvConect): named commands, each with a
// record set that windows reopen with statements of their own and bind their
// grids to by command name. It uses the program connection.

#include <QHash>
#include <QSqlQueryModel>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace qm {

class DbConnection;

class DataEnvironment {
public:
    static DataEnvironment& instance();

    void setConnection(std::shared_ptr<DbConnection> c) { m_connection = std::move(c); }
    std::shared_ptr<DbConnection> connection() const { return m_connection; }

    QStringList commandNames() const { return m_order; }
    bool hasCommand(const QString& name) const { return m_commands.contains(name); }
    // The command's text as delivered (it defines the record set's columns).
    QString designText(const QString& command) const;
    // The record set of a command ("rs" + name in the old naming); grids bind to it.
    QSqlQueryModel* recordset(const QString& command);
    // Reopens the command's record set with the caller's statement and values.
    // Throws AppError when the statement fails or the command is unknown.
    void open(const QString& command, const QString& sql, const QVariantList& binds = {});
    void close(const QString& command);

private:
    DataEnvironment();
    struct Command {
        QString text;
        std::shared_ptr<QSqlQueryModel> rs;
    };
    std::shared_ptr<DbConnection> m_connection;
    QHash<QString, Command> m_commands;
    QStringList m_order;
};

}  // namespace qm
