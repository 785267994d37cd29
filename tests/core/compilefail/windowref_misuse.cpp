// Hand-overs of the wrong type must not build. Each case is compiled on its
// own (see check.cmake): the first, with the right types, must build, so that
// the others fail for their type and not for a missing header.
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
#elif defined(QM_CASE_wrong_input)
    r.openModal(kPick, Other{});
#elif defined(QM_CASE_missing_input)
    r.openModal(kPick);
#elif defined(QM_CASE_result_taken_as_another_type)
    const std::optional<Other> picked = r.openModal(kPick, Query{});
    (void)picked;
#elif defined(QM_CASE_result_asked_as_another_type)
    r.openModal<Other>(kPick, Query{});
#elif defined(QM_CASE_headless_wrong_input)
    qm::openModal(kPick, Other{});
#elif defined(QM_CASE_headless_result_taken_as_another_type)
    const std::optional<Other> picked = qm::openModal(kPick, Query{});
    (void)picked;
#elif defined(QM_CASE_window_hands_back_another_type)
    r.registerWindow(WindowRef<Other, Query>{"frmPick"}, [] { return new frmPick; });
#elif defined(QM_CASE_window_takes_another_input)
    r.registerWindow(WindowRef<Picked, Other>{"frmPick"}, [] { return new frmPick; });
#else
#error "no case chosen"
#endif
}

}  // namespace windowref_misuse
