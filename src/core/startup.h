#pragma once
// The program's start on a workstation: one copy only, the till settings from
// Tillno.ini, the one database connection, then the login window.

#include <QString>
#include <memory>

class QLockFile;

namespace qm {

class SchemaRegistry;

class Startup {
public:
    // The schema the connection brings up to date when it opens (the app
    // registers every subsystem's tables).
    static void setSchema(const SchemaRegistry* schema);

    // Holds this workstation's single-instance lock for the program's life.
    // False when another copy holds it, or the program folder cannot be
    // written (lockProblem() says which).
    static bool acquireSingleInstance();
    enum class LockProblem { None, HeldByAnotherCopy, FolderNotWritable };
    static LockProblem lockProblem();

    // Whether a missing SQLite database may be made new: on the first start
    // in a program folder (no Database.ini yet) it may; otherwise only when
    // asked for (the command line's option).
    static void setCreateDatabase(bool create);
    static void releaseSingleInstance();

    // Reads TILLNO, STOCKLOCATIONID and the card terminal (QEL-EFT-TERMINALID)
    // from Tillno.ini into the workstation's values a login copies into its
    // session. Throws AppError (missing file, a line without "=", a till
    // number that is not a number).
    static void readTillSettings();

    // Opens the program connection (a new object each time, replacing the
    // earlier one) and brings the schema up to date. Reports its own failure
    // and never throws: with BranchServerSetup.ini present it offers the branch
    // switch window, otherwise it shows the standard error box. Returns whether
    // the connection is open.
    static bool ConnectDatabase();

    // Has the C library read the system's time zone once for the run. With
    // TZ unset it reads the zone file again at every local date and time
    // made (each date and time the program reads from the database: a file
    // system call each); naming the system's zone file in TZ keeps the one
    // it read. A zone set in TZ is kept. Call first thing in main.
    static void readTimeZoneOnce();

    // Has the C library keep freed heap memory for the run instead of giving
    // it back to the system at once: a statement that builds a work table
    // (SQLite sorting or grouping) frees its pages and faults them in again
    // on the next run. Freed memory is kept up to the bound glibc itself
    // would reach after one large block (see startup.cpp); blocks of tens of
    // megabytes still come from and go back to the system directly. Call
    // first thing in main.
    static void keepFreedHeap();

    // The whole start (Main): true when the login window was shown.
    static bool Main();
};

}  // namespace qm
