// The program on the demo shop, started as a process and worked by the keys:
// the steps a cashier or supervisor types, and the keys the program reports.
#pragma once

#include "programrun.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace qm::test::tillkeys {

inline QStringList logIn(const char* user, const char* password)
{
    return {"wait frmLogin", QStringLiteral("type frmLogin.txtUserName=%1").arg(QLatin1String(user)),
            QStringLiteral("type frmLogin.txtPassword=%1").arg(QLatin1String(password)), "click frmLogin.cmdOK", "wait frmMenu"};
}
// The step that waits until the keys are as a KEYS line has them (each part
// it names), then prints them ("until": prints nothing).
inline QString keysAre(const QString& line, const char* step = "keys")
{
    static const QRegularExpression part(QStringLiteral("(?:^KEYS | )(active|focus|text|progress|selected|box)="));
    QStringList parts;
    QRegularExpressionMatchIterator it = part.globalMatch(line);
    QRegularExpressionMatch m = it.hasNext() ? it.next() : QRegularExpressionMatch();
    while (m.hasMatch()) {
        const QRegularExpressionMatch next = it.hasNext() ? it.next() : QRegularExpressionMatch();
        const qsizetype end = next.hasMatch() ? next.capturedStart() : line.size();
        parts << m.captured(1) + QLatin1Char('=') + line.mid(m.capturedEnd(), end - m.capturedEnd());
        m = next;
    }
    return QLatin1String(step) + QLatin1Char(' ') + parts.join(QLatin1Char('|'));
}
inline QString untilKeys(const QString& line) { return keysAre(line, "until"); }

inline const QString kCodeLeft = QStringLiteral("KEYS active=frmMenu focus=txtCode text=189 progress=0 selected=189");
// The item window of a code looked up, with the keys, closed by Esc; the main
// window active again where the offscreen platform leaves the activation
// nowhere as it closes.
inline QStringList itemClosed(bool activate = true)
{
    QStringList steps{"wait frmItemDetail", "until active=frmItemDetail|focus=txtQty", "press Escape", "gone frmItemDetail"};
    if (activate) steps << "activate frmMenu";
    return steps;
}
// The sale screen with a code left in its box, selected: a scan whose item
// the cashier closed by Esc (White Rice 1kg, code 189).
inline QStringList saleScreenWithCodeLeft()
{
    return QStringList{"trigger frmMenu.cmdSales", "wait frmSales", "activate frmMenu", "until focus=txtCode", "typed 2000000001784",
                       "press Return"}
           + itemClosed() + QStringList{keysAre(kCodeLeft)};
}
// The authorisation box, filled in with one of the demo's people.
inline QStringList authorisedBy(const char* user)
{
    return {"wait frmAuthorise", QStringLiteral("type frmAuthorise.txtUserName=%1").arg(QLatin1String(user)),
            QStringLiteral("type frmAuthorise.txtPassword=%1").arg(QLatin1String(user))};
}
// The code box after a code typed (not yet looked up).
inline QString scanned(const char* code)
{
    return QStringLiteral("KEYS active=frmMenu focus=txtCode text=%1 progress=0 selected=").arg(QLatin1String(code));
}
// The KEYS and STUCK lines of a run (its end shown where it did not finish).
inline QStringList keysSeen(const ProgramRun& run)
{
    if (!run.output.contains(QLatin1String("DONE"))) qWarning().noquote() << run.output.right(3000);
    QStringList keys;
    for (const QString& line : run.output.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("KEYS ")) || line.startsWith(QLatin1String("STUCK "))) keys << line.trimmed();
    return keys;
}

// One demo shop (its database and program folder) for a test's runs.
class DemoShop {
public:
    QString folder()
    {
        if (!m_env) {
            m_env = std::make_unique<TestEnv>();
            m_folder = std::make_unique<QTemporaryDir>();
            if (onPostgres()) writeDatabaseIni(m_folder->path(), m_env->settings());
        }
        return m_folder->path();
    }
    // Its steps done, the program is ended at once: no run checks how it
    // ends, and the next starts on what the database holds.
    ProgramRun run(const QStringList& steps) { return runProgram(folder(), steps, 0, {"--demo"}); }
    void reset()
    {
        m_folder.reset();
        m_env.reset();
    }

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QTemporaryDir> m_folder;
};

}  // namespace qm::test::tillkeys
