#pragma once
#include "core/messages.h"

namespace qm {

// Shows the program's messages as Qt message boxes.
class QtMessageService : public MessageService {
public:
    MsgAnswer show(const Message& m) override;
};

}  // namespace qm
