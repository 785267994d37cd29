#pragma once
// Headless stand-ins for windows opened for a typed result (core/windows.h:
// openModal): a test's window opener sees every window by name, as before,
// and says what a window opened for its result hands back by calling
// handBack(value) while it is shown.
//
//   test::setAnsweringOpener([&](const QString& name, WindowMode) {
//       if (name == QLatin1String("frmAuthorise")) test::answerAuthorisation(7, true);
//   });

#include "core/gates.h"
#include "core/windowref.h"
#include "core/windows.h"

#include <QObject>
#include <memory>

namespace qm::test {

// A window that hands back value when it closes.
template <class T>
struct AnswerWindow : QObject, ui::ResultOf<T> {
    explicit AnswerWindow(T value) { this->setResult(std::move(value)); }
};

// The answer the window being shown hands back (none yet: it hands back
// nothing).
inline std::unique_ptr<QObject>& pendingAnswer()
{
    static std::unique_ptr<QObject> answer;
    return answer;
}

template <class T>
void handBack(T value)
{
    pendingAnswer() = std::make_unique<AnswerWindow<T>>(std::move(value));
}

// Installs opener as the window opener, and shows a window opened for its
// result through it too: what the opener handed back meanwhile is the
// window's result.
inline void setAnsweringOpener(WindowOpener opener)
{
    setWindowOpener(std::move(opener));
    setWindowResultOpener([](const QString& name, const InputHandOver&, const ResultHandBack& back) {
        pendingAnswer().reset();
        showWindow(name, WindowMode::Modal);
        std::unique_ptr<QObject> answer = std::move(pendingAnswer());
        if (answer && back) back(answer.get());
    });
}

// What the authorisation dialog hands back when the password of user `by`
// matched: an administrator (ranking 1) or not, a supervisor or not. by 0:
// it hands back nothing (cancelled, closed, wrong password).
inline void answerAuthorisation(int by, bool admin, bool supervisor = false, int groupId = 2)
{
    if (by == 0 && !admin && !supervisor) return;
    handBack(AuthoriserAnswer{by, groupId, admin, admin, supervisor});
}

}  // namespace qm::test
