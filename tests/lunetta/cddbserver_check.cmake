# cmake -P: which values the build accepts as the CD metadata tool's built-in
# CDDB server. Run by ctest.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TarnwellCddbServer.cmake)

set(accepted "" "http://cddb.test" "https://cddb.test" "http://cddb.test:8880" "http://localhost")
set(rejected
  "cddb.test" "ftp://cddb.test" "http://" "http://cddb.test/" "http://cddb.test/~cddb"
  "http://cddb.test?x" "http://user@cddb.test" "http://cddb.test\"; int x = 0; //" "http://cddb test"
  "http://cddb.test:" "HTTP://cddb.test" "http://cddb.test\\" " http://cddb.test")
set(failures 0)
foreach(value IN LISTS accepted)
  tarnwell_check_cddb_server("${value}" ok)
  if(NOT ok)
    message(SEND_ERROR "rejected: ${value}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
foreach(value IN LISTS rejected)
  tarnwell_check_cddb_server("${value}" ok)
  if(ok)
    message(SEND_ERROR "accepted: ${value}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} CDDB server value(s) judged wrongly")
endif()
