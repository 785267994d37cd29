#pragma once
// Helpers the supplier and merge windows share: the standard error trap and
// the shared progress window fed by the logic's progress reports.

#include "suppliers/mergeprogress.h"
#include "core/apperror.h"
#include "core/messages.h"

namespace qm::catalogue {

// Runs a handler; an AppError ends it with the standard error box.
template <class F>
void trapped(F&& f)
{
    try {
        f();
    } catch (const AppError& e) {
        showStandardError(e);
    }
}

// Shows frmProgress while a long operation reports, and hides it (bar back
// to 0) when the object goes.
class ProgressWindow {
public:
    ProgressWindow() = default;
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    Progress progress();

private:
    bool m_shown = false;
};

// "True when the text, trimmed, is a number longer than 6 characters".
bool isBarcodeText(const QString& text);

}  // namespace qm::catalogue
