// Window tests: the widget headers and QtTest (built with the widget macros,
// as QtTest's own header differs with them).
#pragma once
#include "ui.h"

#include <QtTest>
