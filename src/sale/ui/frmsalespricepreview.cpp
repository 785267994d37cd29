/*
 * Shows the basket's lines in a read-only grid whose last column and total are in the currency of
 * a tender. The preview handed over waits in m_handed until the window shows; load() then copies
 * it to m_preview and fills the tender list, the grid and the total. Enter passes m_preview and
 * the tender's name to rerateTender() and overwrites just the rate, the last column and the total.
 * m_preview is assigned in load() alone, so a second Enter isn't worked out from the figures of
 * the first.
 */
#include "sale/ui/frmsalespricepreview.h"

#include "core/ui/kit.h"

#include "core/apperror.h"
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/formats.h"
#include "core/messages.h"
#include "sale/tendering.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>

namespace qm::pos {

namespace {

// Column widths of the grid in points, and their headings.
constexpr int kPreviewWidths[] = {186, 60, 60, 108, 108, 108};
// The two equal headings stand over different figures: the first over the line total as handed
// over, the second over the converted one that a re-rating changes.
const char* const kHeadings[] = {" Description", " Pack Size", " Quantity", "Price ", "Line Total ", "Line Total "};
constexpr int kColumns = 6;

// Multiplies before dividing so that whole numbers keep their precision: 186 points give 744 / 3 =
// 248 pixels, where 4 / 3 taken first would give 1.
int pixels(int points) { return points * 4 / 3; }

}  // namespace

frmSalesPricePreview::frmSalesPricePreview(QWidget* parent)
    : FormWindow(QStringLiteral("frmSalesPricePreview"), QStringLiteral("Rated Price Preview"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The six widths come to 248 + 80 + 80 + 3 * 144 = 840 pixels. The grid gets 4 more and the
    // window a margin of 8 on either side, 860 in all.
    int gridWidth = 0;
    for (int w : kPreviewWidths) gridWidth += pixels(w);
    const int left = 8;
    const int width = gridWidth + 4;

    auto* lblTender = ui::namedLabel(this, QStringLiteral(" Tender"), QStringLiteral("lblTender"), false);
    lblTender->setGeometry(left, 8, 80, 24);
    cmbTType = new QComboBox(this);
    cmbTType->setObjectName(QStringLiteral("cmbTType"));
    cmbTType->setEditable(true);
    // A tender's name can be typed as well as chosen; without this, Enter would add the typed text
    // to the list as if it were a tender.
    cmbTType->setInsertPolicy(QComboBox::NoInsert);
    cmbTType->setGeometry(left + 84, 8, 220, 26);
    auto* lblRate = ui::namedLabel(this, QStringLiteral(" Rate   1 :"), QStringLiteral("lblRate"), false);
    lblRate->setGeometry(left + 320, 8, 80, 24);
    txtExchangeRate = ui::namedEdit(this, QStringLiteral("txtExchangeRate"));
    txtExchangeRate->setReadOnly(true);
    // Takes the read-only box out of the Tab order but still lets a click select its text for
    // copying.
    txtExchangeRate->setFocusPolicy(Qt::ClickFocus);
    txtExchangeRate->setGeometry(left + 404, 8, 140, 26);

    int x = left + 2;
    for (int c = 0; c < kColumns; ++c) {
        auto* h = ui::namedLabel(this, QString::fromLatin1(kHeadings[c]), QStringLiteral("lblHeading_%1").arg(c), c >= 3);
        h->setStyleSheet(QStringLiteral("background: #C0C0C0; font-weight: bold;"));
        h->setGeometry(x, 44, pixels(kPreviewWidths[c]), 22);
        x += pixels(kPreviewWidths[c]);
    }
    dgProducts = new QTableWidget(0, kColumns, this);
    dgProducts->setObjectName(QStringLiteral("dgProducts"));
    dgProducts->horizontalHeader()->hide();
    dgProducts->verticalHeader()->hide();
    dgProducts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgProducts->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgProducts->setFocusPolicy(Qt::ClickFocus);
    for (int c = 0; c < kColumns; ++c) dgProducts->setColumnWidth(c, pixels(kPreviewWidths[c]));
    dgProducts->setGeometry(left, 66, width, 300);

    auto* lblTotal = ui::namedLabel(this, QStringLiteral(" Total"), QStringLiteral("lblTotal"), true);
    lblTotal->setGeometry(left + width - 300, 374, 100, 26);
    txtTotal = ui::namedEdit(this, QStringLiteral("txtTotal"));
    txtTotal->setReadOnly(true);
    txtTotal->setFocusPolicy(Qt::ClickFocus);
    txtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtTotal->setStyleSheet(QStringLiteral("color: #FF0000; font-weight: bold;"));
    txtTotal->setText(QStringLiteral("0.00"));
    txtTotal->setGeometry(left + width - 192, 374, 192, 26);
    setFixedSize(width + 2 * left, 410);

    // Enter re-rates; Esc, F6 and F7 close.
    keys()->setEnterAsTab(false);
    keys()->bindKey(Qt::Key_Return, [this] { ApplyTenderRate(); });
    keys()->bindKey(Qt::Key_Enter | Qt::KeypadModifier, [this] { ApplyTenderRate(); });
    keys()->bindKey(Qt::Key_F6, [this] { close(); }, ui::Gate::Abandons);
}

// Loading happens at each show event, so a window shown again starts from the handed preview at
// rate 1 and forgets an earlier re-rating. The list must be filled before its text can be
// selected.
void frmSalesPricePreview::showEvent(QShowEvent* e)
{
    load(m_handed);
    // The tender shown selected, so a name typed replaces it.
    ui::focusSelected(cmbTType->lineEdit());
    FormWindow::showEvent(e);
}

void frmSalesPricePreview::load(const PricePreview& preview)
{
    m_preview = preview;
    m_rate = Rate(1);
    // Emptied first, or a second load would list the tenders twice. An empty list is allowed and
    // leaves no tender current.
    cmbTType->clear();
    cmbTType->addItems(preview.tenders);
    if (!preview.tenders.isEmpty()) cmbTType->setCurrentIndex(0);
    dgProducts->setRowCount(preview.rows.size());
    for (int r = 0; r < preview.rows.size(); ++r) {
        const PreviewRow& row = preview.rows.at(r);
        const QString cells[kColumns] = {row.description, row.packSize, row.quantity, row.price, row.lineTotal,
                                         fmt::money(row.converted)};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Columns 3 to 5 hold amounts and are aligned right, so their decimals line up.
            item->setTextAlignment(Qt::AlignVCenter | (c >= 3 ? Qt::AlignRight : Qt::AlignLeft));
            dgProducts->setItem(r, c, item);
        }
    }
    txtExchangeRate->clear();
    txtTotal->setText(fmt::money(preview.total));
}

void frmSalesPricePreview::ApplyTenderRate()
{
    ui::runGuarded(
        [&] {
            const std::optional<PreviewRating> found = rerateTender(db(), m_preview, cmbTType->currentText());
            // An unknown tender leaves m_rate, the rate box and the total untouched too, so
            // TenderExchange() still matches what is shown.
            if (!found) {
                // The lines stay as they were rated; the name is there to type again.
                ui::focusSelected(cmbTType->lineEdit());
                return;
            }
            const PreviewRating& rating = *found;
            m_rate = rating.rate;
            txtExchangeRate->setText(rating.rateText);
            // Stops at the shorter of the two lists. Each cell within the row count was given an
            // item by load(), so item(r, 5) isn't null here.
            for (int r = 0; r < rating.converted.size() && r < dgProducts->rowCount(); ++r)
                dgProducts->item(r, 5)->setText(fmt::money(rating.converted.at(r)));
            txtTotal->setText(rating.totalText);
        },
        ui::ErrorBox::TwoBlanks);
}

}  // namespace qm::pos
