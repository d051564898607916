# tarnwell_add_qtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                    [TIMEOUT <s>] [SANITIZE])
# One Qt Test executable, registered with ctest under its own name.
# SANITIZE: the test also runs in the AddressSanitizer/UBSan build of test.sh
# (label "sanitize", built by the target sanitize_tests).
add_custom_target(sanitize_tests)
function(tarnwell_add_qtest name)
  cmake_parse_arguments(ARG "SANITIZE" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  if(ARG_SANITIZE)
    list(APPEND ARG_LABELS sanitize)
    add_dependencies(sanitize_tests ${name})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARNWELL_PYTHON=/usr/bin/python3;TARNWELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    LABELS "${ARG_LABELS}")
endfunction()

# tarnwell_add_guitest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                      [TIMEOUT <s>] [SCREENSHOTS])
# A Qt Test executable of windows and widgets on the GUI test harness
# (tests/common; the source ends with TARNWELL_GUI_TEST_MAIN), label "gui".
# It runs on the offscreen platform; with SCREENSHOTS it runs instead under
# an Xvfb server of its own (xvfb-run) on the xcb platform with the
# system's fonts, has the label "screenshots", and SaveScreenshot() writes
# its PNGs to <build>/screenshots/<name>/.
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
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;TARNWELL_SCREENSHOT_DIR=${PROJECT_BINARY_DIR}/screenshots/${name};TARNWELL_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    LABELS "gui;screenshots;${ARG_LABELS}")
endfunction()
