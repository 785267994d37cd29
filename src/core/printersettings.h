#pragma once

namespace qm {

struct SessionPrinters;

// Reads Printers.ini from the program folder and returns the 80-column switch
// (IS80COLPRN). A missing file shows "Failed to load Printer" and returns
// false; a bad line shows the standard error box, keeps what was read before
// it and returns the result so far. read, when given, gets what this reading
// found in the file, and nothing else (empty names where the file has none,
// or there is no file). The session's printers are the ones the login read.
bool LoadPrinterSettings(SessionPrinters* read = nullptr);

}  // namespace qm
