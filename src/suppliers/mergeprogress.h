#pragma once
// How a long save, delete or merge tells its window how far it has come: a
// message and a percentage (0 to 100). Logic calls it between its steps; the
// window shows the shared progress window. An empty function shows nothing.

#include <QString>
#include <functional>

namespace qm::catalogue {

using Progress = std::function<void(const QString& message, int percent)>;

inline void report(const Progress& p, const QString& message, int percent)
{
    if (p) p(message, percent);
}

}  // namespace qm::catalogue
