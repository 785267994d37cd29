#include "testsession.h"

#include "core/globals.h"
#include "core/sessionwriter.h"

namespace qm::test {

namespace {
// While code still reads the program-wide copies, they follow what a test
// changes in the session and the switches it sets (only what it changes:
// the login still writes its own copies).
void mirrorSession(const Session& before, const Session& s)
{
    Globals& gl = g();
    if (s.user.id != before.user.id) gl.UserId = s.user.id;
    if (s.user.fullName != before.user.fullName) gl.UserFullName = s.user.fullName;
    if (s.user.groupId != before.user.groupId) gl.UserGroupId = s.user.groupId;
    if (s.tillNo != before.tillNo) gl.TillNo = s.tillNo;
    if (s.eftTerminalId != before.eftTerminalId) gl.EftTerminalId = s.eftTerminalId;
    if (s.printers.pos != before.printers.pos) gl.PosPrinterName = s.printers.pos;
    if (s.printers.label != before.printers.label) gl.LabelPrinterName = s.printers.label;
    if (s.printers.barcode != before.printers.barcode) gl.BarcodePrinterName = s.printers.barcode;
    if (s.printers.is80Columns != before.printers.is80Columns) gl.Is80ColPrinter = s.printers.is80Columns;
    if (s.printers.is32Columns != before.printers.is32Columns) gl.Is32ColPrinter = s.printers.is32Columns;
    if (s.printers.graphicTill != before.printers.graphicTill) gl.GraphicTillPrinter = s.printers.graphicTill;
    if (s.printers.forcedPaperCut != before.printers.forcedPaperCut) gl.ForcedPaperCut = s.printers.forcedPaperCut;
    if (s.printers.fontSizeAmplifier != before.printers.fontSizeAmplifier) gl.PrintFontSizeAmplifier = s.printers.fontSizeAmplifier;
    if (s.branch.branchNo != before.branch.branchNo) gl.LocalBranchNo = s.branch.branchNo;
    if (s.branch.name != before.branch.name) gl.LocalBranchName = s.branch.name;
    if (s.branch.organisation != before.branch.organisation) gl.OrganisationName = s.branch.organisation;
    if (s.branch.clientId != before.branch.clientId) gl.LocalClientId = s.branch.clientId;
    if (s.branch.street != before.branch.street) gl.BranchStreet = s.branch.street;
    if (s.branch.area != before.branch.area) gl.BranchArea = s.branch.area;
    if (s.branch.city != before.branch.city) gl.BranchCity = s.branch.city;
    if (s.branch.phone != before.branch.phone) gl.BranchPhone = s.branch.phone;
    if (s.branch.email != before.branch.email) gl.BranchEmail = s.branch.email;
    if (s.stocktakeWarehouse != before.stocktakeWarehouse) gl.StocktakeLocationId = s.stocktakeWarehouse;
}

void mirrorSettings(const BranchSettings& b)
{
    Globals& gl = g();
    gl.SeekAuthorisation = b.seekAuthorisation;
    gl.AuthoriseElsewhere = b.authoriseElsewhere;
    gl.AuthorisedByTwo = b.authorisedByTwo;
    gl.SearchByBarcode = b.searchByBarcode;
    gl.IsFiscalPrinter = b.isFiscalPrinter;
    gl.PasswordExpiryDays = b.passwordExpiryDays;
    gl.GetDeliveryAddress = b.getDeliveryAddress;
    gl.AccInvCopies = b.accInvCopies;
    gl.AccReceiptCopies = b.accReceiptCopies;
    gl.PrintTaxInvoice = b.printTaxInvoice;
    gl.PrintBranchName = b.printBranchName;
    gl.GetUserForEachPosTrans = b.getUserForEachPosTrans;
    gl.TillsOnline = b.tillsOnline;
    gl.MicroSaleLocked = b.microSaleLocked;
}

// The switches as the program-wide copies hold them, so that a switch set
// by a test changes only itself.
BranchSettings settingsFromGlobals()
{
    const Globals& gl = g();
    BranchSettings b;
    b.seekAuthorisation = gl.SeekAuthorisation;
    b.authoriseElsewhere = gl.AuthoriseElsewhere;
    b.authorisedByTwo = gl.AuthorisedByTwo;
    b.searchByBarcode = gl.SearchByBarcode;
    b.isFiscalPrinter = gl.IsFiscalPrinter;
    b.passwordExpiryDays = gl.PasswordExpiryDays;
    b.getDeliveryAddress = gl.GetDeliveryAddress;
    b.accInvCopies = gl.AccInvCopies;
    b.accReceiptCopies = gl.AccReceiptCopies;
    b.printTaxInvoice = gl.PrintTaxInvoice;
    b.printBranchName = gl.PrintBranchName;
    b.getUserForEachPosTrans = gl.GetUserForEachPosTrans;
    b.tillsOnline = gl.TillsOnline;
    b.microSaleLocked = gl.MicroSaleLocked;
    return b;
}
}  // namespace

void editSession(const std::function<void(Session&)>& change)
{
    const Session before = hasSession() ? session() : Session{};
    Session s = before;
    change(s);
    if (hasSession()) exchangeSession(s);
    else beginSession(s);
    mirrorSession(before, session());
}

void resetTestSession()
{
    resetGlobals();
    beginSession(Session{});
}

void adjustSetting(const std::function<void(BranchSettings&)>& change)
{
    adjustBranchSettings(change);
    BranchSettings b = settingsFromGlobals();
    change(b);
    mirrorSettings(b);
}

}  // namespace qm::test
