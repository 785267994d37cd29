# Helpers that keep every folder's CMakeLists short and alike.
#
# qm_library(<name> SOURCES ... [LINKS ...])
#   A static library whose include root is src/, so headers are included as
#   "core/money.h", "reference/setuprow.h" and so on.
function(qm_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_LINKS})
endfunction()

# qm_test(<name> SOURCES ... [LINKS ...])
#   A QtTest executable registered with CTest. The database engine comes from
#   the environment (QM_TEST_DB=sqlite|postgres|odbc), so the same binaries run
#   on every engine.
function(qm_test name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE qm_testsupport Qt6::Test ${A_LINKS})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# qm_bench(<name> SOURCES ... [LINKS ...])
#   A Google Benchmark program under bench/. Benchmarks build their own data
#   sets and report a floor (a bare query on the same database) beside each
#   figure. They are run by hand, not by CI: see bench/README.md.
function(qm_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE qm_benchsupport benchmark::benchmark ${A_LINKS})
endfunction()
