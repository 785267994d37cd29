#pragma once
// The product finder (frmDrugDetails) as a window test meets it: it notes
// the text it was asked to search for and picks the stock line the test
// gave it (none: it is left with Esc).

#include "core/ui/windowregistry.h"
#include "pos/productlists.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

namespace qm::test {

class DrugFinderStandIn : public QDialog, public ui::InputOf<pos::DrugSearch>, public ui::ResultOf<pos::DrugPick> {
public:
    static inline QStringList asked;
    static inline std::optional<pos::DrugPick> picks;

    // While it lives the stand-in picks; then it is left with Esc again.
    struct Installed {
        Installed() = default;
        Installed(const Installed&) = delete;
        Installed& operator=(const Installed&) = delete;
        ~Installed() { picks.reset(); }
    };
    // Registers the stand-in in place of the finder, asked nothing yet.
    [[nodiscard]] static std::unique_ptr<Installed> install(std::optional<pos::DrugPick> pick)
    {
        asked.clear();
        picks = std::move(pick);
        auto& r = WindowRegistry::instance();
        r.unload(pos::kDrugDetails.name());
        r.registerWindow(pos::kDrugDetails, [] { return new DrugFinderStandIn; });
        return std::make_unique<Installed>();
    }
    static pos::DrugPick stockLine(int code, int pack, int warehouse = 1)
    {
        pos::DrugPick p;
        p.productCode = code;
        p.packSize = Quantity(pack);
        p.warehouseId = warehouse;
        return p;
    }

    void takeInput(const pos::DrugSearch& s) override
    {
        asked << s.text;
        clearResult();
    }

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, [this] {
            if (picks) ui::ResultOf<pos::DrugPick>::setResult(*picks);
            accept();
        });
    }
};

}  // namespace qm::test
