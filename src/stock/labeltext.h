#pragma once
// Shelf talkers and barcode stickers as raw text for the label printer: rows
// of labels side by side, each row behind the printer's prefix bytes, in one
// raw label job. A label takes a cell of W + 1 characters on each of three
// lines (name, price, code and department); a row takes H + 1 lines when H
// is at least 4, else 5. Text is upper-cased; characters below 0x20 in the
// data become blanks, so that a name can never carry a printer command.

#include "core/money.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

struct LabelState;

// The bytes every raw row begins with: ESC 0 (1/8-inch line spacing) and
// DC2 (condensed print off).
inline const QByteArray LabelTextPrefix = QByteArray("\x1b\x30\x12", 3);

// Which window's labels: they differ in the price pattern ("$" before the
// batch's prices) and in a missing department (the batch prints "DEPT:").
enum class LabelWindow { Document, Batch };

// One raw label.
struct TextLabel {
    QString productName;
    std::optional<Money> sellingPrice;  // none prints 0.00
    qint64 productCode = 0;
    std::optional<QString> department;  // none: no department row or no name
};

// The label settings the raw layout takes.
struct TextLabelLayout {
    int perRow = 0;          // BARCODESPERROW (N)
    double labelWidth = 0;   // LABELWIDTH as stored (W is it rounded half-even; below 5 counts as 5)
    double labelHeight = 0;  // LABELHEIGHT (H rounded half-even)
    bool showPrice = false;  // SHOWPRICEONBARCODE
    LabelWindow window = LabelWindow::Document;
};

// Builds the rows and hands each piece to write, in the order the printer
// gets them.
class TextLabelWriter {
public:
    TextLabelWriter(const TextLabelLayout& layout, std::function<void(const QByteArray&)> write);
    // One label: its cells join the row while the row has room (N); the row
    // is written when it is full.
    void add(const TextLabel& label) { add(label, 1); }
    // The same label count times (its cells made once).
    void add(const TextLabel& label, qint64 count);
    // Writes a row that holds labels.
    void finish();

    int width() const { return m_width; }

private:
    void writeRow();
    QString nameCell(const TextLabel& l) const;
    QString priceCell(const TextLabel& l) const;
    QString codeCell(const TextLabel& l) const;

    TextLabelLayout m_layout;
    std::function<void(const QByteArray&)> m_write;
    int m_width = 5;
    int m_height = 0;
    int m_position = 1;
    bool m_holdsLabels = false;
    QString m_names, m_prices, m_codes;
};

// The text routes: talkers (one a document line's stock line, one a batch
// line) and stickers (a document line's quantity, a batch line's number of
// stickers), to the label printer in one raw job. The document number is
// bound as a 32-bit whole number. False when the job could not be opened
// ("Label printer Not Ready") or there was nothing to print from the batch;
// true when the run reached its end.
bool printDocumentTextLabels(DbConnection& db, const QString& printerName, qint32 transNo, bool stickers);
bool printBatchTextLabels(DbConnection& db, const QString& printerName, const LabelState& state, bool stickers);

// The settings of a text run as the routes read them (SETUP afresh).
TextLabelLayout readTextLabelLayout(DbConnection& db, LabelWindow window);

}  // namespace qm::stock
