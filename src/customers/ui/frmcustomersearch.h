#pragma once
// The pick lists of the till's people, one window set up three ways:
// frmCustomerSearch ("Cash Customer"), frmSalesPersonSearch (" Sales Person
// Search") and frmLaybySearch ("Layby Accounts"). Opened through its
// reference (pickListRef), handed the text typed; it hands back the person
// picked.

#include "core/ui/picklistwindow.h"
#include "customers/customerpicklists.h"

#include <optional>

namespace qm::pos {

class frmCustomerSearch : public ui::PickListWindow, public ui::InputOf<PickListSearch>, public ui::ResultOf<PickedPerson> {
    Q_OBJECT
public:
    explicit frmCustomerSearch(PickListKind kind, QWidget* parent = nullptr);
    // The text the list is filled for.
    void takeInput(const PickListSearch& search) override { m_search = search; }
    PickListKind kind() const { return m_kind; }
    static QString windowName(PickListKind kind) { return pickListRef(kind).name(); }

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;

private:
    PickListKind m_kind;
    PickListSearch m_search;
};

// Shows the list modally for the text and answers the person picked, or
// nothing.
std::optional<PickedPerson> searchPickList(PickListKind kind, const QString& text);

}  // namespace qm::pos
