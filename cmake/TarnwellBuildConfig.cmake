# TarnwellBuildConfig: choices made when the build is configured, as one
# generated header in a header-only target. The GUI program and Lunetta
# include "buildconfig/tarnwellbuildconfig.h" without linking any library.

# Host of the online guide and of the other web pages the program links to
# (a host name, optionally with ":port"; pages are reached over https). The
# project runs no such site, so the default is empty: guide links then show
# their text without a link.
set(TARNWELL_GUIDE_HOST "" CACHE STRING
    "Host name (optionally :port) of the online guide; empty builds plain guide labels")
include(${CMAKE_CURRENT_LIST_DIR}/TarnwellGuideHost.cmake)
tarnwell_check_guide_host("${TARNWELL_GUIDE_HOST}" tarnwell_guide_host_ok)
if(NOT tarnwell_guide_host_ok)
  message(FATAL_ERROR "TARNWELL_GUIDE_HOST must be a host name with an optional :port, not \"${TARNWELL_GUIDE_HOST}\"")
endif()

# The CD metadata tool's built-in CDDB server ("http://host" or
# "https://host", optionally with ":port"): used when the tool is started
# without a server argument. The project names no public server, so the
# default is empty and the tool then asks for one.
set(TARNWELL_CDDB_SERVER "" CACHE STRING
    "Built-in CDDB server of the CD metadata tool (http[s]://host[:port]); empty: none")
include(${CMAKE_CURRENT_LIST_DIR}/TarnwellCddbServer.cmake)
tarnwell_check_cddb_server("${TARNWELL_CDDB_SERVER}" tarnwell_cddb_server_ok)
if(NOT tarnwell_cddb_server_ok)
  message(FATAL_ERROR "TARNWELL_CDDB_SERVER must be http[s]://host[:port], not \"${TARNWELL_CDDB_SERVER}\"")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/tarnwellbuildconfig.h.in
               ${PROJECT_BINARY_DIR}/generated/buildconfig/tarnwellbuildconfig.h @ONLY)
add_library(TarnwellBuildConfig INTERFACE)
target_include_directories(TarnwellBuildConfig INTERFACE ${PROJECT_BINARY_DIR}/generated)
