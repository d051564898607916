# cmake -P: which values the build accepts as the guide host. Run by ctest.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/TarnwellGuideHost.cmake)

set(accepted "" "guide.test" "guide.test:8443" "a" "docs-1.guide.test" "localhost:80")
set(rejected
  "https://guide.test" "guide.test/path" "guide.test\"; int x = 0; //" "guide test"
  "-guide.test" "guide-.test" "guide..test" ".guide.test" "guide.test:" "guide.test:80:80"
  "guide.test\\" "user@guide.test" "guide.test#x" "guide.test?x")
set(failures 0)
foreach(value IN LISTS accepted)
  tarnwell_check_guide_host("${value}" ok)
  if(NOT ok)
    message(SEND_ERROR "rejected: ${value}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
foreach(value IN LISTS rejected)
  tarnwell_check_guide_host("${value}" ok)
  if(ok)
    message(SEND_ERROR "accepted: ${value}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures} guide host value(s) judged wrongly")
endif()
