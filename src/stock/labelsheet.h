#pragma once
// The label sheet preview: how the labels of the batch, or of one document,
// fall on a label sheet, as a list of texts and pictures placed in
// millimetres from the top-left corner of the preview's box. The batch is
// drawn when it holds lines, else the preview's document (when not 0). Labels
// flow left to right and top to bottom in rows of the settings' labels per
// row; the row height is the printable page height divided by the settings'
// label rows per page; one box-full is drawn and no more.

#include "core/apperror.h"
#include "stock/barcodedrawing.h"

#include <QList>
#include <QString>
#include <optional>

namespace qm {
class DbConnection;
}

namespace qm::stock {

struct LabelState;

struct LabelSheetItem {
    enum class Kind { Text, Picture };
    Kind kind = Kind::Text;
    double xMm = 0;
    double yMm = 0;  // the top of the text or picture
    QString text;
    BarcodePicture picture;
};

struct LabelSheet {
    QList<LabelSheetItem> items;
    // A run-time error part of the way ("11 Division by zero" for 0 label
    // rows per page, a batch code that is no number, a failing query): what
    // was placed before it stays.
    std::optional<AppError> error;
};

// The printable height of a page of the workstation's default printer in
// millimetres; an A4 page's (297 mm) when there is no printer.
double printablePageHeightMm();

// The sheet for the box of that height, with rows of the page height given
// divided by the settings' label rows per page. The settings are read afresh.
LabelSheet drawLabelSheet(DbConnection& db, const LabelState& state, double pageHeightMm, double boxHeightMm);

}  // namespace qm::stock
