# tarnwell_check_cddb_server(<value> <result variable>)
# TRUE when <value> may serve as the CD metadata tool's built-in CDDB server:
# empty, or "http://" or "https://" followed by a plain host name with an
# optional ":port" and nothing else. The value lands in a C++ string literal
# and is the prefix of every request, so no path, query, user part, quote,
# backslash or space passes.
include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/TarnwellGuideHost.cmake)
function(tarnwell_check_cddb_server value result)
  set(ok FALSE)
  if(value STREQUAL "")
    set(ok TRUE)
  elseif(value MATCHES "^https?://(.+)$")
    set(host "${CMAKE_MATCH_1}")
    tarnwell_check_guide_host("${host}" host_ok)
    if(host_ok)
      set(ok TRUE)
    endif()
  endif()
  set(${result} ${ok} PARENT_SCOPE)
endfunction()
