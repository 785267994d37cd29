/*
 * Finds the help page for a keyword or a window and opens it in the desktop's viewer. A keyword is
 * reduced to a file name by slug(), helpTopicUrl() chooses between the keyword's own page and an
 * anchor in index.html, and openUrl() does the opening and shows any failure to the user. Window
 * names are turned into keywords separately by helpKeywordOf(), whose result can be passed to
 * ShowHelpTopic().
 */
#include "platform/helpviewer.h"

#include "core/apperror.h"
#include "core/messages.h"
#include "core/workstation.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

namespace qm {

namespace {

void openUrl(const QUrl& url)
{
    // Without the pages there is nothing for a viewer to show: say so in
    // plain words instead of an error number.
    if (url.isLocalFile() && !QFile::exists(url.toLocalFile())) {
        msgBox(QStringLiteral("No help is installed on this workstation.\rThe help pages belong in %1.")
                   .arg(QDir::toNativeSeparators(helpFolder())),
               QStringLiteral("Help"), MsgIcon::Information);
        return;
    }
    try {
        // The viewer reports failure by returning false; it is turned into an AppError so that the
        // standard error box can show it. The error goes no further than this function.
        if (!QDesktopServices::openUrl(url)) throw AppError(5, QStringLiteral("The help viewer could not be started"));
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

// Each run of other characters becomes one dash, which can leave a dash at either end: "Point Of
// Sale (POS)" first gives "point-of-sale-pos-", and the loops below trim it.
QString slug(const QString& keyword)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString s = keyword.toLower().replace(others, QStringLiteral("-"));
    while (s.startsWith(QLatin1Char('-'))) s.remove(0, 1);
    while (s.endsWith(QLatin1Char('-'))) s.chop(1);
    // An empty keyword, or one made only of signs, becomes "index" and so leads to index.html, the
    // default topic.
    return s.isEmpty() ? QStringLiteral("index") : s;
}

}  // namespace

QString helpFolder() { return Workstation::path(QStringLiteral("QuillomartHelp")); }

QString helpTopicFileName(const QString& keyword) { return slug(keyword) + QStringLiteral(".html"); }

QUrl helpContentsUrl() { return QUrl::fromLocalFile(QDir(helpFolder()).filePath(QStringLiteral("index.html"))); }

// The keyword's own page is used if it exists. If it does not but index.html does, the result is
// index.html with the slug as anchor, such as index.html#till-float.
QUrl helpTopicUrl(const QString& keyword)
{
    const QString page = QDir(helpFolder()).filePath(helpTopicFileName(keyword));
    // With neither page present the missing page's address is returned on purpose usefully:
    // openUrl() finds no file there and tells the user that no help is installed.
    if (QFile::exists(page) || !QFile::exists(QDir(helpFolder()).filePath(QStringLiteral("index.html"))))
        return QUrl::fromLocalFile(page);
    QUrl url = helpContentsUrl();
    url.setFragment(slug(keyword));
    return url;
}

// The table is built on the first call and kept. It is written by keyword but stored by window
// name, so several windows can share a topic. Names must match exactly, including case.
QString helpKeywordOf(const QString& windowName)
{
    static const QHash<QString, QString> keywords = [] {
        QHash<QString, QString> k;
        auto add = [&](const char* keyword, std::initializer_list<const char*> windows) {
            for (const char* w : windows) k.insert(QLatin1String(w), QLatin1String(keyword));
        };
        add("Point Of Sale (POS)", {"frmSales"});
        add("Quotation", {"frmQuatation", "frmQuotationMain"});
        add("Open Cashdrawer", {"frmOpenDrawerNoSale"});
        add("Cash Pick Up", {"frmCashOut"});
        add("Till Float", {"frmTillFloat"});
        add("Products", {"frmProducts"});
        add("Inventory", {"frmSupplier", "frmDepartments", "frmShopSection", "frmAccountClasses", "frmSupplierMerge"});
        add("View Stock Items", {"frmStockView"});
        add("Stock", {"frmReceive", "frmPurchaseReturn", "frmIBTReceipt", "frmIBTReturn", "frmMnuOrders"});
        add("Stocktake", {"frmStockTakeCapture"});
        add("Breakages", {"frmBreakages", "frmExpireProducts"});
        add("Price Change", {"frmMassPriceChange", "frmCostPriceChange", "frmMassCostChange", "frmSalesPromotions"});
        add("Labels", {"frmLabels"});
        add("Debtors", {"frmDebtorAccount", "frmDebtorManagement", "frmDebtorJournals", "frmDebtorPayments", "frmDebtorOpeningBals"});
        add("GLDebtorReports", {"frmAccDebtorCreditorReports"});
        add("Reports", {"frmReportsAll"});
        add("1", {"frmIbtSetOff"});
        return k;
    }();
    return keywords.value(windowName);
}

void ShowHelpTopic(const QString& keyword) { openUrl(helpTopicUrl(keyword)); }

void showHelpContents() { openUrl(helpContentsUrl()); }

}  // namespace qm
