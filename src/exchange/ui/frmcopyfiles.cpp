#include "exchange/ui/frmcopyfiles.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/capturewindow.h"
#include "core/ui/kit.h"
#include "core/workstation.h"
#include "exchange/branchexchange.h"
#include "exchange/removablemedia.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace qm::exchange {

namespace {


// This installation's branch, as the session has it.
int ownBranch()
{
    if (hasSession()) {
        bool ok = false;
        const int n = session().branch.branchNo.trimmed().toInt(&ok);
        if (ok) return n;
    }
    return localBranch(db());
}

}  // namespace

frmCopyFiles::frmCopyFiles(QWidget* parent) : FormWindow(QStringLiteral("frmCopyFiles"), QStringLiteral("Import / Export Files"), parent)
{
    setMaximisable(false);

    // Laid out, each button as wide as its caption needs, the window as
    // large as they need and never smaller than staff know it.
    m_all = new QFrame(this);
    m_all->setObjectName(QStringLiteral("fmeAll"));
    m_main = std::make_unique<ui::CommandRow>(this, m_all, std::initializer_list<ui::Command>{
        {QStringLiteral("&Send File(s)"), QStringLiteral("cmdSendfiles"), [this] { showSendTo(true); }},
        {QStringLiteral("&Receive File(s)"), QStringLiteral("cmdReceiveFiles"), [this] { receive(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    QHBoxLayout* allKeys = ui::keyBar(*m_main, QSize(94, 44));
    allKeys->setSpacing(6);
    allKeys->setContentsMargins(8, 12, 8, 12);
    m_all->setLayout(allKeys);

    m_sendTo = new QFrame(this);
    m_sendTo->setObjectName(QStringLiteral("fmeSendTo"));
    m_sendTo->setFrameShape(QFrame::Box);
    // Over the main buttons it covers them, also when Send shows them again
    // beneath it.
    m_sendTo->setAutoFillBackground(true);
    auto* sendColumn = new QVBoxLayout(m_sendTo);
    sendColumn->setContentsMargins(8, 2, 8, 8);
    sendColumn->addWidget(ui::namedLabel(m_sendTo, QStringLiteral("Send To"), QStringLiteral("lblSendTo"), false));
    m_branch = new ui::PopupComboBox(m_sendTo);
    m_branch->setObjectName(QStringLiteral("cboBranchName"));
    m_branch->setEditable(false);  // a choice from the list only
    m_branchNo = ui::namedEdit(m_sendTo, QStringLiteral("txtBrTo"));
    m_branchNo->setVisible(false);
    m_sendCommands = std::make_unique<ui::CommandRow>(this, m_sendTo, std::initializer_list<ui::Command>{
        {QStringLiteral("&OK"), QStringLiteral("cmdOK"), [this] { send(); }},
        ui::abandoning({QStringLiteral("Cance&l"), QStringLiteral("cmdCancel"), [this] { showSendTo(false); }}),
    });
    ui::FieldRows rows(m_sendTo, sendColumn);
    rows.add({{QStringLiteral("Branch"), QStringLiteral("lblBr"), m_branch, 26}});
    rows.addKeys(*m_sendCommands, QSize(100, 40));
    m_sendTo->hide();

    m_files = new QListWidget(this);
    m_files->setObjectName(QStringLiteral("fileSent"));

    // The Send To frame takes the main buttons' place, over them.
    auto* place = new QGridLayout;
    place->addWidget(m_all, 0, 0, Qt::AlignTop);
    place->addWidget(m_sendTo, 0, 0);
    m_sendTo->raise();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    column->addLayout(place);
    column->addWidget(m_files, 1);
    // Wide enough for every caption at the font (the frames' buttons take
    // their captions' width only where there is room).
    ui::keepDesignSize(this, QSize(330, 230).expandedTo(sizeHint()), true);

    // The list is filled as the Send To frame shows and again each time it
    // drops down; the chosen name's number is looked up when the list is
    // left (and as a name is chosen, by the list or by the keys).
    on(m_branch, &ui::PopupComboBox::aboutToShowPopup, [this] { fillBranches(); });
    on(m_branch, &QComboBox::textActivated, [this] { lookUpBranch(); });
    ui::onFocusOut(m_branch, [this] { lookUpBranch(); });
}

void frmCopyFiles::opened()
{
    ui::openCentredOnScreen(this);
}

void frmCopyFiles::showSendTo(bool on)
{
    m_all->setVisible(!on);
    m_sendTo->setVisible(on);
    if (!on) return;
    // The list holds the branches as the frame shows, so a name typed or the
    // arrow keys choose one without the list being dropped down first.
    fillBranches();
    m_branch->setFocus();
}

void frmCopyFiles::fillBranches()
{
    const QStringList names = destinationBranchNames(db());
    if (!names.isEmpty()) m_branch->setItems(names);  // none: the list keeps what it held
}

void frmCopyFiles::lookUpBranch()
{
    if (const auto number = branchNumberByName(db(), m_branch->currentText())) m_branchNo->setText(QString::number(*number));
}

void frmCopyFiles::showListed(const CarriedFiles& files)
{
    m_files->clear();
    m_files->addItems(files.listed);
}

void frmCopyFiles::send()
{
    ui::BusyPointer busy;
    m_files->setVisible(true);
    m_all->setVisible(true);
    bool ok = false;
    const int destination = m_branchNo->text().trimmed().toInt(&ok);
    const CarriedFiles sent = sendFiles(commsFolder(), removableDrive(), ownBranch(), ok ? std::optional<int>(destination) : std::nullopt);
    showListed(sent);
    if (sent.count > 0)
        msgBox(QStringLiteral("%1 Files copied for %2").arg(sent.count).arg(m_branch->currentText()), QStringLiteral("Export Files"),
               MsgIcon::Information);
    else
        msgBox(QStringLiteral("No files to send for ") + m_branch->currentText(), QStringLiteral("Export Files"), MsgIcon::Information);
}

void frmCopyFiles::receive()
{
    ui::BusyPointer busy;
    const QString drive = removableDrive();
    showSendTo(false);
    const CarriedFiles received = receiveFiles(commsFolder(), drive, ownBranch());
    showListed(received);
    if (received.count == 0)
        msgBox(QStringLiteral("No files received"), QStringLiteral("Import Files"), MsgIcon::Information);
    else {
        QString text = QStringLiteral("%1 File(s) received").arg(received.count);
        for (const QString& name : received.waiting)
            text += QStringLiteral("\n%1 keeps its name: A%2, another file of that name, waits for Process File; Receive File(s) again "
                                   "once it is read")
                        .arg(name, name.mid(1));
        msgBox(text, QStringLiteral("Import Files"), MsgIcon::Information);
    }
}

}  // namespace qm::exchange
