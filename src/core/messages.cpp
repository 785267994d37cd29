/*
 * Funnels message boxes through one replaceable service: the helpers build a Message, shown() runs
 * the registered steps in the order they were added, then the current service shows the box and
 * its answer goes back to the caller. The service and the steps are process-wide and have no
 * locking. Until a service is installed, a log-only one answers at once.
 */
#include "core/messages.h"

#include <QDebug>
#include <vector>

namespace qm {

namespace {

class LogOnlyService : public MessageService {
public:
    MsgAnswer show(const Message& m) override {
        qInfo().noquote() << "[message]" << (m.title.isEmpty() ? programTitle() : m.title) << "-" << m.text;
        switch (m.buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return MsgAnswer::Yes;
        case MsgButtons::RetryCancel: return MsgAnswer::Cancel;
        case MsgButtons::AbortRetryIgnore: return MsgAnswer::Abort;
        // OkCancel lands here too, so it counts as confirmed.
        default: return MsgAnswer::Ok;
        }
    }
};

std::shared_ptr<MessageService>& current()
{
    // Built on first use, so a call during static initialisation already finds a service.
    static std::shared_ptr<MessageService> s = std::make_shared<LogOnlyService>();
    return s;
}

std::vector<std::function<void()>>& beforeEveryBox()
{
    static std::vector<std::function<void()>> steps;
    return steps;
}

MsgAnswer shown(const Message& m)
{
    // A step must neither show a box through these helpers, which would run the steps again
    // without end, nor add a step, which can invalidate this loop.
    for (const auto& step : beforeEveryBox()) step();
    return messageService().show(m);
}

}  // namespace

QString programTitle() { return QStringLiteral("Quillomart"); }

void setMessageService(std::shared_ptr<MessageService> service)
{
    // Null brings the log-only service back, so messageService() always has something to
    // dereference.
    current() = service ? std::move(service) : std::make_shared<LogOnlyService>();
}

MessageService& messageService() { return *current(); }

void addBeforeEveryBox(std::function<void()> step) { beforeEveryBox().push_back(std::move(step)); }

MsgAnswer msgBox(const QString& text, const QString& title, MsgIcon icon, MsgButtons buttons, int defaultButton)
{
    return shown({text, title, icon, buttons, defaultButton});
}

bool askYesNo(const QString& text, const QString& title, MsgIcon icon, bool defaultNo)
{
    // Buttons count from 0: 1 puts the focus on No.
    return msgBox(text, title, icon, MsgButtons::YesNo, defaultNo ? 1 : 0) == MsgAnswer::Yes;
}

bool askAsKeysRunOn(const QString& text, const QString& title, MsgIcon icon)
{
    // Calls shown() directly because msgBox() cannot pass keysRunOn, the last value here.
    return shown({text, title, icon, MsgButtons::YesNo, 1, true}) == MsgAnswer::Yes;
}

void showStandardError(const QString& number, const QString& description)
{
    msgBox(number + QLatin1Char(' ') + description, QStringLiteral("Application Error"), MsgIcon::Stop);
}

void showStandardError(const AppError& e) { showStandardError(e.number(), e.description()); }

void showStandardErrorTwoBlanks(const AppError& e)
{
    msgBox(e.number() + QStringLiteral("  ") + e.description(), QStringLiteral("Application Error"), MsgIcon::Stop);
}

}  // namespace qm
