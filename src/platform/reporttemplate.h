#pragma once
// Report templates: a text file that names its parameters, the statement that
// selects its rows (parameters written :Name and bound, never pasted in; a
// date parameter written :Name+1 is bound as the day after it) and
// an HTML body with {{Name}} for parameters and a {{#ROWS}} ... {{/ROWS}}
// block repeated per row with {{COLUMN}} or {{COLUMN|format}} (money, cost,
// rate, date, time, plain). Outside the block a name that is no parameter takes
// the first row's value (a document's heading). A template renders to HTML, to a PDF file, to the
// print preview on screen, or to the default printer. Parameters are typed
// integer, number, money, rate, quantity, text, date or boolean. Without a
// format of its own a number or money parameter shows as money
// ("###,###,###,##0.00"), a rate with the decimals it needs (two to six), a
// quantity plainly, and a column that holds numbers plainly: no amount
// prints with the six decimals it is kept with. A yes/no prints nothing by
// itself (bound as 1 or 0): {{#Name}} ... {{/Name}} stands on the page only
// when the parameter says yes, {{^Name}} ... {{/Name}} only when it says no.
// Its statement only reads: it runs read-only (see ReadOnlyScope), so a
// template cannot change data.
//
//   #title: Stock History
//   #param: ProdCode integer
//   #query:
//   SELECT ... WHERE PRODUCTCODE = :ProdCode ORDER BY ...
//   #body:
//   <h1>{{ProdCode}}</h1><table>{{#ROWS}}<tr><td>{{NAME}}</td></tr>{{/ROWS}}</table>

#include "platform/reportpages.h"

#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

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
    // Where the template of a report is read from, given its path relative to
    // the program folder ("Reports/" and a catalogue file, or a fixed path
    // such as "KvorReps/Zread.rpt"): the program folder's copy when there is
    // one, else the copy the program ships (the resource ":/qm/reports/" and
    // the same relative path), else the program folder's path (opening it
    // then fails with "53 File not found").
    static QString locate(const QString& relativePath);

    struct Parameter {
        QString name;
        QString type;  // integer, number, money, rate, quantity, text, date, boolean
    };
    // Whether parameters of the type take a number (number, money, rate, quantity).
    static bool isNumberType(const QString& type);
    const QString& title() const { return m_title; }
    // The declared parameters, in their declared order, names as written.
    QStringList parameterNames() const;
    const QList<Parameter>& parameters() const { return m_params; }
    // The report as HTML, its statement run with the given parameters (by
    // name, case ignored). A missing or ill-typed parameter is AppError 13.
    QString renderHtml(DbConnection& db, const QMap<QString, QVariant>& params) const;
    // The same report in its three parts (what stands before the rows, each
    // row, what stands after them), for laying it out a page at a time.
    ReportParts renderParts(DbConnection& db, const QMap<QString, QVariant>& params) const;
    // The report as rich text (RTF), for a file the caller writes.
    QByteArray renderRtf(DbConnection& db, const QMap<QString, QVariant>& params) const;
    // Writes the report as a PDF file (A4), laid out as the preview lays it
    // out (ReportPages).
    void printToPdf(DbConnection& db, const QMap<QString, QVariant>& params, const QString& pdfFile) const;
    // Shows the report in a maximised print preview (modal, ReportPreview:
    // pages drawn as they are shown); printing from it gives the number of
    // copies asked for (at least one).
    void preview(DbConnection& db, const QMap<QString, QVariant>& params, QWidget* parent = nullptr, int copies = 1) const;

    // Where a preview that stays open on its own is shown: maximised, or at
    // the given place (a part not set keeps the window's own), with or
    // without its close and maximise buttons.
    struct PreviewWindow {
        bool maximised = false;
        std::optional<int> left, top, width, height;
        bool controlBox = true;
        bool maxButton = true;
    };
    // Shows the report in a print preview that stays open on its own (the
    // caller goes on at once); the window closes and goes when the user
    // closes it. The preview handler, when set, takes its place.
    void showPreview(DbConnection& db, const QMap<QString, QVariant>& params, const PreviewWindow& window) const;
    // Prints the report on the default printer without asking anything, or,
    // where the workstation prints reports to a folder, writes it there as a
    // PDF file. Returns that file; empty when the report went to a printer.
    // No default printer: "482 Printer error".
    QString print(DbConnection& db, const QMap<QString, QVariant>& params) const;

    // Tests replace the on-screen preview: the handler receives the title and
    // the HTML instead. An empty handler restores the real preview.
    using PreviewHandler = std::function<void(const QString& title, const QString& html)>;
    static void setPreviewHandler(PreviewHandler handler);
    // Tests replace the default printer the same way: the handler receives
    // the title and the HTML that would be printed.
    static void setPrintHandler(PreviewHandler handler);

private:
    QString m_title;
    QList<Parameter> m_params;
    QString m_query;
    QString m_body;
};

// Where reports sent to the printer go as PDF files instead, on a
// workstation without a printer (the demo's): QUILLOMART_REPORT_PRINT_FOLDER,
// else a "REPORTPRINTER=pdf:<folder>" line in Printers.ini; empty: the
// default printer.
QString reportPrintFolder();

// A new file name in that folder for a document of this name (characters a
// file name should not hold made "_"), stamped with the time.
QString reportPrintFile(const QString& folder, const QString& docName);

}  // namespace qm
