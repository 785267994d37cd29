#pragma once
// Report templates: a text file that names its parameters, the statement that
// selects its rows (parameters written :Name and bound, never pasted in) and
// an HTML body with {{Name}} for parameters and a {{#ROWS}} ... {{/ROWS}}
// block repeated per row with {{COLUMN}} or {{COLUMN|format}} (money, cost,
// date, time, plain). Outside the block a name that is no parameter takes
// the first row's value (a document's heading). A template renders to HTML, to a PDF file, or to the
// print preview on screen.
//
//   #title: Stock History
//   #param: ProdCode integer
//   #query:
//   SELECT ... WHERE PRODUCTCODE = :ProdCode ORDER BY ...
//   #body:
//   <h1>{{ProdCode}}</h1><table>{{#ROWS}}<tr><td>{{NAME}}</td></tr>{{/ROWS}}</table>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace qm {

class DbConnection;

class ReportTemplate {
public:
    // Reads a template file; AppError 53 "File not found" when it is missing.
    static ReportTemplate fromFile(const QString& path);
    static ReportTemplate fromText(const QString& text);
    // The template file when it exists, else the built-in text.
    static ReportTemplate fromFileOr(const QString& path, const QString& builtIn);

    const QString& title() const { return m_title; }
    QStringList parameterNames() const;
    // The report as HTML, its statement run with the given parameters (by
    // name, case ignored). A missing or ill-typed parameter is AppError 13.
    QString renderHtml(DbConnection& db, const QMap<QString, QVariant>& params) const;
    // The report as rich text (RTF), for a file the caller writes.
    QByteArray renderRtf(DbConnection& db, const QMap<QString, QVariant>& params) const;
    // Writes the report as a PDF file.
    void printToPdf(DbConnection& db, const QMap<QString, QVariant>& params, const QString& pdfFile) const;
    // Shows the report in a maximised print preview (modal); printing from it
    // gives the number of copies asked for (at least one).
    void preview(DbConnection& db, const QMap<QString, QVariant>& params, QWidget* parent = nullptr, int copies = 1) const;

    // Tests replace the on-screen preview: the handler receives the title and
    // the HTML instead. An empty handler restores the real preview.
    using PreviewHandler = std::function<void(const QString& title, const QString& html)>;
    static void setPreviewHandler(PreviewHandler handler);

private:
    struct Param {
        QString name;
        QString type;  // integer, number, text, date
    };
    QString m_title;
    QList<Param> m_params;
    QString m_query;
    QString m_body;
};

}  // namespace qm
