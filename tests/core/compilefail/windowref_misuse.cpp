// Hand-overs of the wrong type must not build. The right types are compiled
// on their own and must build, so that the misuses, compiled together in one
// file, fail for their types and not for a missing header (see check.cmake).
#include "core/ui/windowregistry.h"
#include "core/windows.h"

#include <optional>

namespace windowref_misuse {

using namespace qm;

struct Picked {
    int id = 0;
};
struct Query {
    QString text;
};
struct Other {};

class frmPick : public ui::FormWindow, public ui::ResultOf<Picked>, public ui::InputOf<Query> {
public:
    frmPick() : FormWindow(QStringLiteral("frmPick"), QStringLiteral("Pick")) {}
    void takeInput(const Query&) override {}
};

constexpr WindowRef<Picked, Query> kPick{"frmPick"};

[[maybe_unused]] void use()
{
    auto& r = WindowRegistry::instance();
#if defined(QM_CASE_right_types)
    r.registerWindow(kPick, [] { return new frmPick; });
    const std::optional<Picked> picked = r.openModal(kPick, Query{QStringLiteral("a")});
    const std::optional<Picked> headless = qm::openModal(kPick, Query{QStringLiteral("a")});
    (void)picked;
    (void)headless;
#elif defined(QM_CASE_misuses)
    // Each misuse in a block of its own; check.cmake expects an error at each
    // line marked "case: <name>".
    {
        r.openModal(kPick, Other{});  // case: wrong_input
    }
    {
        r.openModal(kPick);  // case: missing_input
    }
    {
        const std::optional<Other> picked = r.openModal(kPick, Query{});  // case: result_taken_as_another_type
        (void)picked;
    }
    {
        r.openModal<Other>(kPick, Query{});  // case: result_asked_as_another_type
    }
    {
        qm::openModal(kPick, Other{});  // case: headless_wrong_input
    }
    {
        const std::optional<Other> picked = qm::openModal(kPick, Query{});  // case: headless_result_taken_as_another_type
        (void)picked;
    }
    {
        r.registerWindow(WindowRef<Other, Query>{"frmPick"}, [] { return new frmPick; });  // case: window_hands_back_another_type
    }
    {
        r.registerWindow(WindowRef<Picked, Other>{"frmPick"}, [] { return new frmPick; });  // case: window_takes_another_input
    }
#else
#error "no case chosen"
#endif
}

}  // namespace windowref_misuse
