#pragma once
// The window controls service of the program: windows come from the window
// registry (created and loaded on first touch), controls are found by object
// name. A control the window lacks (a placeholder for a window not built yet)
// is passed over with a note in the log.

namespace qm {

void installRegistryWindowControls();

}  // namespace qm
