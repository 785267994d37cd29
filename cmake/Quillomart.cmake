# Helpers that keep every folder's CMakeLists short and alike, and what keeps
# the build cheap (ccache, a fast linker, shared precompiled headers).
#
option(QM_UNITY "Compile each library's files in batches (unity build)" ON)
set(QM_UNITY_BATCH 16 CACHE STRING "Files per batch of a unity build (0: the whole library)")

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
  # Moc output is compiled with the library's own files (_qm_library_moc),
  # once the folder has added all of them.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _qm_library_moc ${name})")
endfunction()

# qm_generate_moc(<header or source> <output> <target>)
#   moc's step for one file, as qt6_generate_moc makes it with TARGET (the
#   target's macros, the parameters in a file beside the output), but with
#   the project's own include folders only. moc follows every #include it
#   can find to learn the macros, and reading the Qt headers took it a tenth
#   of a second per file, three times the rest of its work over the whole
#   build; none of them holds a macro our classes use, so the output is the
#   same without them. (moc adds the include a Qt base class names with
#   Q_MOC_INCLUDE only when it reads that header: our own files include
#   what they use.)
function(qm_generate_moc infile outfile target)
  get_filename_component(dir ${outfile} DIRECTORY)
  get_filename_component(name ${outfile} NAME)
  set(defines "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(defines "$<$<BOOL:${defines}>:-D$<JOIN:$<REMOVE_DUPLICATES:${defines}>,\n-D>\n>")
  set(params ${outfile}_parameters$<$<BOOL:$<CONFIGURATION>>:_$<CONFIGURATION>>)
  file(GENERATE OUTPUT ${params}
       CONTENT "${defines}-I${PROJECT_SOURCE_DIR}/src\n-I${PROJECT_SOURCE_DIR}/tests/support\n-o\n${outfile}\n${infile}\n")
  add_custom_command(OUTPUT ${outfile}
                     COMMAND Qt6::moc @${name}_parameters$<$<BOOL:$<CONFIGURATION>>:_$<CONFIGURATION>>
                     DEPENDS ${infile}
                     WORKING_DIRECTORY ${dir}
                     VERBATIM)
  set_source_files_properties(${infile} ${outfile} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  set_source_files_properties(${outfile} PROPERTIES GENERATED ON)
endfunction()

# The moc step of a library, called when its folder's CMakeLists ends: moc
# runs on each header that declares a QObject or gadget, and its output joins
# the library's sources right after the header's own .cpp, so a unity batch
# compiles a class and its meta-object code together. AUTOMOC would compile
# all of a library's moc output as one extra file, paying for the Qt headers
# and the precompiled header once more per library, and would ask the
# compiler for its macros in one more step per library.
function(_qm_library_moc target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  get_target_property(bindir ${target} BINARY_DIR)
  set(stems "")
  foreach(src IN LISTS sources)
    if(src MATCHES "[$<>]" OR NOT src MATCHES "\\.h$")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
    file(READ ${path} text)
    if(NOT text MATCHES "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
      # A header that later declares one must get its moc step: an edit of
      # it configures again (a couple of seconds).
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
      continue()
    endif()
    file(RELATIVE_PATH rel ${srcdir} ${path})
    string(REGEX REPLACE "\\.h$" "" stem ${path})
    string(REGEX REPLACE "\\.h$" "" rel ${rel})
    string(REPLACE "/" "_" rel ${rel})
    set(out ${bindir}/${target}_moc/moc_${rel}.cpp)
    qm_generate_moc(${path} ${out} ${target})
    set_source_files_properties(${out} PROPERTIES GENERATED ON)
    list(APPEND stems ${stem})
    set(moc_${stem} ${out})
  endforeach()
  if(NOT stems)
    return()
  endif()
  # The .cpp of each such header, if the library has one.
  foreach(src IN LISTS sources)
    if(NOT src MATCHES "[$<>]" AND src MATCHES "\\.cpp$")
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
      string(REGEX REPLACE "\\.cpp$" "" stem ${path})
      set(cpp_${stem} ON)
    endif()
  endforeach()
  set(ordered "")
  foreach(src IN LISTS sources)
    list(APPEND ordered ${src})
    if(src MATCHES "[$<>]")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
    string(REGEX REPLACE "\\.(h|cpp)$" "" stem ${path})
    if(NOT stem IN_LIST stems)
      continue()
    endif()
    if((path MATCHES "\\.cpp$") OR (path MATCHES "\\.h$" AND NOT cpp_${stem}))
      list(APPEND ordered ${moc_${stem}})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${ordered})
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
      qm_generate_moc(${path} ${out} ${target})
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
#   <name> is a target that holds the test's own settings: its links and any
#   compile definitions, include folders or dependencies added to it after the
#   call. It compiles nothing itself: when the folder's CMakeLists ends, the
#   tests of one folder are compiled in batches (QM_TEST_BATCH files each, one
#   batch per kind of application: widgets, gui or core) with the union of
#   their settings, each file with its own QM_TEST_NAME, and linked into one
#   runner, tests_<folder>, which CTest starts with the test's name
#   (tests/support/testmain.h). A definition that differs between the tests of
#   a batch is given to each file alone. The files of one folder therefore
#   keep their own names in a namespace named after the file.
set(QM_TEST_BATCH 16 CACHE STRING "Test files compiled together (1: each test file alone)")

#   ENGINE_INDEPENDENT marks a test that touches no database: it gets the
#   label engine-independent, and the test command runs it once, with the
#   SQLite run.
function(qm_test name)
  cmake_parse_arguments(A "ENGINE_INDEPENDENT" "" "SOURCES;LINKS" ${ARGN})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(runner tests_${folder})
  if(NOT TARGET ${runner})
    add_executable(${runner} $<TARGET_OBJECTS:qm_testmain>)
    set_target_properties(${runner} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${runner} PRIVATE qm_testsupport Qt6::Test)
    # (a deferred call reads its arguments when it runs: give the name now)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _qm_test_batches ${runner})")
  endif()
  set(sources "")
  foreach(src IN LISTS A_SOURCES)
    get_filename_component(path ${src} ABSOLUTE)
    list(APPEND sources ${path})
  endforeach()
  # The test's files are compiled by its folder's batches, not by <name>.
  set_source_files_properties(${sources} PROPERTIES HEADER_FILE_ONLY ON)
  add_library(${name} OBJECT ${sources})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF QM_TEST_SOURCES "${sources}")
  target_link_libraries(${name} PUBLIC qm_testsupport Qt6::Test ${A_LINKS})
  target_link_libraries(${runner} PRIVATE ${name})
  set_property(TARGET ${runner} APPEND PROPERTY QM_TESTS ${name})
  add_test(NAME ${name} COMMAND ${runner} ${name})
  set(env "QT_QPA_PLATFORM=offscreen;QM_TEST_TEMPLATES=run")
  if(QM_TEST_TMPDIR)
    list(APPEND env "TMPDIR=${QM_TEST_TMPDIR}")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" FIXTURES_REQUIRED qm_testdb TIMEOUT 600)
  if(DEFINED QM_TEST_COST_${name})
    set_tests_properties(${name} PROPERTIES COST ${QM_TEST_COST_${name}})
  endif()
  if(A_ENGINE_INDEPENDENT)
    set_tests_properties(${name} PROPERTIES LABELS engine-independent)
  endif()
endfunction()

# The kind of application a test's QTEST_MAIN makes (QApplication,
# QGuiApplication or QCoreApplication): tests of one batch must agree.
function(_qm_test_kind target out)
  _qm_qt_modules(${target} modules)
  set(kind core)
  if("Widgets" IN_LIST modules)
    set(kind widgets)
  elseif("Gui" IN_LIST modules)
    set(kind gui)
  endif()
  set(${out} ${kind} PARENT_SCOPE)
endfunction()

# Called when a test folder's CMakeLists ends: the batches of its tests.
function(_qm_test_batches runner)
  get_target_property(tests ${runner} QM_TESTS)
  set(kinds "")
  foreach(t IN LISTS tests)
    _qm_test_kind(${t} kind)
    if(NOT kind IN_LIST kinds)
      list(APPEND kinds ${kind})
    endif()
    list(APPEND tests_${kind} ${t})
  endforeach()
  foreach(kind IN LISTS kinds)
    # The settings of the kind's tests; a definition with one value for all
    # of them goes to the whole batch (fixture headers may use it too).
    set(links "")
    set(includes "")
    set(options "")
    set(deps "")
    set(names "")
    foreach(t IN LISTS tests_${kind})
      foreach(p LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_OPTIONS MANUALLY_ADDED_DEPENDENCIES)
        get_target_property(v ${t} ${p})
        if(v)
          list(APPEND _${p} ${v})
        endif()
      endforeach()
      get_target_property(defs ${t} COMPILE_DEFINITIONS)
      set(defs_${t} "")
      if(defs)
        set(defs_${t} ${defs})
        foreach(d IN LISTS defs)
          string(REGEX REPLACE "=.*" "" n "${d}")
          if(NOT n IN_LIST names)
            list(APPEND names ${n})
            set(value_${n} "${d}")
          elseif(NOT "${value_${n}}" STREQUAL "${d}")
            set(split_${n} ON)
          endif()
        endforeach()
      endif()
    endforeach()
    set(shared "")
    foreach(n IN LISTS names)
      if(NOT split_${n})
        list(APPEND shared "${value_${n}}")
      endif()
    endforeach()
    # The batches: each file with its test's name and its own definitions,
    # spread evenly over as few batches as QM_TEST_BATCH allows.
    set(group ${runner}_${kind})
    set(entries "")
    set(files "")
    set(headers "")
    foreach(t IN LISTS tests_${kind})
      get_target_property(sources ${t} QM_TEST_SOURCES)
      set(own "")
      foreach(d IN LISTS defs_${t})
        string(REGEX REPLACE "=.*" "" n "${d}")
        if(split_${n})
          list(APPEND own "${d}")
        endif()
      endforeach()
      foreach(src IN LISTS sources)
        if(NOT src MATCHES "\\.cpp$")
          list(APPEND headers ${src})
          continue()
        endif()
        set(text "#define QM_TEST_NAME \"${t}\"\n")
        foreach(d IN LISTS own)
          string(REGEX MATCH "^[^=]+" n "${d}")
          string(REGEX REPLACE "^[^=]+=?" "" v "${d}")
          string(APPEND text "#define ${n} ${v}\n")
        endforeach()
        string(APPEND text "#include \"${src}\"\n#undef QM_TEST_NAME\n")
        foreach(d IN LISTS own)
          string(REGEX MATCH "^[^=]+" n "${d}")
          string(APPEND text "#undef ${n}\n")
        endforeach()
        list(LENGTH files i)
        set(entry_${i} "${text}")
        list(APPEND files ${src})
      endforeach()
    endforeach()
    list(LENGTH files total)
    set(size ${QM_TEST_BATCH})
    if(size LESS 1)
      set(size 1)
    endif()
    math(EXPR batches "(${total} + ${size} - 1) / ${size}")
    set(batch_sources "")
    set(i 0)
    foreach(b RANGE 1 ${batches})
      # Batch b takes the files up to b * total / batches.
      math(EXPR last "${b} * ${total} / ${batches}")
      set(text "// Generated by qm_test: test files compiled together.\n")
      while(i LESS last)
        string(APPEND text "${entry_${i}}")
        unset(entry_${i})
        math(EXPR i "${i} + 1")
      endwhile()
      set(out ${CMAKE_CURRENT_BINARY_DIR}/${group}_${b}.cpp)
      file(GENERATE OUTPUT ${out} CONTENT "${text}")
      list(APPEND batch_sources ${out})
    endforeach()
    add_library(${group} OBJECT ${batch_sources})
    set_source_files_properties(${batch_sources} PROPERTIES GENERATED ON)
    set_target_properties(${group} PROPERTIES AUTOMOC OFF)
    list(REMOVE_DUPLICATES _LINK_LIBRARIES)
    target_link_libraries(${group} PRIVATE ${_LINK_LIBRARIES})
    if(_INCLUDE_DIRECTORIES)
      list(REMOVE_DUPLICATES _INCLUDE_DIRECTORIES)
      target_include_directories(${group} PRIVATE ${_INCLUDE_DIRECTORIES})
    endif()
    if(_COMPILE_OPTIONS)
      list(REMOVE_DUPLICATES _COMPILE_OPTIONS)
      target_compile_options(${group} PRIVATE ${_COMPILE_OPTIONS})
    endif()
    if(_MANUALLY_ADDED_DEPENDENCIES)
      add_dependencies(${group} ${_MANUALLY_ADDED_DEPENDENCIES})
    endif()
    if(shared)
      target_compile_definitions(${group} PRIVATE ${shared})
    endif()
    _qm_test_moc(${group} ${files} ${headers})
    target_link_libraries(${runner} PRIVATE ${group})
    set_property(GLOBAL APPEND PROPERTY QM_PCH_TARGETS ${group})
    foreach(p LINK_LIBRARIES INCLUDE_DIRECTORIES COMPILE_OPTIONS MANUALLY_ADDED_DEPENDENCIES)
      unset(_${p})
    endforeach()
    foreach(n IN LISTS names)
      unset(split_${n})
    endforeach()
  endforeach()
endfunction()

# The moc step of a batch: a test class is declared in its .cpp, which
# includes its moc output ("tst_x.moc"); a header of the tests that declares
# a QObject gets a moc source of its own.
function(_qm_test_moc group)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${group}_moc)
  list(REMOVE_DUPLICATES ARGN)
  foreach(path IN LISTS ARGN)
    file(READ ${path} text)
    get_filename_component(base ${path} NAME_WE)
    if(path MATCHES "\\.cpp$")
      if(text MATCHES "#include \"([A-Za-z0-9_]+\\.moc)\"")
        set(out ${dir}/${CMAKE_MATCH_1})
        qm_generate_moc(${path} ${out} ${group})
        set_source_files_properties(${out} PROPERTIES HEADER_FILE_ONLY ON)
        target_sources(${group} PRIVATE ${out})
      endif()
    elseif(text MATCHES "Q_OBJECT|Q_GADGET")
      # Once per runner, though tests of two batches list the header.
      get_property(done DIRECTORY PROPERTY QM_TEST_MOCCED)
      if(path IN_LIST done)
        continue()
      endif()
      set_property(DIRECTORY APPEND PROPERTY QM_TEST_MOCCED ${path})
      set(out ${dir}/moc_${base}.cpp)
      qm_generate_moc(${path} ${out} ${group})
      target_sources(${group} PRIVATE ${out})
    endif()
  endforeach()
  target_include_directories(${group} PRIVATE ${dir})
endfunction()

# qm_test_program(<name> <sources>...)
#   A program a test starts (a worker racing the test's writes, a fake
#   device or service): an executable that reuses the shared precompiled
#   header of its kind, like the tests themselves.
function(qm_test_program name)
  add_executable(${name} ${ARGN})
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
#   figure. Their figures are measured by hand (see bench/README.md); the test
#   suite runs each as a smoke run (every case once on its smallest data set,
#   on the run's engine): the test <name>_smoke, labelled "smoke".
function(qm_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE qm_benchsupport benchmark::benchmark ${A_LINKS})
  _qm_moc_sources(${name} ${A_SOURCES})
  set_property(GLOBAL APPEND PROPERTY QM_PCH_TARGETS ${name})
  add_dependencies(benchmarks ${name})
  if(QM_BUILD_TESTS)
    add_test(NAME ${name}_smoke COMMAND bash ${PROJECT_SOURCE_DIR}/bench/support/smoke.sh $<TARGET_FILE:${name}>)
    set(env "QT_QPA_PLATFORM=offscreen")
    if(QM_TEST_TMPDIR)
      list(APPEND env "TMPDIR=${QM_TEST_TMPDIR}")
    endif()
    set_tests_properties(${name}_smoke PROPERTIES LABELS smoke SKIP_RETURN_CODE 77 TIMEOUT 300 ENVIRONMENT "${env}")
  endif()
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
    # (no header of a kind was made with QT_NETWORK_LIB, so GCC would refuse
    # it to a target that links Qt Network)
    if("Network" IN_LIST modules AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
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
