# cmake -DSOURCE_DIR=<repository root> -P CheckLayers.cmake
# Checks the include rule and the direction of the layers on the sources of
# the internal libraries:
# - a header of the including file's own folder is named by its path from
#   the root, never by bare name (a bare name would still compile, since a
#   quoted include searches the including file's folder first);
# - a layer includes only itself and the layers below it (the program's
#   version and build options, generated into buildconfig/, are open to the
#   containers too: their tag writers name the program):
#   records < dsp < containers < engine < app; the external-program runner
#   (engine/process) sits on the records, beside the containers, below the
#   engine and the application; platform sits below the
#   engine and the application, its CD drives (platform/cd) on the records
#   and below the rest of platform (the CD-track test asks them), the
#   download worker (platform/net) on nothing of ours; the CD metadata tool
#   (lunetta) sits on the CD drives, the records and the download worker,
#   and on nothing of app.
# Bare names that remain are headers of the shared libraries; headers under
# buildconfig/ are generated into the build tree.
cmake_minimum_required(VERSION 3.25)
set(layers platform platform/cd platform/net engine/records engine/dsp engine/process containers engine app lunetta)
set(recursive app)
set(generated buildconfig)
set(allowed_platform platform platform/cd)
set(allowed_platform/cd engine/records platform/cd)
set(allowed_platform/net platform/net)
set(allowed_engine/records engine/records)
set(allowed_engine/dsp engine/records engine/dsp)
set(allowed_engine/process engine/records engine/process)
set(allowed_containers engine/records engine/dsp containers buildconfig)
set(allowed_engine platform platform/cd engine/records engine/dsp engine/process containers engine)
set(allowed_app platform platform/cd platform/net engine/records engine/dsp engine/process containers engine app buildconfig)
set(allowed_lunetta platform platform/cd platform/net engine/records buildconfig lunetta)

set(faults "")
foreach(layer IN LISTS layers)
  if(layer IN_LIST recursive)
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  else()
    file(GLOB sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  endif()
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    get_filename_component(own_folder ${name} DIRECTORY)
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
      if(included MATCHES "/")
        string(REGEX REPLACE "/.*$" "" top ${included})
        get_filename_component(folder ${included} DIRECTORY)
        # The layers below app are single folders; app counts as one layer,
        # unless the including layer may use only one folder of it.
        if((top IN_LIST recursive AND NOT folder IN_LIST allowed_${layer}) OR top IN_LIST generated)
          set(folder ${top})
        endif()
        if(NOT folder IN_LIST allowed_${layer})
          string(APPEND faults "\n  ${name}: ${layer} may not include \"${included}\"")
        endif()
        if(NOT top IN_LIST generated AND NOT EXISTS ${SOURCE_DIR}/${included})
          string(APPEND faults "\n  ${name}: \"${included}\" is no path from the root")
        endif()
      elseif(EXISTS ${SOURCE_DIR}/${own_folder}/${included})
        string(APPEND faults "\n  ${name}: \"${included}\" must be \"${own_folder}/${included}\"")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Include rule or layer order broken:${faults}")
endif()
message(STATUS "Layers and include rule hold")
