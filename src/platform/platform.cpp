// Stand-ins for the platform interfaces the tills used (raw printing, report
// templates, fiscal printers, help viewer, companions) live in this library.
