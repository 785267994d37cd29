#pragma once
// The labels window a stock document window opens with Talker (F4): handed
// the transaction number of the document saved last in that window (none
// before its first save), which it shows in its document number box.

#include "core/windowref.h"

#include <optional>

namespace qm::stock {

struct ShelfTalkerDocument {
    std::optional<qint64> transNo;
};
inline constexpr WindowRef<void, ShelfTalkerDocument> kShelfTalker{"frmShelfTalker"};

}  // namespace qm::stock
