# Helpers that keep every folder's CMakeLists short and alike, and what keeps
# the build cheap (ccache, a fast linker, shared precompiled headers).
#
option(QM_UNITY "Compile each library's files in batches (unity build)" ON)
set(QM_UNITY_BATCH 8 CACHE STRING "Files per batch of a unity build (0: the whole library)")

# qm_library(<name> SOURCES ... [LINKS ...])
#   A static library whose include root is src/, so headers are included as
#   "core/money.h", "reference/setuprow.h" and so on.
#   With QM_UNITY (the default) its files are compiled a few at a time as
#   one file each (a unity build): the Qt headers are read once per batch
#   instead of once per file. Names local to one file (anonymous namespace,
#   static) must therefore differ between the files of one library.
function(qm_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  if(QM_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QM_UNITY_BATCH})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LINKS})
  set_property(GLOBAL APPEND PROPERTY QM_PCH_TARGETS ${name})
endfunction()

# A test's or benchmark's sources include their own moc output, so the file
# AUTOMOC adds to the target is empty: compiled with the precompiled header it
# would cost as much as a real source for nothing.
function(_qm_light_moc_file target)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
                              PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The moc step of a test: a test class is declared in its .cpp, which
# includes its moc output ("tst_x.moc"); moc runs on that file alone. AUTOMOC's
# step per target (scanning every source, asking the compiler for its macros)
# costs more than the test's compile on a busy machine, so it stays off unless
# a header of the target declares a QObject.
function(_qm_moc_sources target)
  set(header_moc OFF)
  foreach(src IN LISTS ARGN)
    get_filename_component(path ${src} ABSOLUTE)
    if(path MATCHES "\\.h$")
      file(READ ${path} text)
      if(text MATCHES "Q_OBJECT|Q_GADGET")
        set(header_moc ON)
      endif()
    endif()
  endforeach()
  if(header_moc)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    _qm_light_moc_file(${target})
    return()
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  foreach(src IN LISTS ARGN)
    get_filename_component(path ${src} ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    file(READ ${path} text)
    if(text MATCHES "#include \"([A-Za-z0-9_]+\\.moc)\"")
      set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc/${CMAKE_MATCH_1})
      qt6_generate_moc(${path} ${out} TARGET ${target})
      set_source_files_properties(${out} PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE ${out})
      target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
    endif()
  endforeach()
endfunction()

# qm_test(<name> SOURCES ... [LINKS ...])
#   A QtTest class registered with CTest as <name>. The database engine comes
#   from the environment (QM_TEST_DB=sqlite|postgres|odbc), so the same binaries
#   run on every engine. Every test needs the qm_testdb fixture, which clears
#   the PostgreSQL schema templates before and after the run
#   (tests/CMakeLists.txt).
#   The test's sources build an object library <name> (its own macros and
#   links, as a program of its own would have) and the tests of one folder are
#   linked into one runner, tests_<folder>, which CTest starts with the test's
#   name: one link per folder instead of one per test (tests/support/testmain.h).
function(qm_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(runner tests_${folder})
  if(NOT TARGET ${runner})
    add_executable(${runner} $<TARGET_OBJECTS:qm_testmain>)
    set_target_properties(${runner} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${runner} PRIVATE qm_testsupport Qt6::Test)
  endif()
  add_library(${name} OBJECT ${A_SOURCES})
  target_link_libraries(${name} PUBLIC qm_testsupport Qt6::Test ${A_LINKS})
  target_compile_definitions(${name} PRIVATE QM_TEST_NAME="${name}")
  _qm_moc_sources(${name} ${A_SOURCES})
  target_link_libraries(${runner} PRIVATE ${name})
  add_test(NAME ${name} COMMAND ${runner} ${name})
  set(env "QT_QPA_PLATFORM=offscreen;QM_TEST_TEMPLATES=run")
  if(QM_TEST_TMPDIR)
    list(APPEND env "TMPDIR=${QM_TEST_TMPDIR}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" FIXTURES_REQUIRED qm_testdb TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY QM_PCH_TARGETS ${name})
endfunction()

# The tests' temporary folders (program folders, SQLite files) go on a RAM
# disk when the machine has one that may run programs (a test runs a companion
# program from its folder): the shared disk's flushes cost more than the tests.
# -DQM_TEST_TMPDIR= keeps them in the usual temporary folder.
if(NOT DEFINED QM_TEST_TMPDIR)
  set(_qm_tmp "")
  if(IS_DIRECTORY /dev/shm)
    string(RANDOM LENGTH 12 _qm_random)
    set(_qm_probe /dev/shm/qm-exec-probe-${_qm_random}.sh)
    file(WRITE ${_qm_probe} "#!/bin/sh\nexit 0\n")
    file(CHMOD ${_qm_probe} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND ${_qm_probe} RESULT_VARIABLE _qm_rc OUTPUT_QUIET ERROR_QUIET)
    file(REMOVE ${_qm_probe})
    if(_qm_rc EQUAL 0)
      set(_qm_tmp /dev/shm)
    endif()
  endif()
  set(QM_TEST_TMPDIR "${_qm_tmp}" CACHE PATH "Folder for the tests' temporary files (empty: the usual one)")
endif()

# qm_bench(<name> SOURCES ... [LINKS ...])
#   A Google Benchmark program under bench/. Benchmarks build their own data
#   sets and report a floor (a bare query on the same database) beside each
#   figure. They are run by hand, not by CI: see bench/README.md.
function(qm_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE qm_benchsupport benchmark::benchmark ${A_LINKS})
  _qm_moc_sources(${name} ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY QM_PCH_TARGETS ${name})
endfunction()

# ccache when the machine has it (CMAKE_CXX_COMPILER_LAUNCHER chooses another
# launcher). ccache caches files built with a precompiled header only when
# told to trust it.
find_program(QM_CCACHE ccache)
if(QM_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QM_CCACHE})
endif()
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# LLVM's linker links the many test programs several times faster than GNU ld.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" QM_HAVE_LLD)
if(QM_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Shared precompiled headers. Small targets qm_pch_<kind> each compile one
# header of cmake/pch/ and every library, test and benchmark reuses the one of
# its kind, chosen when configuration ends from the Qt modules it links:
#   core    Qt Core and Sql                ui      core + Qt Widgets
#   test    core + QtTest                  testui  ui + QtTest
# GCC takes a precompiled header only where the macros it was made with are
# defined alike, so each owner links exactly the Qt modules (and so gets
# exactly the QT_*_LIB macros) every target of its kind has; QtTest's header
# differs with the widget macros, hence two test kinds.
option(QM_PCH "Build with shared precompiled headers" ON)
if(QM_PCH)
  add_compile_options(-Winvalid-pch)
  # QtTest gives each test the macros QT_TESTCASE_SOURCEDIR and _BUILDDIR of
  # its own folder (for QFINDTESTDATA, which no test uses), which would make
  # every test folder's macros differ; the project's folders serve them all.
  set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB
               "QT_TESTCASE_BUILDDIR=\"${PROJECT_BINARY_DIR}\"" "QT_TESTCASE_SOURCEDIR=\"${PROJECT_SOURCE_DIR}\"")
  set(_qm_pch_core Qt6::Core Qt6::Sql)
  set(_qm_pch_ui Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
  set(_qm_pch_test Qt6::Core Qt6::Sql Qt6::Test)
  set(_qm_pch_testui Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets Qt6::Test)
  foreach(kind core ui test testui)
    add_library(qm_pch_${kind} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
    set_target_properties(qm_pch_${kind} PROPERTIES AUTOMOC OFF)
    target_link_libraries(qm_pch_${kind} PRIVATE ${_qm_pch_${kind}})
    target_precompile_headers(qm_pch_${kind} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pch/${kind}.h)
  endforeach()
  cmake_language(DEFER CALL _qm_assign_pch)
endif()

# The Qt modules (Core, Sql, Widgets, ...) a target links, directly or not.
function(_qm_qt_modules target out)
  set(todo ${target})
  set(seen "")
  set(modules "")
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6?::(.+)$")
      list(APPEND modules ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${t})
      continue()
    endif()
    get_target_property(imported ${t} IMPORTED)
    set(libs "")
    if(NOT imported)
      get_target_property(direct ${t} LINK_LIBRARIES)
      if(direct)
        list(APPEND libs ${direct})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND libs ${iface})
    endif()
    foreach(l IN LISTS libs)
      if(l MATCHES "^\\$<LINK_ONLY:(.+)>$")
        set(l ${CMAKE_MATCH_1})
      endif()
      if(NOT l MATCHES "[$<>]")
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${modules} PARENT_SCOPE)
endfunction()

function(_qm_assign_pch)
  get_property(targets GLOBAL PROPERTY QM_PCH_TARGETS)
  foreach(t IN LISTS targets)
    _qm_qt_modules(${t} modules)
    if(NOT "Sql" IN_LIST modules)
      continue()
    endif()
    set(kind core)
    if("Widgets" IN_LIST modules)
      set(kind ui)
    endif()
    if("Test" IN_LIST modules)
      if(kind STREQUAL "ui")
        set(kind testui)
      else()
        set(kind test)
      endif()
    endif()
    target_precompile_headers(${t} REUSE_FROM qm_pch_${kind})
  endforeach()
endfunction()
