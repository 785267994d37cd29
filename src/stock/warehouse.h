#pragma once
// A warehouse as the stock windows list it.

#include <QString>

namespace qm::stock {

struct Warehouse {
    int id = 0;
    QString name;
};

}  // namespace qm::stock
