#pragma once
// What the record windows of the till's people share (cash customers, lay-by
// accounts, sales people): labelled entry boxes, a hidden box with the number
// of the record in hand (empty, "0" or not a number: a new record), and the
// row Save (F2), Search (F5), Cancel (F6), Close. Esc closes; F7 is not
// bound, whatever the Close button says; Enter moves on as Tab.

#include "core/ui/formwindow.h"
#include "customers/customerpicklists.h"
#include "customers/customers.h"

#include <optional>

#include <QHash>
#include <memory>

class QLineEdit;

namespace qm::pos {

class CustomerRecordWindow : public ui::FormWindow {
    Q_OBJECT
public:
    CustomerRecordWindow(const QString& name, const QString& caption, const QString& idBoxName, QWidget* parent = nullptr);
    QLineEdit* idBox() const { return m_id; }
    QLineEdit* box(const QString& name) const { return m_boxes.value(name); }
    ui::CommandRow* commands() const { return m_commands.get(); }

protected:
    // A box with its caption on its left (captions as the staff know them,
    // trailing blanks included).
    QLineEdit* addBox(const QString& caption, const QString& name, int maxLength, int x, int y, int labelWidth, int width);
    // Builds the command row below the boxes; the handlers run guarded.
    void addCommands(int x, int y, std::function<void()> save, std::function<void()> search, std::function<void()> cancel);
    // Empties the named boxes.
    void clearBoxes(const QStringList& names);
    // Selects the whole text of the named boxes, so typing replaces it.
    void selectBoxes(const QStringList& names);
    // The focus into a box by name.
    void focusBox(const QString& name);
    // The focus into the box of a record's field, after a refused save (the
    // boxes keep the same names in every record window); none leaves it.
    void focusBox(std::optional<PersonField> field);
    // Search (F5): a blank surname is refused ("Enter surname" under the
    // window's title); otherwise the surname as typed goes to the pick list.
    // No choice empties the hidden number and the boxes; a choice fills the
    // hidden number and the boxes, in order, from the chosen surname, first
    // name, street, area, city, cellphone, e-mail and barcode, each selected.
    // Answers the person chosen.
    std::optional<PickedPerson> searchInto(PickListKind kind, const QString& errorTitle, const QStringList& boxes);

private:
    QLineEdit* m_id;
    QHash<QString, QLineEdit*> m_boxes;
    std::unique_ptr<ui::CommandRow> m_commands;
};

}  // namespace qm::pos
