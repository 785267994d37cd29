#pragma once
// The boxes of a helper process (another till or workstation), printed to
// its output as "box <title>: <text>" and answered with the first button.
#include "core/messages.h"

#include <cstdio>

namespace qm::test {

class PrintedMessages : public MessageService {
public:
    MsgAnswer show(const Message& m) override
    {
        printf("box %s: %s\n", qPrintable(m.title), qPrintable(m.text));
        return MsgAnswer::Ok;
    }
};

}  // namespace qm::test
