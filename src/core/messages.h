#pragma once
// Every message box of the program goes through one service. The program
// installs a service that shows Qt message boxes; tests install a scripted one
// that records each box and answers questions from a queue. Logic never calls
// QMessageBox itself.

#include "core/apperror.h"

#include <QString>
#include <functional>
#include <memory>

namespace qm {

enum class MsgIcon { None, Information, Warning, Stop, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgAnswer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct Message {
    QString text;
    QString title;  // empty: the program's title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    // Which button has the focus; the first one when not set.
    int defaultButton = 0;
    // Asked as the operator leaves a list or a box, while the keys typed for
    // what comes next may still be arriving: a letter typed on answers
    // nothing (a button's own letter is taken only with Alt).
    bool keysRunOn = false;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MsgAnswer show(const Message& m) = 0;
};

// The program's title, shown on boxes that have none of their own.
QString programTitle();

// Installs the service (the previous one is dropped). Without one, boxes are
// written to the log and answered with the first button.
void setMessageService(std::shared_ptr<MessageService> service);
MessageService& messageService();

// Runs before every box, whichever service shows it (the window kit puts
// the shared progress window away there, so that no box stands over it).
void addBeforeEveryBox(std::function<void()> step);

// Shows a box and returns the button pressed.
MsgAnswer msgBox(const QString& text, const QString& title = {}, MsgIcon icon = MsgIcon::None,
                 MsgButtons buttons = MsgButtons::Ok, int defaultButton = 0);
// Yes/No question; true for Yes.
bool askYesNo(const QString& text, const QString& title = {}, MsgIcon icon = MsgIcon::Question, bool defaultNo = false);
// A Yes/No question asked as the operator leaves a list or a box, or before
// a run over the whole shop, while the keys typed on may still be arriving
// (a name typed at speed, a scanner's codes and Enter): No, the answer that
// changes nothing,
// has the focus, so Enter, the space bar and Esc typed on all answer No, and
// a letter typed on answers nothing (keysRunOn). True for Yes, chosen with
// Tab or an arrow and then Enter or the space bar, or with Alt and Y.
bool askAsKeysRunOn(const QString& text, const QString& title, MsgIcon icon = MsgIcon::Question);

// The standard error box: title "Application Error", stop icon, text of the
// error number, a blank and the description.
void showStandardError(const AppError& e);
void showStandardError(const QString& number, const QString& description);
// The variant of a few shared lookups, with two blanks after the number.
void showStandardErrorTwoBlanks(const AppError& e);

}  // namespace qm
