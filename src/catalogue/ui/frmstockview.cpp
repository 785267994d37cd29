#include "catalogue/ui/frmstockview.h"

#include "core/apperror.h"
#include "core/ui/keys.h"
#include "core/dbconnection.h"
#include "core/formats.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/valueconv.h"
#include "core/workstation.h"
#include "platform/reporttemplate.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qm::catalogue {

namespace {

template <class F>
void trapped(F&& f)
{
    try {
        f();
    } catch (const AppError& e) {
        QApplication::restoreOverrideCursor();
        showStandardError(e);
    }
}

// "##.00": no digit before the point for a value below one.
QString hashDotZeroZero(Quantity q)
{
    QString t = q.toString(2, Rounding::HalfAwayFromZero);
    if (t.startsWith(QLatin1String("0."))) t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0."))) t.remove(1, 1);
    return t;
}

struct Category {
    int id;
    QColor colour;
    const char* caption;
};
const Category kCategories[] = {{1, QColor(0, 255, 0), "Sales"},           {2, QColor(255, 0, 0), "Sales Returns"},
                                {3, QColor(255, 255, 0), "Purchases"},     {4, QColor(0, 255, 255), "Return To Supplier"},
                                {8, QColor(0, 0, 255), "I.B.T Receipt"},   {9, QColor(255, 0, 255), "I.B.T Despatch"},
                                {10, QColor(255, 255, 255), "Breakages"}};

QLabel* swatch(QWidget* parent, const QColor& c)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(16, 16);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, c);
    l->setPalette(p);
    return l;
}


}  // namespace

frmStockView::frmStockView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmStockView"));
    setWindowTitle(QStringLiteral("View Stocks"));
    installHelpKey(this, QStringLiteral("View Stock Items"));
    auto* lblSearch = new QLabel(QStringLiteral(" Search By Description"), this);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    txtProduct = new QLineEdit(this);
    txtProduct->setObjectName(QStringLiteral("txtProduct"));
    tabHistory = new QTabWidget(this);
    tabHistory->setObjectName(QStringLiteral("tabHistory"));

    auto* browse = new QWidget;
    dgStkView = new QTableWidget(0, 7, browse);
    dgStkView->setObjectName(QStringLiteral("dgStkView"));
    dgStkView->setHorizontalHeaderLabels({QString(), QStringLiteral("Code"), QStringLiteral("Product"), QStringLiteral("Pack Size"),
                                          QStringLiteral("Quantity"), QStringLiteral("Cost"), QStringLiteral("Selling")});
    dgStkView->setColumnWidth(0, 12);
    dgStkView->verticalHeader()->hide();
    dgStkView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgStkView->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgStkView->horizontalHeader()->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: rgb(120,120,120); }"));
    auto* browseLayout = new QVBoxLayout(browse);
    browseLayout->addWidget(dgStkView);
    auto* legend = new QHBoxLayout;
    auto* lblQtyZero = swatch(browse, QColor(255, 0, 0));
    lblQtyZero->setObjectName(QStringLiteral("lblQtyZero"));
    legend->addWidget(lblQtyZero);
    auto* label1 = new QLabel(QStringLiteral("Zero and Negative Stock"), browse);
    label1->setObjectName(QStringLiteral("Label1"));
    legend->addWidget(label1);
    legend->addStretch();
    browseLayout->addLayout(legend);
    tabHistory->addTab(browse, QStringLiteral("Browse"));

    auto* history = new QWidget;
    dgStockHistory = new QTableWidget(0, 9, history);
    dgStockHistory->setObjectName(QStringLiteral("dgStockHistory"));
    dgStockHistory->verticalHeader()->hide();
    dgStockHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgStockHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* historyLayout = new QVBoxLayout(history);
    historyLayout->addWidget(dgStockHistory);
    auto* colours = new QHBoxLayout;
    for (const Category& c : kCategories) {
        colours->addWidget(swatch(history, c.colour));
        colours->addWidget(new QLabel(QString::fromLatin1(c.caption), history));
    }
    colours->addStretch();
    historyLayout->addLayout(colours);
    tabHistory->addTab(history, QStringLiteral("History"));

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    cmdBack = button("cmdBack", QStringLiteral("|<"));
    cmdPrev = button("cmdPrev", QStringLiteral("<"));
    cmdNext = button("cmdNext", QStringLiteral(">"));
    cmdLast = button("cmdLast", QStringLiteral(">|"));
    cmdPrint = button("cmdPrint", QStringLiteral("&Preview"));
    cmdClose = button("cmdClose", QStringLiteral("&Close"));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1500);
    Timer->setSingleShot(true);

    auto* top = new QHBoxLayout;
    top->addWidget(lblSearch);
    top->addWidget(txtProduct);
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {cmdBack, cmdPrev, cmdNext, cmdLast}) bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(cmdPrint);
    bottom->addWidget(cmdClose);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addWidget(tabHistory);
    outer->addLayout(bottom);
    resize(760, 560);

    auto paging = [this](void (frmStockView::*step)()) {
        return [this, step] {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            (this->*step)();
            QApplication::restoreOverrideCursor();
        };
    };
    connect(cmdBack, &QPushButton::clicked, this, paging(&frmStockView::firstPage));
    connect(cmdPrev, &QPushButton::clicked, this, paging(&frmStockView::previousPage));
    connect(cmdNext, &QPushButton::clicked, this, paging(&frmStockView::nextPage));
    connect(cmdLast, &QPushButton::clicked, this, paging(&frmStockView::lastPage));
    connect(cmdPrint, &QPushButton::clicked, this, &frmStockView::preview);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(dgStkView, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseRow(row); });
    connect(Timer, &QTimer::timeout, this, &frmStockView::showHistory);
    for (QWidget* w : {static_cast<QWidget*>(txtProduct), static_cast<QWidget*>(dgStockHistory), static_cast<QWidget*>(dgStkView),
                       static_cast<QWidget*>(cmdBack), static_cast<QWidget*>(cmdPrev), static_cast<QWidget*>(cmdNext),
                       static_cast<QWidget*>(cmdLast)})
        w->installEventFilter(this);

    loadList();
    QApplication::restoreOverrideCursor();
}

void frmStockView::fill(const QList<StockLine>& lines)
{
    dgStkView->setRowCount(0);
    if (lines.isEmpty()) return;
    dgStkView->setRowCount(int(lines.size()));
    int r = 0;
    for (const StockLine& l : lines) {
        auto cell = [&](int col, const QString& text, bool right = false) {
            auto* item = new QTableWidgetItem(text);
            if (right) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (l.quantity.isNegative() || l.quantity.isZero()) item->setBackground(QColor(255, 0, 0));
            dgStkView->setItem(r, col, item);
        };
        dgStkView->setItem(r, 0, new QTableWidgetItem);
        cell(1, QString::number(l.productCode));
        cell(2, l.productName);
        cell(3, fmt::plain(l.packSize));
        cell(4, hashDotZeroZero(l.quantity));
        cell(5, l.costPrice.toString(2, Rounding::HalfAwayFromZero), true);
        cell(6, l.sellingPrice.toString(2, Rounding::HalfAwayFromZero), true);
        ++r;
    }
}

void frmStockView::loadList()
{
    trapped([&] {
        m_list = std::make_unique<StockList>(db(), txtProduct->text());
        const auto lines = m_list->first();
        for (QPushButton* b : {cmdBack, cmdPrev, cmdNext, cmdLast}) b->setEnabled(m_list->paged());
        fill(lines);
    });
}

void frmStockView::firstPage() { trapped([&] { if (m_list) fill(m_list->first()); }); }
void frmStockView::previousPage() { trapped([&] { if (m_list) fill(m_list->previous()); }); }
void frmStockView::nextPage() { trapped([&] { if (m_list) fill(m_list->next()); }); }
void frmStockView::lastPage() { trapped([&] { if (m_list) fill(m_list->last()); }); }

void frmStockView::chooseRow(int row)
{
    const QTableWidgetItem* code = dgStkView->item(row, 1);
    const QTableWidgetItem* pack = dgStkView->item(row, 3);
    if (!code || !pack || !isNumeric(code->text())) return;
    m_chosenCode = code->text().toInt();
    m_chosenPack = Quantity::parse(pack->text()).value_or(Quantity());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Timer->start();
}

void frmStockView::showHistory()
{
    Timer->stop();
    trapped([&] {
        const auto lines = StockList::history(db(), m_chosenCode, m_chosenPack);
        dgStockHistory->clear();
        dgStockHistory->setColumnCount(9);
        dgStockHistory->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Code"),
                                                   QStringLiteral("Product"), QStringLiteral("Quantity"), QStringLiteral("Qty Left"),
                                                   QStringLiteral("Cost"), QStringLiteral("Selling"), QString()});
        dgStockHistory->setColumnWidth(8, 0);
        dgStockHistory->setColumnHidden(8, true);
        m_historyEmpty = lines.isEmpty();
        dgStockHistory->setRowCount(m_historyEmpty ? 1 : int(lines.size()));
        int r = 0;
        for (const HistoryLine& h : lines) {
            QColor colour;
            for (const Category& c : kCategories)
                if (!h.categoryId.isNull() && h.categoryId.toInt() == c.id) colour = c.colour;
            const QStringList cells{fmt::date(h.date),
                                    h.time.toString(QStringLiteral("hh:mm AP")),
                                    QString::number(h.productCode),
                                    h.productName,
                                    fmt::plain(h.quantity),
                                    fmt::plain(h.qtyLeft),
                                    fmt::money(h.costPrice),
                                    fmt::money(h.sellingPrice),
                                    h.categoryId.isNull() ? QString() : h.categoryId.toString()};
            for (int col = 0; col < 9; ++col) {
                auto* item = new QTableWidgetItem(cells[col]);
                if (colour.isValid()) {
                    item->setBackground(colour);
                    if (col == 6 || col == 7) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                }
                dgStockHistory->setItem(r, col, item);
            }
            ++r;
        }
        if (!m_historyEmpty) dgStockHistory->setCurrentCell(0, 0);
        QApplication::restoreOverrideCursor();
        tabHistory->setCurrentIndex(1);
        dgStockHistory->setFocus();
    });
}

void frmStockView::preview()
{
    trapped([&] {
        const QTableWidgetItem* code = dgStockHistory->currentItem() ? dgStockHistory->item(dgStockHistory->currentRow(), 2) : nullptr;
        if (m_historyEmpty || !code || code->text().isEmpty()) {
            msgBox(QStringLiteral(" There are no records to print"), QStringLiteral("Stock History Error"), MsgIcon::Warning);
            return;
        }
        const QString file = Workstation::path(QStringLiteral("KvorReps/StockHistory.rpt"));
        const ReportTemplate report = QFile::exists(file) ? ReportTemplate::fromFile(file)
                                                          : ReportTemplate::fromText(StockList::historyReportTemplate());
        report.preview(db(), {{QStringLiteral("ProdCode"), code->text()}}, this);
    });
}

bool frmStockView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool passesEnter = watched == txtProduct || watched == dgStockHistory;
        if (key == Qt::Key_F7 || key == Qt::Key_Escape) {
            close();
            return true;
        }
        if (enter && passesEnter) {
            focusNextChild();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == txtProduct) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) loadList();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qm::catalogue
