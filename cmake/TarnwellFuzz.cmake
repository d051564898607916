# tarnwell_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# One libFuzzer harness of a reader of outside input, built only with
# -DTARNWELL_FUZZ=ON (clang). The whole tree is then compiled with the fuzzer
# coverage hooks, AddressSanitizer and UBSan (top CMakeLists).
#
# Every harness gets:
# - the executable fuzz_<name> and a place in the target fuzzers;
# - the ctest entry fuzz_<name> (label "fuzz"), which runs the harness once
#   over each input of tests/fuzz/regressions/<name>/ (the inputs earlier
#   runs found; a crash there fails the entry);
# - a seed corpus <build>/fuzz-seeds/<name>/ made by scripts/fuzz-seeds.sh,
#   which scripts/fuzz.sh feeds to the long runs.
add_custom_target(fuzzers)
function(tarnwell_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${target})
  set(regressions ${PROJECT_SOURCE_DIR}/tests/fuzz/regressions/${name})
  file(GLOB inputs ${regressions}/*)
  add_test(NAME ${target} COMMAND ${target} -runs=1 ${inputs})
  set_tests_properties(${target} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()
