#include "exchange/ui/frmexchangewindows.h"

#include "core/globals.h"
#include "core/session.h"
#include "core/ui/capturewindow.h"
#include "core/ui/frmprogress.h"
#include "core/ui/kit.h"
#include "core/workstation.h"
#include "exchange/removablemedia.h"
#include "exchange/uploadsettings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <tuple>

namespace qm::exchange {

namespace {


// This installation's branch and the operator, as the session has them.
int sessionBranch()
{
    if (hasSession()) {
        bool ok = false;
        const int n = session().branch.branchNo.trimmed().toInt(&ok);
        if (ok) return n;
    }
    return localBranch(db());
}
int sessionUser() { return sessionOrNobody().user.id; }

ExportFlags flagsOf(const std::array<QCheckBox*, 6>& boxes)
{
    ExportFlags f;
    f.supplier = boxes[0]->isChecked();
    f.department = boxes[1]->isChecked();
    f.product = boxes[2]->isChecked();
    f.stocks = boxes[3]->isChecked();
    f.debtors = boxes[4]->isChecked();
    f.sales = boxes[5]->isChecked();
    return f;
}

void showFlags(const std::array<QCheckBox*, 6>& boxes, const ExportFlags& f)
{
    const bool on[6] = {f.supplier, f.department, f.product, f.stocks, f.debtors, f.sales};
    for (int i = 0; i < 6; ++i) boxes[i]->setChecked(on[i]);
}

}  // namespace

// ---- File Creation ----

frmFileCreation::frmFileCreation(QWidget* parent) : FormWindow(QStringLiteral("frmFileCreation"), QStringLiteral("File Creation"), parent)
{
    setMaximisable(false);
    setFixedSize(260, 120);
    const char* names[6] = {"cheSupplier", "cheDepartment", "cheProduct", "cheStocks", "cheDebtors", "cheSales"};
    for (int i = 0; i < 6; ++i) {
        m_flags[i] = new QCheckBox(this);
        m_flags[i]->setObjectName(QString::fromLatin1(names[i]));
        m_flags[i]->hide();
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Create file"), QStringLiteral("cmdCreate"), [this] { create(); }},
        ui::abandoning({QStringLiteral("&Exit"), QStringLiteral("cmdExit"), [this] { close(); }}),
    });
    m_commands->place(20, 40, 105, 40, 10);
    m_status = std::make_unique<ui::StatusLine>(this);
}

void frmFileCreation::opened()
{
    showFlags(m_flags, loadUploadSettings(db()));
    // The keys go to this window, its Alt letters too, from the start.
    m_commands->button(QStringLiteral("cmdCreate"))->setFocus();
}

void frmFileCreation::create()
{
    QPushButton* button = m_commands->button(QStringLiteral("cmdCreate"));
    button->setEnabled(false);
    {
        ui::BusyPointer busy;
        ui::ProgressWindow progress;
        progress.report(QStringLiteral("File Creation"), 0);
        m_status->say(QString());
        // The run ends without a message; the status line names what it wrote.
        if (const auto done = runExport(db(), {commsFolder(), sessionBranch(), flagsOf(m_flags), Clock::today()},
                                        [&progress](int percent) { progress.report(QString(), percent); }))
            m_status->say(exportStatusText(*done));
    }
    button->setEnabled(true);
}

// ---- File Processing ----

namespace {

// File Processing as staff know it: the counter, then the buttons.
const QSize kProcessingSize(260, 150);

}  // namespace

frmFileDownLoad::frmFileDownLoad(QWidget* parent) : FormWindow(QStringLiteral("frmFileDownLoad"), QStringLiteral("File Processing"), parent)
{
    setMaximisable(false);
    m_counter = new QFrame(this);
    m_counter->setObjectName(QStringLiteral("picProgress"));
    m_counter->setFixedHeight(40);
    // Hidden until the first record is counted, its place kept: the buttons
    // do not move under the mouse.
    QSizePolicy keep = m_counter->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_counter->setSizePolicy(keep);
    m_recNoLabel = ui::namedLabel(m_counter, QStringLiteral("Rec No:"), QStringLiteral("lblRecNo"));
    m_recNo = ui::namedEdit(m_counter, QStringLiteral("txtRecNo"));
    m_recNo->setReadOnly(true);
    QFont bold = m_recNo->font();
    bold.setBold(true);
    m_recNo->setFont(bold);
    m_recNo->setStyleSheet(QStringLiteral("color: red"));
    // A count of records, as wide as the buttons below it, centred above
    // them however wide the window grows for the files not imported.
    m_recNo->setFixedWidth(105);
    auto* counterRow = new QHBoxLayout(m_counter);
    counterRow->setContentsMargins(4, 4, 4, 4);
    counterRow->addStretch(1);
    counterRow->addWidget(m_recNoLabel);
    counterRow->addWidget(m_recNo);
    counterRow->addStretch(1);
    m_recNoLabel->hide();
    m_counter->hide();
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Process File"), QStringLiteral("cmdProcess"), [this] { process(); }},
        ui::abandoning({QStringLiteral("&Exit"), QStringLiteral("cmdExit"), [this] { close(); }}),
    });
    m_notImportedLabel = ui::namedLabel(this, QStringLiteral("Files not imported:"), QStringLiteral("lblNotImported"), false);
    m_notImported = new QListWidget(this);
    m_notImported->setObjectName(QStringLiteral("lstNotImported"));
    m_movedLabel = ui::namedLabel(this, QStringLiteral("Records of this branch moved to new codes:"), QStringLiteral("lblMoved"), false);
    m_moved = new QListWidget(this);
    m_moved->setObjectName(QStringLiteral("lstMoved"));
    m_takenLabel = ui::namedLabel(this, QStringLiteral("Records other branches made, taken in:"), QStringLiteral("lblTaken"), false);
    m_taken = new QListWidget(this);
    m_taken->setObjectName(QStringLiteral("lstTaken"));
    m_keptLabel = ui::namedLabel(this, QStringLiteral("Records kept as they are here:"), QStringLiteral("lblKept"), false);
    m_kept = new QListWidget(this);
    m_kept->setObjectName(QStringLiteral("lstKept"));
    for (QListWidget* list : {m_notImported, m_moved, m_taken, m_kept}) {
        // A line longer than the list is wide goes on to the next line: read
        // whole, never cut at the list's edge.
        list->setWordWrap(true);
        list->setTextElideMode(Qt::ElideNone);
        list->setResizeMode(QListView::Adjust);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->hide();
    }
    m_notImportedLabel->hide();
    m_movedLabel->hide();
    m_takenLabel->hide();
    m_keptLabel->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(8);
    column->addWidget(m_counter);
    QHBoxLayout* keys = ui::keyBar(*m_commands, QSize(105, 40));
    keys->insertStretch(0, 1);
    column->addLayout(keys);
    column->addWidget(m_notImportedLabel);
    column->addWidget(m_notImported, 1);
    column->addWidget(m_movedLabel);
    column->addWidget(m_moved, 1);
    column->addWidget(m_takenLabel);
    column->addWidget(m_taken, 1);
    column->addWidget(m_keptLabel);
    column->addWidget(m_kept, 1);
    column->addStretch(0);
    resize(kProcessingSize);
    setMinimumSize(kProcessingSize);
}

QSize frmFileDownLoad::sizeForList() const
{
    // Each line on one line where the work area lets the window be that
    // wide, a few lines of each list high.
    const QMargins margins = layout()->contentsMargins();
    int width = 500;
    int height = m_counter->height() + m_commands->button(QStringLiteral("cmdProcess"))->minimumHeight() + layout()->spacing()
                 + margins.top() + margins.bottom();
    const QList<QPair<QLabel*, QListWidget*>> lists{{m_notImportedLabel, m_notImported}, {m_movedLabel, m_moved}, {m_takenLabel, m_taken},
                                                       {m_keptLabel, m_kept}};
    for (const auto& [label, list] : lists) {
        if (list->count() == 0) continue;
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (int i = 0; i < list->count(); ++i) widest = qMax(widest, metrics.horizontalAdvance(list->item(i)->text()));
        const int chrome = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16;
        width = qMax(width, widest + chrome + margins.left() + margins.right());
        const int rows = qBound(4, list->count() * 2, 10);
        height += label->sizeHint().height() + rows * metrics.lineSpacing() + 2 * list->frameWidth() + 8 + 2 * layout()->spacing();
    }
    return QSize(width, height);
}

void frmFileDownLoad::process()
{
    QPushButton* button = m_commands->button(QStringLiteral("cmdProcess"));
    button->setEnabled(false);
    m_recNoLabel->show();
    QList<ImportedFile> files;
    {
        ui::BusyPointer busy;
        // The run holds the window's thread: the counter, its caption beside
        // the count, is laid out and drawn as the first record is counted,
        // and the count again with each record, not once the run is over.
        bool drawn = false;
        files = runImport(db(), {commsFolder(), sessionBranch(), sessionUser(), Clock::today()}, [this, &drawn](int records) {
            m_recNo->setText(QString::number(records));
            if (drawn) {
                m_recNo->repaint();
                return;
            }
            ui::showPainted(m_counter);
            drawn = true;
        });
    }
    // The caption goes after the run; the last count stays on view.
    m_recNoLabel->hide();
    // The files left in the folder, each with what stopped it, the records
    // of this branch the run moved to new codes, at the central branch the
    // records of other branches it took in, and the records kept as they are
    // here (changed here after the copy a file carried, or a code of other
    // values here); the window grows to show them and goes back to its size
    // when there are none.
    const QList<std::tuple<QLabel*, QListWidget*, QStringList>> lists{{m_notImportedLabel, m_notImported, notImported(files)},
                                                                     {m_movedLabel, m_moved, movedRecords(files)},
                                                                     {m_takenLabel, m_taken, takenRecords(files)},
                                                                     {m_keptLabel, m_kept, keptRecords(files)}};
    bool none = true;
    for (const auto& [label, list, lines] : lists) {
        list->clear();
        list->addItems(lines);
        label->setVisible(!lines.isEmpty());
        list->setVisible(!lines.isEmpty());
        none = none && lines.isEmpty();
    }
    ui::resizeShown(this, none ? kProcessingSize : sizeForList());
    button->setEnabled(true);
}

// ---- Upload Data Settings ----

frmUploadDataSettings::frmUploadDataSettings(QWidget* parent)
    : FormWindow(QStringLiteral("frmUploadDataSettings"), QStringLiteral("Upload Data Settings"), parent)
{
    setMaximisable(false);
    setFixedSize(300, 170);
    const char* names[6] = {"cheSuppliers", "cheDepartments", "cheProducts", "cheStocks", "cheDebtors", "cheSales"};
    const char* captions[6] = {"Suppliers", "Departments", "Products", "Stocks", "Debtors", "Sales"};
    for (int i = 0; i < 6; ++i) {
        m_flags[i] = new QCheckBox(QString::fromLatin1(captions[i]), this);
        m_flags[i]->setObjectName(QString::fromLatin1(names[i]));
        QFont f = m_flags[i]->font();
        f.setBold(true);
        m_flags[i]->setFont(f);
        m_flags[i]->setGeometry(i < 3 ? 20 : 160, 12 + (i % 3) * 28, 130, 24);
    }
    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save"), QStringLiteral("cmdSave"), [this] { save(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(20, 110, 125, 40, 10);
}

void frmUploadDataSettings::opened()
{
    ui::openCentredOnScreen(this);
    showFlags(m_flags, loadUploadSettings(db()));
}

void frmUploadDataSettings::save() { saveUploadSettings(db(), flagsOf(m_flags)); }

// ---- Reset Upload Date ----

frmResetUploadDate::frmResetUploadDate(QWidget* parent)
    : FormWindow(QStringLiteral("frmResetUploadDate"), QStringLiteral("Reset Upload Date"), parent)
{
    setMaximisable(false);
    setFixedSize(280, 130);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setGeometry(10, 8, 260, 112);
    ui::namedLabel(frame, QStringLiteral("Reset Date"), QStringLiteral("Label1"), false)->setGeometry(12, 14, 80, 22);
    m_date = ui::namedDateEdit(frame, QStringLiteral("dtpResetDate"));
    m_date->setGeometry(100, 12, 140, 24);
    m_date->setDate(Clock::today());
    m_commands = std::make_unique<ui::CommandRow>(frame, std::initializer_list<ui::Command>{
        {QStringLiteral("&OK"), QStringLiteral("cmdOK"), [this] { reset(); }},
        ui::abandoning({QStringLiteral("&Close"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    m_commands->place(12, 56, 110, 40, 16);
}

void frmResetUploadDate::opened()
{
    ui::openCentredOnScreen(this);
    if (const auto day = uploadDate(db())) m_date->setDate(*day);
}

void frmResetUploadDate::reset()
{
    resetUploadDate(db(), m_date->date());
    m_date->setDate(Clock::today());
}

}  // namespace qm::exchange
