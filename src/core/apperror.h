#pragma once
// The error that logic throws and window handlers turn into the standard
// "Application Error" box: an error number, a blank and a description.

#include <QString>
#include <exception>

namespace qm {

class AppError : public std::exception {
public:
    // Numbers the old run-time used for the errors our own code raises, so the
    // boxes read as staff know them.
    enum Code {
        InvalidArgument = 5,   // "Invalid procedure call or argument"
        Overflow = 6,          // "Overflow"
        DivisionByZero = 11,   // "Division by zero"
        TypeMismatch = 13,     // "Type mismatch"
        FileNotFound = 53,     // "File not found"
        DeviceIO = 57,         // "Device I/O error"
        PathFileAccess = 75,   // "Path/File access error"
        PathNotFound = 76,     // "Path not found"
        InvalidUseOfNull = 94, // "Invalid use of Null"
        ObjectRequired = 424,  // "Object required"
        Unspecified = -2147467259,  // a database error that carries no number of its own
    };

    AppError(QString number, QString description)
        : m_number(std::move(number)), m_description(std::move(description)), m_what(text().toUtf8()) {}
    AppError(int number, QString description) : AppError(QString::number(number), std::move(description)) {}

    static AppError typeMismatch() { return AppError(TypeMismatch, QStringLiteral("Type mismatch")); }
    static AppError divisionByZero() { return AppError(DivisionByZero, QStringLiteral("Division by zero")); }
    static AppError overflow() { return AppError(Overflow, QStringLiteral("Overflow")); }
    static AppError fileNotFound() { return AppError(FileNotFound, QStringLiteral("File not found")); }
    static AppError deviceIO() { return AppError(DeviceIO, QStringLiteral("Device I/O error")); }
    static AppError pathFileAccess() { return AppError(PathFileAccess, QStringLiteral("Path/File access error")); }
    static AppError pathNotFound() { return AppError(PathNotFound, QStringLiteral("Path not found")); }
    static AppError invalidUseOfNull() { return AppError(InvalidUseOfNull, QStringLiteral("Invalid use of Null")); }
    static AppError invalidArgument() { return AppError(InvalidArgument, QStringLiteral("Invalid procedure call or argument")); }

    const QString& number() const { return m_number; }
    const QString& description() const { return m_description; }
    // "13 Type mismatch": the text of the standard error box.
    QString text() const { return m_number + QLatin1Char(' ') + m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_number;
    QString m_description;
    QByteArray m_what;
};

}  // namespace qm
