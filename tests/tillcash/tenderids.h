#pragma once
// The installed tenders and document types the till tests write, by their
// ids (TRANTYPE.TRANTYPE).

namespace qm::test {

constexpr int kCash = 8;      // "Cash", a sale type of category 1 as well
constexpr int kDollar = 3;    // "US Dollar"
constexpr int kCard = 2;      // "Credit Card"
constexpr int kAccountSale = 10;
constexpr int kAccountPayment = 11;
constexpr int kAccountReturn = 12;
constexpr int kPosReturn = 14;
constexpr int kPickup = 17;
constexpr int kGoodsReceived = 9;  // category 3: no till takings

}  // namespace qm::test
