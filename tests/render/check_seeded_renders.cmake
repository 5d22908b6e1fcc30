# vortan-render --seed through the real plug-in: two renders with one seed are
# the same sample for sample, a render with another seed is not (the program
# draws random numbers), and compare says so with its exit status.
set(song ${SOURCE_ROOT}/examples/c-major-scale.mid)
set(kProgram 5)  # "slow drone": its LFOs draw random numbers
file(REMOVE_RECURSE ${WORK_DIR})
foreach(run a:7 b:7 c:8)
  string(REPLACE ":" ";" parts ${run})
  list(GET parts 0 name)
  list(GET parts 1 seed)
  file(MAKE_DIRECTORY ${WORK_DIR}/${name})
  execute_process(COMMAND ${TOOL} render --midi ${song} --program ${kProgram} --tail 0 --seed ${seed}
                          -o ${WORK_DIR}/${name}/scale.wav ${PLUGIN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0 OR err MATCHES "seed request")
    message(FATAL_ERROR "seeded render ${name} failed (${result}): ${out}${err}")
  endif()
endforeach()
execute_process(COMMAND ${TOOL} compare ${WORK_DIR}/a ${WORK_DIR}/b RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 0 OR NOT out MATCHES "1 files compared, 1 identical, 0 problems")
  message(FATAL_ERROR "the same seed gave different renders (${result}): ${out}")
endif()
execute_process(COMMAND ${TOOL} compare ${WORK_DIR}/a ${WORK_DIR}/c RESULT_VARIABLE result OUTPUT_VARIABLE out)
if(NOT result EQUAL 1 OR NOT out MATCHES "scale.wav: first difference at frame [0-9]+ ")
  message(FATAL_ERROR "another seed gave the same render, or compare did not say where (${result}): ${out}")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
