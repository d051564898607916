# cmake -P: which values the build accepts as the guide host. Run by ctest.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TarnwellGuideHost.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../common/optioncheck.cmake)

set(accepted "" "guide.test" "guide.test:8443" "a" "docs-1.guide.test" "localhost:80")
set(rejected
  "https://guide.test" "guide.test/path" "guide.test\"; int x = 0; //" "guide test"
  "-guide.test" "guide-.test" "guide..test" ".guide.test" "guide.test:" "guide.test:80:80"
  "guide.test\\" "user@guide.test" "guide.test#x" "guide.test?x")
tarnwell_judge_option_values(tarnwell_check_guide_host accepted rejected)
