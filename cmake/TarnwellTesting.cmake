# Python for the resampler's planners and for the tests' outside judges:
# Debian's own interpreter, which has python3-numpy and python3-mutagen (a
# python3 found first on PATH may lack them). Tests read it as
# TARNWELL_PYTHON from their environment; test.sh reads it from the cache.
find_program(TARNWELL_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH
  DOC "Debian's python3, with numpy and mutagen")
if(NOT TARNWELL_PYTHON)
  # A build without the test packages: no planner targets or checks.
  message(STATUS "No /usr/bin/python3 (scripts/install-deps.sh --test installs it)")
endif()

# What every test runs with: offscreen GUI, the judges' Python, the sources.
# The leak check of the sanitizer build skips what OpenSSL keeps until exit.
set(TARNWELL_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen;TARNWELL_PYTHON=${TARNWELL_PYTHON};TARNWELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/common/lsan.supp:print_suppressions=0")

# tarnwell_moc_test_sources(<target>)
# The meta-objects of a test's own classes: a test source that declares one
# ends by including "<its name>.moc". moc reads the source alone, without the
# include path: following every header a test includes made the automatic
# moc step cost seconds per test for the same output. A header of the tests
# that declares a meta-object goes into a small library of its own (as
# tests/common's harness does), where the automatic step still runs.
function(tarnwell_moc_test_sources target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  get_target_property(sources ${target} SOURCES)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(stem ${source} NAME_WE)
    add_custom_command(OUTPUT ${dir}/${stem}.moc
                       COMMAND Qt6::moc --no-notes -o ${dir}/${stem}.moc ${path}
                       DEPENDS ${path} Qt6::moc VERBATIM)
    target_sources(${target} PRIVATE ${dir}/${stem}.moc)
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

# tarnwell_add_qtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                    [TIMEOUT <s>] [SANITIZE] [ROWS])
# One Qt Test executable, registered with ctest under its own name.
# SANITIZE: the test also runs in the AddressSanitizer/UBSan build of test.sh
# (label "sanitize", built by the target sanitize_tests).
# ROWS: no entry for the whole executable; tarnwell_add_qtest_row adds one
# per data row instead (LABELS and SANITIZE then belong to the rows).
# A tree whose sanitizer tests run only in another tree (test.sh's normal
# build) leaves them out of "all": they are compiled where they run. Nor
# does ctest know them there: "all" would not relink them, and a binary
# left from an earlier build would run against the libraries of today.
option(TARNWELL_SANITIZE_TESTS_IN_ALL "Build the sanitizer-labelled tests with all" ON)
add_custom_target(sanitize_tests)
function(tarnwell_add_qtest name)
  cmake_parse_arguments(ARG "SANITIZE;ROWS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(registered ON)
  if(ARG_SANITIZE AND NOT ARG_ROWS AND NOT TARNWELL_SANITIZE_TESTS_IN_ALL)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    set(registered OFF)
  endif()
  tarnwell_moc_test_sources(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  if(ARG_SANITIZE)
    list(APPEND ARG_LABELS sanitize)
    add_dependencies(sanitize_tests ${name})
  endif()
  if(NOT ARG_ROWS AND registered)
    tarnwell_add_qtest_row(${name} ${name} TIMEOUT ${ARG_TIMEOUT} LABELS ${ARG_LABELS})
  endif()
endfunction()

# tarnwell_add_qtest_row(<test> <executable> [<function>[:<tag>]...] [TIMEOUT <s>]
#                        [LABELS <labels...>] [SANITIZE])
# A ctest entry <test> that runs the given test functions (all of them when
# none is given) of a Qt Test executable of tarnwell_add_qtest; a data tag
# picks one row (Qt Test matches a row of initTestCase_data() alone too).
function(tarnwell_add_qtest_row test executable)
  cmake_parse_arguments(ARG "SANITIZE" "TIMEOUT" "LABELS" ${ARGN})
  if(ARG_SANITIZE)
    list(APPEND ARG_LABELS sanitize)
    add_dependencies(sanitize_tests ${executable})
  endif()
  add_test(NAME ${test} COMMAND ${executable} ${ARG_UNPARSED_ARGUMENTS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${test} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${TARNWELL_TEST_ENVIRONMENT}"
    LABELS "${ARG_LABELS}")
endfunction()

# tarnwell_add_guitest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                      [TIMEOUT <s>] [SCREENSHOTS])
# A Qt Test executable of windows and widgets on the GUI test harness
# (tests/common; the source ends with TARNWELL_GUI_TEST_MAIN), label "gui".
# It runs on the offscreen platform; with SCREENSHOTS it runs instead under
# an Xvfb server of its own (xvfb-run) on the xcb platform with the
# system's fonts, has the label "screenshots", and SaveScreenshot() writes
# its PNGs to <build>/screenshots/<name>/; the judges' Python is the one of
# every other test.
function(tarnwell_add_guitest name)
  cmake_parse_arguments(ARG "SCREENSHOTS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(NOT ARG_SCREENSHOTS)
    tarnwell_add_qtest(${name} SOURCES ${ARG_SOURCES} LIBS TarnwellGuiTest ${ARG_LIBS}
                       LABELS gui ${ARG_LABELS} TIMEOUT ${ARG_TIMEOUT})
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  tarnwell_moc_test_sources(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test TarnwellGuiTest ${ARG_LIBS})
  find_program(TARNWELL_XVFB_RUN xvfb-run)
  if(NOT TARNWELL_XVFB_RUN)
    set(TARNWELL_XVFB_RUN xvfb-run) # installed by scripts/install-deps.sh --test
  endif()
  # -a: the first free display, retried if another test takes it first.
  add_test(NAME ${name}
           COMMAND ${TARNWELL_XVFB_RUN} -a -s "-screen 0 1600x1200x24 -dpi 96 -nolisten tcp"
                   $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TARNWELL_SCREENSHOT_DIR=${PROJECT_BINARY_DIR}/screenshots/${name};TARNWELL_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARNWELL_PYTHON=${TARNWELL_PYTHON}"
    LABELS "gui;screenshots;${ARG_LABELS}")
endfunction()

# tarnwell_add_screenshot_scale(<name> <scale> <width>x<height> [<test functions...>])
# The screenshot test <name> (made with tarnwell_add_guitest(... SCREENSHOTS))
# run again as <name>_scale<scale>: Qt's scale factor <scale> on an Xvfb
# screen of the given size, only the test functions named (all when none),
# its PNGs in <build>/screenshots/<name>_scale<scale>/.
function(tarnwell_add_screenshot_scale name scale screen)
  set(test ${name}_scale${scale})
  add_test(NAME ${test}
           COMMAND ${TARNWELL_XVFB_RUN} -a -s "-screen 0 ${screen}x24 -dpi 96 -nolisten tcp"
                   $<TARGET_FILE:${name}> ${ARGN})
  get_test_property(${name} TIMEOUT timeout)
  set_tests_properties(${test} PROPERTIES
    TIMEOUT ${timeout}
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TARNWELL_TEST_SCALE_FACTOR=${scale};TARNWELL_SCREENSHOT_DIR=${PROJECT_BINARY_DIR}/screenshots/${test};TARNWELL_SOURCE_DIR=${PROJECT_SOURCE_DIR};TARNWELL_PYTHON=${TARNWELL_PYTHON}"
    LABELS "gui;screenshots")
endfunction()
