#pragma once
// The surname a script's patient goes by wherever the pharmacy shows or
// claims it: the dependant's own, else the member's.

#include <QString>

namespace qm::pharmacy {

inline QString patientSurname(const QString& dependantSurname, const QString& memberSurname)
{
    return dependantSurname.trimmed().isEmpty() ? memberSurname : dependantSurname;
}

}  // namespace qm::pharmacy
