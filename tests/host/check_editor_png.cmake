# Runs vortan-render's editor command (program 200, the program menu clicked)
# and checks that it wrote a PNG of the whole 945 x 650 window.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${TOOL} editor --program 200 --click 450,554 -o ${OUTPUT} ${PLUGIN}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vortan-render editor failed (${result}): ${out}${err}")
endif()
if(NOT out MATCHES "945 x 650")
  message(FATAL_ERROR "unexpected report: ${out}")
endif()
# Signature, then the IHDR chunk: length, type, width and height big-endian.
file(READ ${OUTPUT} head LIMIT 24 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a0000000d49484452000003b10000028a")
  message(FATAL_ERROR "${OUTPUT} does not start as a 945 x 650 PNG: ${head}")
endif()
