// Headless tests: the core headers and QtTest.
#pragma once
#include "core.h"

#include <QtTest>
