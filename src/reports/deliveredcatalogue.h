#pragma once
// The report catalogue the program is delivered with (QuillomartReports.ini):
// the catalogue reports it ships, by section. Templates at fixed paths are
// not listed.

#include <QByteArray>

namespace qm::reports {

// The delivered catalogue's text (CR LF line ends, as the catalogue reads).
QByteArray deliveredCatalogue();
// Writes it into the program folder when the folder has no catalogue; one
// that is there is never touched.
void writeDeliveredCatalogue();

}  // namespace qm::reports
