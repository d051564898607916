# cmake -P: which values the build accepts as the CD metadata tool's built-in
# CDDB server. Run by ctest.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TarnwellCddbServer.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/optioncheck.cmake)

set(accepted "" "http://cddb.test" "https://cddb.test" "http://cddb.test:8880" "http://localhost")
set(rejected
  "cddb.test" "ftp://cddb.test" "http://" "http://cddb.test/" "http://cddb.test/~cddb"
  "http://cddb.test?x" "http://user@cddb.test" "http://cddb.test\"; int x = 0; //" "http://cddb test"
  "http://cddb.test:" "HTTP://cddb.test" "http://cddb.test\\" " http://cddb.test")
tarnwell_judge_option_values(tarnwell_check_cddb_server accepted rejected)
