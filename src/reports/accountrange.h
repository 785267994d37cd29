#pragma once
// The account range the prompt "Account Range" (frmAccRange) hands back, and
// the one place the last range is kept for the report launcher, which sends
// it to templates that declare ACCFROM and ACCTO.

#include "core/windowref.h"

#include <QString>

namespace qm::reports {

// The first and the last account as typed: neither trimmed nor checked (a
// first account that sorts after the last is taken as it stands).
struct AccountRange {
    QString from;
    QString to;
};

// OK hands the range back and keeps it; Cancel hands nothing back and
// empties the kept range. Nothing in the menus opens it.
inline constexpr WindowRef<AccountRange> kAccRange{"frmAccRange"};

// The range last kept: empty until the prompt's OK, emptied by its Cancel.
AccountRange lastAccountRange();
void keepAccountRange(const AccountRange& range);

// The values the launcher gives ACCFROM and ACCTO: the kept text, or "0"
// while it is empty.
QString accountFromParameter();
QString accountToParameter();

}  // namespace qm::reports
