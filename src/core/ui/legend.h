#pragma once
// The legend of a grid whose rows are coloured by what they hold (the stock
// history's documents): a swatch of each colour with its caption beside it,
// side by side, going on to another row where the width does not hold them
// all, so that no caption is cut or runs under the next swatch at any width
// or font. Laid out by a layout, it asks for the height its width needs.

#include <QColor>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <vector>

class QLabel;

namespace qm::ui {

struct LegendEntry {
    QColor colour;
    QString caption;
    QString swatchName = {};   // object names, where a window names them
    QString captionName = {};
};

class ColourLegend : public QWidget {
    Q_OBJECT
public:
    explicit ColourLegend(std::initializer_list<LegendEntry> entries, QWidget* parent = nullptr);
    // One more entry, after the others.
    void add(const LegendEntry& entry);
    int count() const { return int(m_items.size()); }
    QLabel* swatch(int i) const { return m_items.at(size_t(i)).swatch; }
    QLabel* caption(int i) const { return m_items.at(size_t(i)).caption; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;         // every entry on one row
    QSize minimumSizeHint() const override;  // the widest entry

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Item {
        QLabel* swatch;
        QLabel* caption;
    };
    int swatchSide() const;
    int rowHeight() const;
    int itemWidth(const Item& item) const;
    // Lays the entries out in rows `width` wide (puts them there when
    // `place`); the height they take.
    int arrange(int width, bool place) const;
    std::vector<Item> m_items;
};

}  // namespace qm::ui
