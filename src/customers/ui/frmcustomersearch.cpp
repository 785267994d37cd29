/*
 * Lists people in a grid and hands the chosen one back. searchPickList opens the window with the
 * text, takeInput keeps it, fill reads and shows the rows, and pick turns the cells of a row into
 * the result. The kind, fixed when the window is built, decides caption, columns, size and rows.
 * Cells go by position, so the columns here and the rows from pickListRows must agree in order.
 */
#include "customers/ui/frmcustomersearch.h"

#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/ui/windowregistry.h"

#include <QTableWidget>

namespace qm::pos {

namespace {

// Widths in pixels (the design's units, 15 to the pixel).
constexpr int px(int twips) { return twips / 15; }

QString captionOf(PickListKind kind)
{
    switch (kind) {
    case PickListKind::Customers: return QStringLiteral("Cash Customer");
    case PickListKind::SalesPersons: return QStringLiteral(" Sales Person Search");
    case PickListKind::LaybyAccounts: return QStringLiteral("Layby Accounts");
    }
    return {};
}

QList<ui::PickColumn> columnsOf(PickListKind kind)
{
    // Seven columns shared by the three kinds. Widths are cut to whole pixels: 250 units give 16,
    // 2500 give 166. The ID has no width but still counts as a position.
    QList<ui::PickColumn> c{{QString(), px(250)},
                            {QStringLiteral("ID"), 0},
                            {QStringLiteral("Surname"), px(2000), true},
                            {QStringLiteral("Firstname"), px(2000)},
                            {QStringLiteral("Street"), px(2500), true},
                            {QStringLiteral("Area"), px(2000), true},
                            {QStringLiteral("City"), px(1500), true}};
    switch (kind) {
    case PickListKind::Customers:
        // Twelve columns in all; the ones without caption or width hold their places, which puts
        // Loyalty Points at index 9.
        c << ui::PickColumn{QString(), 0} << ui::PickColumn{QString(), 0}
          << ui::PickColumn{QStringLiteral("Loyalty Points"), px(1600), true} << ui::PickColumn{QString(), 0}
          << ui::PickColumn{QString(), 0};
        break;
    case PickListKind::SalesPersons: c << ui::PickColumn{QStringLiteral("Cellphone"), px(1600), true}; break;
    case PickListKind::LaybyAccounts:
        // Eleven columns in all, with Balance at index 9 and Active at 10.
        c << ui::PickColumn{QString(), 0} << ui::PickColumn{QString(), 0} << ui::PickColumn{QStringLiteral("Balance"), px(1600), true}
          << ui::PickColumn{QStringLiteral("Active"), px(1200)};
        break;
    }
    return c;
}

}  // namespace

frmCustomerSearch::frmCustomerSearch(PickListKind kind, QWidget* parent)
    : PickListWindow(windowName(kind), captionOf(kind), parent), m_kind(kind)
{
    if (kind != PickListKind::LaybyAccounts) {
        setMaximisable(false);
        setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    }
    // The customer grid fills its window, 797 by 361 pixels; the other two start 8 pixels in,
    // inside 810 by 377.
    if (kind == PickListKind::Customers) {
        setFixedSize(px(11955), px(5415));
        grid()->setGeometry(0, 0, px(11955), px(5415));
    } else {
        setFixedSize(px(12150), px(5655));
        grid()->setGeometry(px(120), px(120), px(11955), px(5415));
    }
}

void frmCustomerSearch::fill()
{
    // Emptied before the read, so a read that throws leaves neither old rows nor an old choice
    // behind.
    grid()->clear();
    grid()->setRowCount(0);
    grid()->setColumnCount(0);
    clearResult();
    const QList<PickRow> rows = pickListRows(db(), m_kind, m_search.text);
    setColumns(columnsOf(m_kind));
    setRows(rows);
}

bool frmCustomerSearch::pick(const QStringList& cells)
{
    const std::optional<PickedPerson> p = pickedOf(m_kind, cells);
    // Cells that yield no person also drop an earlier choice, so it cannot be handed back by
    // mistake.
    if (!p) {
        clearResult();
        return false;
    }
    setResult(*p);
    return true;
}

void frmCustomerSearch::cancel() { clearResult(); }

std::optional<PickedPerson> searchPickList(PickListKind kind, const QString& text)
{
    return WindowRegistry::instance().openModal(pickListRef(kind), PickListSearch{text});
}

}  // namespace qm::pos
