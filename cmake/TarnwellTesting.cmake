# tarnwell_add_qtest(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>]
#                    [TIMEOUT <s>] [SANITIZE])
# One Qt Test executable, registered with ctest under its own name.
# GUI tests call failOnConnectionWarnings() (tests/common) in init().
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
