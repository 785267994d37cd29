#pragma once
// What one folder of src/ brings to the program, described in one place: its
// schema modules, its windows (with the seams it fills for the code before
// it) and its rows of the demo shop. Each folder hands out its description
// from one function, `<folder>::module()`; src/app lists the descriptions in
// building order and does nothing else, so a new subsystem is one line there.

#include <QString>
#include <functional>

namespace qm {

class DbConnection;
class SchemaRegistry;

struct ModuleDescription {
    QString folder;                                  // "catalogue"
    std::function<void(SchemaRegistry&)> schema;     // adds its schema modules; empty: no tables
    std::function<void()> windows;                   // registers its windows; empty: none
    std::function<void(DbConnection&)> demoRows;     // its rows of the demo shop; empty: none
};

}  // namespace qm
