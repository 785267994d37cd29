#pragma once
// The report control of the report windows: a thin layer over ReportTemplate
// that takes a report the way the windows hand it over, step by step, in
// this order:
//
//   ReportControl report(db());              // the program's own connection
//   report.reset();
//   report.setDiscardSavedData(true);
//   report.setPreviewWindow(ReportControl::placed());   // or maximised()
//   report.setReportFileName(ReportTemplate::locate(QStringLiteral("Reports/") + file));
//   report.setParameterField(0, QStringLiteral("From; date(2026,01,31);true"));
//   report.setParameterField(1, QStringLiteral("BRANCHNAME;Main Street;true"));
//   report.setDestination(ReportControl::Destination::Preview);
//   report.run();
//
// A parameter slot reads "NAME;value;true": the parameter's name, its value
// and ";true" (the value is the current one, nothing is asked). Values are
// text: numbers as written, yes/no as "True" or "False", dates as
// " date(yyyy,mm,dd)". Each slot is read once, when it is set, into a typed
// value; run() gives each parameter the template declares the slot of its
// name (case ignored) and ignores slots of names it does not declare. A slot
// that is not so written, a value that does not fit its parameter, a
// declared parameter without a slot or a template that cannot be opened
// throw AppError, which the caller's handler shows as the standard error box.
// The template's statement reads through the connection it is given, bound
// and read-only.

#include "platform/reporttemplate.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qm {

class DbConnection;

class ReportControl {
public:
    enum class Destination { Preview = 0, Printer = 1 };

    // One parameter slot as read: the name as written and the typed value
    // (QDate for a date, bool for yes/no, the text as written otherwise).
    struct Slot {
        QString name;
        QVariant value;
    };
    // Reads a slot's text; a text not of the form "NAME;value;true", or a
    // date that is no date, is "13 Type mismatch". A slot whose flag is
    // "false" gives no value (nothing: the slot is left out).
    static std::optional<Slot> parseSlot(const QString& text);

    // The preview at left 1, top 40, 800 wide and 520 high, and the
    // maximised one, both with their close and maximise buttons.
    static ReportTemplate::PreviewWindow placed();
    static ReportTemplate::PreviewWindow maximised();

    explicit ReportControl(DbConnection& db) : m_db(db) {}

    // Every setting back to its default: no template, no slots, the preview
    // as the window places itself, destination Preview.
    void reset();
    // Templates hold no saved data; the run always reads the database afresh,
    // so this switch changes nothing (kept for the callers' sequence).
    void setDiscardSavedData(bool on) { m_discardSavedData = on; }
    bool discardSavedData() const { return m_discardSavedData; }
    void setPreviewWindow(const ReportTemplate::PreviewWindow& window) { m_window = window; }
    const ReportTemplate::PreviewWindow& previewWindow() const { return m_window; }
    void setReportFileName(const QString& path) { m_file = path; }
    const QString& reportFileName() const { return m_file; }
    // Slot i (from 0); a later slot of the same name wins.
    void setParameterField(int slot, const QString& text);
    // A value the program binds itself for a parameter the template
    // declares, outside the numbered slots: the key of a work table's rows
    // (the workstation's till number), which no slot text can reach or
    // change: it wins over a slot of the same name. reset() clears them.
    void bindKey(const QString& name, const QVariant& value) { m_keys.insert(name.toUpper(), value); }
    void setDestination(Destination d) { m_destination = d; }
    Destination destination() const { return m_destination; }

    // The values run() hands the template: each declared parameter with the
    // value of its slot, checked against the parameter's type.
    QMap<QString, QVariant> parameterValues(const ReportTemplate& report) const;
    // Runs the template to the destination: a preview that stays open on its
    // own, or the default printer without a dialog. Returns the file a
    // printout was written to (a workstation that prints its reports to a
    // folder); empty when it went to a printer or a preview.
    QString run();

    // The parameters the template at the path declares, in their declared
    // order, names as written; an unopenable template is "53 File not found".
    static QStringList declaredParameters(const QString& path);

private:
    DbConnection& m_db;
    bool m_discardSavedData = false;
    ReportTemplate::PreviewWindow m_window;
    QString m_file;
    QMap<int, Slot> m_slots;
    QMap<QString, QVariant> m_keys;
    Destination m_destination = Destination::Preview;
};

}  // namespace qm
