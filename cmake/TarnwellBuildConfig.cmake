# TarnwellBuildConfig: choices made when the build is configured, as one
# generated header in a header-only target. The GUI program and Lunetta
# include "buildconfig/tarnwellbuildconfig.h" without linking any library.

include(${CMAKE_CURRENT_LIST_DIR}/TarnwellGuideHost.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TarnwellCddbServer.cmake)

# tarnwell_check_update_server(<value> <result variable>): empty, or
# "https://" and a host with an optional ":port" (the CDDB rule, https only).
function(tarnwell_check_update_server value result)
  set(ok FALSE)
  if(value STREQUAL "")
    set(ok TRUE)
  elseif(value MATCHES "^https://")
    tarnwell_check_cddb_server("${value}" ok)
  endif()
  set(${result} ${ok} PARENT_SCOPE)
endfunction()

# tarnwell_checked_option(<name> <check function> <form> <help>)
# A text cache variable, empty by default, that lands in the generated
# header: configuring stops unless <check function> accepts its value.
function(tarnwell_checked_option name check form help)
  set(${name} "" CACHE STRING "${help}")
  cmake_language(CALL ${check} "${${name}}" ok)
  if(NOT ok)
    message(FATAL_ERROR "${name} must be ${form}, not \"${${name}}\"")
  endif()
endfunction()

# Host of the online guide and of the other web pages the program links to
# (a host name, optionally with ":port"; pages are reached over https). The
# project runs no such site, so the default is empty: guide links then show
# their text without a link.
tarnwell_checked_option(TARNWELL_GUIDE_HOST tarnwell_check_guide_host "a host name with an optional :port"
  "Host name (optionally :port) of the online guide; empty builds plain guide labels")

# The CD metadata tool's built-in CDDB server ("http://host" or
# "https://host", optionally with ":port"): used when the tool is started
# without a server argument. The project names no public server, so the
# default is empty and the tool then asks for one.
tarnwell_checked_option(TARNWELL_CDDB_SERVER tarnwell_check_cddb_server "http[s]://host[:port]"
  "Built-in CDDB server of the CD metadata tool (http[s]://host[:port]); empty: none")

# The update server ("https://host[:port]") of the news and version check.
# The project runs none, so the default is empty and the check then asks
# nothing; the setting UpdateServer may name one later.
tarnwell_checked_option(TARNWELL_UPDATE_SERVER tarnwell_check_update_server "https://host[:port]"
  "Update server of the news and version check (https://host[:port]); empty: none")

configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnwellbuildconfig.h.in
               ${PROJECT_BINARY_DIR}/generated/buildconfig/tarnwellbuildconfig.h @ONLY)
add_library(TarnwellBuildConfig INTERFACE)
target_include_directories(TarnwellBuildConfig INTERFACE ${PROJECT_BINARY_DIR}/generated)
