#pragma once
// The print preview of a report: one page at a time, drawn when it is shown,
// with the page's number of the pages counted so far (the rest are counted
// while the window waits for the user), paging by the tool bar or the keys
// (Page Up, Page Down, Home, End; in the page box too), zoom, and printing
// on a printer chosen in the print dialog: the same pages, drawn from the
// same layout.

#include <QDialog>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QTimer;
class QAction;

namespace qm {

class ReportPages;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    // `copies`: the number of copies the print dialog starts with.
    ReportPreview(std::shared_ptr<ReportPages> pages, const QString& title, int copies = 1, QWidget* parent = nullptr);
    ~ReportPreview() override;

    ReportPages& pages() { return *m_pages; }
    // The page shown, from 0.
    int currentPage() const { return m_current; }
    void showPage(int index);
    // "Page 3 of 12", or "Page 3 of 12+" while pages are still being counted.
    QString pageText() const;
    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);
    // The page as shown (for a look at what it draws).
    QImage shownImage() const;

public Q_SLOTS:
    void printReport();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Page Up, Page Down, Home (the first page) and End (the last): true
    // when the key turned the page.
    bool turnPage(int key);
    void countSome();
    void refreshState();
    void render();

    std::shared_ptr<ReportPages> m_pages;
    int m_copies = 1;
    int m_current = 0;
    qreal m_zoom = 1.0;
    // Until the operator zooms, a page wider than the window is shown at
    // the window's width (a screen 1024 wide, a page laid out across).
    bool m_fitsWider = true;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
    QLabel* m_ofLabel = nullptr;
    QAction* m_first = nullptr;
    QAction* m_prev = nullptr;
    QAction* m_next = nullptr;
    QAction* m_last = nullptr;
    QTimer* m_counter = nullptr;
};

}  // namespace qm
