#include "core/ui/qtmessageservice.h"

#include <QApplication>
#include <QMessageBox>

namespace qm {

MsgAnswer QtMessageService::show(const Message& m)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(m.title.isEmpty() ? programTitle() : m.title);
    box.setText(m.text);
    switch (m.icon) {
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::None: break;
    }
    QList<QMessageBox::StandardButton> buttons;
    switch (m.buttons) {
    case MsgButtons::Ok: buttons = {QMessageBox::Ok}; break;
    case MsgButtons::OkCancel: buttons = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case MsgButtons::YesNo: buttons = {QMessageBox::Yes, QMessageBox::No}; break;
    case MsgButtons::YesNoCancel: buttons = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case MsgButtons::RetryCancel: buttons = {QMessageBox::Retry, QMessageBox::Cancel}; break;
    case MsgButtons::AbortRetryIgnore: buttons = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}; break;
    }
    QMessageBox::StandardButtons all;
    for (auto b : buttons) all |= b;
    box.setStandardButtons(all);
    if (m.defaultButton >= 0 && m.defaultButton < buttons.size()) box.setDefaultButton(buttons.at(m.defaultButton));
    switch (box.exec()) {
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Retry: return MsgAnswer::Retry;
    case QMessageBox::Abort: return MsgAnswer::Abort;
    case QMessageBox::Ignore: return MsgAnswer::Ignore;
    default: return MsgAnswer::Ok;
    }
}

}  // namespace qm
