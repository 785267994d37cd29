#pragma once
// The pick lists of the till's people, one window set up three ways:
// frmCustomerSearch ("Cash Customer"), frmSalesPersonSearch (" Sales Person
// Search") and frmLaybySearch ("Layby Accounts"). The caller hands it the
// text typed (PickListSearch) and shows the list modally; afterwards a
// numeric SearchString is the chosen row's id, and the list's Selected...
// values hold the row's cells.

#include "core/ui/picklistwindow.h"
#include "customers/customerpicklists.h"

#include <optional>

namespace qm::pos {

class frmCustomerSearch : public ui::PickListWindow, public ui::InputOf<PickListSearch> {
    Q_OBJECT
public:
    explicit frmCustomerSearch(PickListKind kind, QWidget* parent = nullptr);
    // The text the list is filled for.
    void takeInput(const PickListSearch& search) override { m_search = search; }
    PickListKind kind() const { return m_kind; }
    static QString windowName(PickListKind kind);

protected:
    void fill() override;
    bool pick(const QStringList& cells) override;
    void cancel() override;

private:
    PickListKind m_kind;
    PickListSearch m_search;
};

// Shows the list modally for the text and answers the chosen id
// (SearchString numeric afterwards), or nothing.
std::optional<int> searchPickList(PickListKind kind, const QString& text);

}  // namespace qm::pos
