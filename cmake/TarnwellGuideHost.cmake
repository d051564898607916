# tarnwell_check_guide_host(<value> <result variable>)
# TRUE when <value> may serve as the guide host: empty, or a plain host name
# with an optional ":port". The value lands in a C++ string literal and in
# every guide address, so nothing else passes (no scheme, path, quote,
# backslash or space).
function(tarnwell_check_guide_host value result)
  set(label "[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?")
  if(value STREQUAL "" OR value MATCHES "^${label}(\\.${label})*(:[0-9]+)?$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
