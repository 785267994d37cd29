/*
 * Shows the program's title and version in a small fixed-size window and offers a button that
 * starts the platform's system information program. The constructor does nearly all the work: it
 * places each control by hand, then ties OK and Esc to unload() and the other button to
 * StartSysInfo(). The version label is filled by aboutVersionText(), a free function that needs no
 * window.
 */
#include "core/ui/frmabout.h"

#include "core/messages.h"
#include "core/ui/windowregistry.h"
#include "platform/sysinfo.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVersionNumber>

namespace qm {

namespace {
// Layout units are 1/1440 inch; at 96 dots per inch 15 make a pixel.
QRect at(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }
}  // namespace

QString aboutVersionText(const QString& applicationVersion)
{
    const QVersionNumber v = QVersionNumber::fromString(applicationVersion);
    return QStringLiteral("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

frmAbout::frmAbout(QWidget* parent)
    : FormWindow(QStringLiteral("frmAbout"), QStringLiteral("About ") + programTitle(), parent)
{
    setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
    const QString title = programTitle();
    // 326 by 237 pixels, fixed because the controls below have set places and no layout would move
    // them.
    setFixedSize(4890 / 15, 3555 / 15);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("picIcon"));
    icon->setGeometry(at(120, 120, 720, 720));
    icon->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(720 / 15, 720 / 15));

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setGeometry(at(1050, 240, 3045, 480));
    QFont f = m_title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    m_title->setFont(f);

    // Read once, as the window is built: the application version must be set before then.
    m_version = new QLabel(aboutVersionText(QCoreApplication::applicationVersion()), this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setGeometry(at(1050, 780, 3285, 225));

    auto* description = new QLabel(QStringLiteral("Quillomart point-of-sale and back-office system for retail shops and pharmacies."), this);
    description->setObjectName(QStringLiteral("lblDescription"));
    description->setWordWrap(true);
    description->setGeometry(at(960, 1320, 3885, 1050));

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(at(90, 2430, 4830, 45));

    auto* disclaimer = new QLabel(this);
    disclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
    disclaimer->setWordWrap(true);
    disclaimer->setGeometry(at(240, 2625, 3270, 825));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setGeometry(at(3525, 2625, 1335, 345));
    ok->setDefault(true);
    auto* sysInfo = new QPushButton(QStringLiteral("&System Info..."), this);
    sysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    sysInfo->setGeometry(at(3525, 3075, 1335, 345));

    ui::onCommand(ok, [this] { unload(); }, ui::Gate::Abandons);
    ui::onCommand(sysInfo, [this] { StartSysInfo(); });
    // With the focus on System Info, Enter starts that rather than closing the window.
    setDialogKeys(ok, [this] { unload(); });
}

void frmAbout::StartSysInfo()
{
    // Either way the window stays open.
    if (!startSystemInformation())
        msgBox(QStringLiteral("System Information Is Unavailable At This Time"), programTitle(), MsgIcon::None, MsgButtons::Ok);
}

}  // namespace qm
