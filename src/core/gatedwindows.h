#pragma once
// The windows the main menu opens behind a gate that names an authoriser:
// each is handed the authorisation that let it open (the authoriser a day
// end, a banking or a tender-rate change is stamped with), never a value left
// program-wide by some earlier authorisation.

#include "core/authorisation.h"
#include "core/windowref.h"

namespace qm {

inline constexpr WindowRef<void, Authorisation> kStartOfDay{"frmStartOfDay"};
inline constexpr WindowRef<void, Authorisation> kDayEndBanking{"frmDayEndBanking"};
inline constexpr WindowRef<void, Authorisation> kZRead{"frmZRead"};
inline constexpr WindowRef<void, Authorisation> kTenderExchange{"frmTenderExchange"};
inline constexpr WindowRef<void, Authorisation> kCycleCountCapture{"frmCycleCountCapture"};
inline constexpr WindowRef<void, Authorisation> kCashPickUp{"frmCashOut"};
inline constexpr WindowRef<void, Authorisation> kQuotations{"frmQuotationMain"};
// The lay-by account window opened for activation: its Active flag shows.
inline constexpr WindowRef<void, Authorisation> kLaybyActivation{"frmLayByAccount"};
inline constexpr WindowRef<void, Authorisation> kReceive{"frmReceive"};
inline constexpr WindowRef<void, Authorisation> kIBTReceipt{"frmIBTReceipt"};
inline constexpr WindowRef<void, Authorisation> kPurchaseReturn{"frmPurchaseReturn"};
inline constexpr WindowRef<void, Authorisation> kQueryConsole{"frmQueryConsole"};
// Also opened by the login, by name and without an authorisation, while the
// database has no users.
inline constexpr WindowRef<void, Authorisation> kConvertVersion4{"frmConvertVersion4"};
// The despatch to another branch: its opening's authoriser is the despatch's first.
inline constexpr WindowRef<void, Authorisation> kIBTReturn{"frmIBTReturn"};

}  // namespace qm
