#pragma once
// The program's own boxes shown as the program shows them (Qt message boxes,
// core/ui/qtmessageservice.h), each answered by a key once it is up, as the
// operator answers it: a window test sees where the keys go when a real box
// closes. Each box is kept as "title|text", in order.
//
//   auto boxes = std::make_shared<test::AnsweredBoxes>(Qt::Key_Escape);
//   setMessageService(boxes);

#include "core/messages.h"
#include "core/ui/qtmessageservice.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QtTest>

namespace qm::test {

class AnsweredBoxes : public MessageService {
public:
    explicit AnsweredBoxes(Qt::Key answer = Qt::Key_Return) : m_answer(answer) {}
    MsgAnswer show(const Message& m) override
    {
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [this, &poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll.stop();
            shown << box->windowTitle() + QLatin1Char('|') + box->text();
            QTest::keyClick(box, m_answer);
        });
        poll.start();
        return m_qt.show(m);
    }
    QStringList shown;

private:
    Qt::Key m_answer;
    QtMessageService m_qt;
};

}  // namespace qm::test
