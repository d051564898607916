# tarnwell_add_translations(<target> PREFIX <resource prefix> TS_FILES <files.ts...>)
# Compiles translation sources with lrelease at build time and puts the
# .qm files into <target> as resources ":<prefix>/<name>.qm", so a test or
# the program loads them with QTranslator::load(":<prefix>/<name>.qm").
function(tarnwell_add_translations target)
  cmake_parse_arguments(ARG "" "PREFIX" "TS_FILES" ${ARGN})
  if(NOT ARG_PREFIX OR NOT ARG_TS_FILES)
    message(FATAL_ERROR "tarnwell_add_translations: PREFIX and TS_FILES are required")
  endif()
  set(qm_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_qm)
  set_source_files_properties(${ARG_TS_FILES} PROPERTIES OUTPUT_LOCATION ${qm_dir})
  qt_add_lrelease(${target} TS_FILES ${ARG_TS_FILES} NO_GLOBAL_TARGET QM_FILES_OUTPUT_VARIABLE qm_files)
  qt_add_resources(${target} "${target}_translations" PREFIX "${ARG_PREFIX}" BASE ${qm_dir} FILES ${qm_files})
endfunction()
