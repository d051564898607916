# A chain member the test knows but the CMake list lacks would never run, and
# a listed one the test lacks would fail only by name: the two lists must be
# the same. The members are the test's global data tags.
#   cmake -DTEST_EXE=<test> -DLISTED=<member,member,...> -P rows_listed_check.cmake
execute_process(COMMAND "${TEST_EXE}" -datatags
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TEST_EXE} -datatags failed (${rc}): ${err}")
endif()
string(REGEX MATCHALL "__global__ [^\n]+" found "${out}")
list(TRANSFORM found REPLACE "^__global__ " "")
list(REMOVE_DUPLICATES found)
list(SORT found)
string(REPLACE "," ";" listed "${LISTED}")
list(SORT listed)
set(unlisted ${found})
list(REMOVE_ITEM unlisted ${listed})
set(unknown ${listed})
list(REMOVE_ITEM unknown ${found})
if(unlisted OR unknown)
  message(FATAL_ERROR "members without a ctest entry: ${unlisted}\nctest entries without a member: ${unknown}")
endif()
list(LENGTH found count)
message(STATUS "${count} members, each with its ctest entry")
