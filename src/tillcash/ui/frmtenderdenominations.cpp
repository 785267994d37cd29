/*
 * Keeps the notes and coins of one tender as a list in memory and writes it to the database only
 * on Save. Leaving the tender box fills m_rows from the database; leaving the value box turns the
 * typed name and value into a row of m_rows; showRows() then redraws the grid from that list.
 * m_editRow ties the steps together: -1 makes the next entry a new row, any other value is the
 * index of the row it replaces. The tender's id waits in a hidden box between the choice and the
 * Save, so the tender has to be chosen first.
 */
#include "tillcash/ui/frmtenderdenominations.h"

#include "core/formats.h"
#include "core/globals.h"
#include "core/lookups.h"
#include "core/messages.h"
#include "core/session.h"
#include "core/ui/capturewindow.h"
#include "core/ui/figurebox.h"
#include "tillcash/cashup.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qm::tillcash {

frmTenderDenominations::frmTenderDenominations(QWidget* parent)
    : FormWindow(QStringLiteral("frmTenderDenominations"), QStringLiteral("Denominations"), parent)
{
    // Laid out: every caption whole at the window's font.
    cmbTType = new ui::PopupComboBox(this);
    cmbTType->setObjectName(QStringLiteral("cmbTType"));
    // Carries the tender's id as text from chooseTender() to save(), which parses it back into a
    // number.
    txtTenderId = ui::hiddenEdit(this, QStringLiteral("txtTenderId"));
    txtDenominationName = ui::namedEdit(this, QStringLiteral("txtDenominationName"), 50);
    txtDenominationValue = ui::namedEdit(this, QStringLiteral("txtDenominationValue"), 20);
    txtDenominationId = ui::hiddenEdit(this, QStringLiteral("txtDenominationId"));

    // Column 0 is a blank margin, column 1 the hidden id, 2 the name and 3 the value as money.
    // showRows() fills them by these numbers.
    dgDenomination = new QTableWidget(0, 4, this);
    dgDenomination->setObjectName(QStringLiteral("dgDenomination"));
    dgDenomination->horizontalHeader()->hide();
    dgDenomination->verticalHeader()->hide();
    // No typing into cells: the grid is only a picture of m_rows, and a change made there would
    // never reach the list that save() sends. Changes go through the two entry boxes.
    dgDenomination->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dgDenomination->setSelectionBehavior(QAbstractItemView::SelectRows);
    dgDenomination->setSelectionMode(QAbstractItemView::SingleSelection);
    dgDenomination->setMinimumSize(454, 230);
    dgDenomination->setColumnWidth(0, 16);
    dgDenomination->setColumnHidden(1, true);
    dgDenomination->setColumnWidth(2, 232);
    dgDenomination->setColumnWidth(3, 200);
    // The values whole, the name giving way.
    ui::keepColumnsWhole(dgDenomination, 2);

    m_commands = std::make_unique<ui::CommandRow>(this, std::initializer_list<ui::Command>{
        {QStringLiteral("&Save (F2)"), QStringLiteral("cmdSave"), [this] { save(); }, Qt::Key_F2},
        ui::abandoning({QStringLiteral("Cance&l (F6)"), QStringLiteral("cmdCancel"), [this] { cancel(); }, Qt::Key_F6}),
        ui::abandoning({QStringLiteral("&Close (F7)"), QStringLiteral("cmdClose"), [this] { close(); }}),
    });
    auto* layout = new QVBoxLayout(this);
    ui::FieldRows rows(this, layout);
    rows.add({{QStringLiteral("Tender Name"), QStringLiteral("lblTender"), cmbTType, 30}});
    rows.add({{QStringLiteral(" Denomination Name"), QStringLiteral("lblName"), txtDenominationName, 30}});
    rows.add({{QStringLiteral(" Value "), QStringLiteral("lblValue"), txtDenominationValue, 16}});
    layout->addWidget(dgDenomination, 1);
    auto* keys = ui::keyBar(*m_commands, QSize(96, 27));
    // The stretch goes in front of the first button, which pushes the buttons to the right edge.
    keys->insertStretch(0, 1);
    layout->addLayout(keys);
    ui::keepDesignSize(this, QSize(470, 380));

    // The rows are read when the focus leaves the box, not on each step through the list, so
    // passing over tenders costs no query. Each such reading replaces m_rows.
    ui::onFocusOut(cmbTType, [this] { chooseTender(); });
    // A value that is no number refuses: the entry stays as typed, the
    // focus in the value box, and no command goes on.
    ui::onLeaving(txtDenominationValue, [this] { return takeEntry(); });
    ui::limitFigure(txtDenominationValue, Figure::Amount, kDenominationError);
    on(dgDenomination, &QTableWidget::cellDoubleClicked, [this] { editRow(); });
    ui::onKey(dgDenomination, Qt::Key_Return, [this] { editRow(); });
    const auto& b = m_commands->buttons();
    ui::tabOrder({cmbTType, txtDenominationName, txtDenominationValue, dgDenomination, b[0], b[1], b[2]});

    // Comes last, when the widgets and handlers are in place. Index -1 with an empty text leaves
    // no tender named, so the grid stays empty until one is chosen.
    ui::runGuarded(
        [this] {
            cmbTType->setItems(tillTenderNames(db()));
            cmbTType->setCurrentIndex(-1);
            cmbTType->setEditText(QString());
        },
        ui::ErrorBox::TwoBlanks);
}

frmTenderDenominations::~frmTenderDenominations() = default;

// Goes by the text in the box rather than the list index, so a name typed in full counts as much
// as one picked.
void frmTenderDenominations::chooseTender()
{
    const int id = Denominations::tenderIdOf(db(), cmbTType->currentText());
    txtTenderId->setText(QString::number(id));
    loadDenominations(id);
}

void frmTenderDenominations::loadDenominations(int tenderId)
{
    m_rows = Denominations::ofTender(db(), tenderId);
    // The index belonged to the list just replaced; kept, it would make the next entry overwrite a
    // row of the new one.
    m_editRow = -1;
    showRows();
    txtDenominationName->clear();
    txtDenominationValue->clear();
}

// Rebuilds every cell from m_rows. The table owns the items and deletes the ones that setItem()
// replaces, so nothing is freed here.
void frmTenderDenominations::showRows()
{
    dgDenomination->setRowCount(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        dgDenomination->setItem(i, 0, new QTableWidgetItem);
        dgDenomination->setItem(i, 1, new QTableWidgetItem(QString::number(m_rows[i].id)));
        dgDenomination->setItem(i, 2, new QTableWidgetItem(m_rows[i].name));
        dgDenomination->setItem(i, 3, new QTableWidgetItem(fmt::money(m_rows[i].value)));
    }
}

// Takes the two boxes into m_rows, not into the database. With m_editRow at 2 and that row's id
// 17, the entry becomes row 2 again with id 17; with m_editRow at -1 it is appended with id 0.
ui::Leave frmTenderDenominations::takeEntry()
{
    const std::optional<Money> value = Money::parse(txtDenominationValue->text().trimmed());
    if (!value) {
        msgBox(QStringLiteral("The value must be numeric"), QStringLiteral("Tender Denomination Error"), MsgIcon::Warning);
        return ui::Leave::Refused;
    }
    // Id 0 marks a denomination that has no saved record yet; an edited row gets its own id back
    // below.
    Denomination d{0, txtDenominationName->text(), *value};
    if (m_editRow >= 0 && m_editRow < m_rows.size()) {
        d.id = m_rows[m_editRow].id;
        m_rows[m_editRow] = d;
    } else {
        m_rows << d;
    }
    // Ends the edit, so that the entry after this one is appended instead of replacing the same
    // row again.
    m_editRow = -1;
    showRows();
    txtDenominationName->clear();
    txtDenominationValue->clear();
    txtDenominationName->setFocus();
    return ui::Leave::Taken;
}

// Copies the current row into the entry boxes and remembers its index. The row itself stays in
// m_rows until takeEntry() puts the new values over it, so an edit given up loses nothing.
void frmTenderDenominations::editRow()
{
    const int row = dgDenomination->currentRow();
    // The current row is -1 when no cell is current, as in an empty grid.
    if (row < 0 || row >= m_rows.size()) return;
    m_editRow = row;
    txtDenominationId->setText(QString::number(m_rows[row].id));
    txtDenominationName->setText(m_rows[row].name);
    txtDenominationValue->setText(fmt::money(m_rows[row].value));
}

// Hands over the whole list at once, with the user who saves it. On any result but Saved the rows
// stay as they were entered, ready for another try.
void frmTenderDenominations::save()
{
    const int tenderId = txtTenderId->text().trimmed().toInt();
    if (Denominations::save(db(), tenderId, m_rows, session().user.id) == Denominations::SaveResult::Saved)
        // The saved rows come back with their ids, so a second Save updates them.
        loadDenominations(tenderId);
}

// Empties the boxes and the list in memory; the database is not touched. The tender keeps its name
// and id, so leaving its box again reads the saved rows back.
void frmTenderDenominations::cancel()
{
    txtDenominationName->clear();
    txtDenominationId->clear();
    txtDenominationValue->clear();
    m_rows.clear();
    m_editRow = -1;
    showRows();
}

}  // namespace qm::tillcash
