# Runs the chain planner into a scratch folder and compares what it writes
# with the committed chain files, byte for byte.
# -DPYTHON=... -DSOURCE_DIR=<repository> -DWORK_DIR=<scratch folder>
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(
  COMMAND ${PYTHON} ${SOURCE_DIR}/libs/resampler/planner/chainplanner.py ${WORK_DIR}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the planner failed: ${result}")
endif()
foreach(file chains_fp_planned.cpp chains_fptrans_planned.cpp)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${file} ${SOURCE_DIR}/libs/resampler/${file}
    RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${file} differs from what the planner writes; run ninja ostrand_chainplanner")
  endif()
  message(STATUS "${file}: as planned")
endforeach()
