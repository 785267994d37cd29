#pragma once
// The boxes of a helper process (another till or workstation), printed to
// its output as "box <title>: <text>" and answered with the first button.
#include "core/dbconnection.h"
#include "core/globals.h"
#include "core/messages.h"

#include <cstdio>
#include <memory>

namespace qm::test {

class PrintedMessages : public MessageService {
public:
    MsgAnswer show(const Message& m) override
    {
        printf("box %s: %s\n", qPrintable(m.title), qPrintable(m.text));
        return MsgAnswer::Ok;
    }
};

// Sets a helper process up as a till on `db`: its program connection, with
// its boxes printed.
inline void setUpPrintingTill(const std::shared_ptr<DbConnection>& db)
{
    g().DbConnection = db;
    setMessageService(std::make_shared<PrintedMessages>());
}

}  // namespace qm::test
