# Runs vortan-render's render command with program files cut short: one that
# sets some parameters renders with a warning naming how many and where its
# program ends; one that sets none is refused with a non-zero exit.
set(full "${WORK}/full.ppp")
file(MAKE_DIRECTORY ${WORK})
# A whole program, as the plug-in's first factory program is written.
file(STRINGS ${FACTORY} lines)
list(JOIN lines "\n" text)
file(WRITE ${full} "${text}\n")
string(SUBSTRING "${text}" 0 7 cut7)
file(WRITE ${WORK}/cut7.ppp "${cut7}")
string(SUBSTRING "${text}" 0 900 cut900)
string(FIND "${cut900}" "\n" lastEnd REVERSE)
string(SUBSTRING "${cut900}" 0 ${lastEnd} cut900)
file(WRITE ${WORK}/cut900.ppp "${cut900}\n")
string(REGEX MATCHALL "\n" ends "${cut900}\n")
list(LENGTH ends lineCount)
math(EXPR setCount "${lineCount} - 1")

function(render patch)
  execute_process(COMMAND ${TOOL} render --midi ${MIDI} --patch ${patch} --tail 0 -o ${WORK}/out.wav ${PLUGIN}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(result ${result} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

render(${full})
if(NOT result EQUAL 0 OR err MATCHES "sets only")
  message(FATAL_ERROR "a whole program file: exit ${result}, ${err}")
endif()
render(${WORK}/cut900.ppp)
if(NOT result EQUAL 0 OR NOT err MATCHES "warning: .*cut900.ppp sets only ${setCount} of the 144 parameters; its program ends at line ${lineCount}, the end of the file")
  message(FATAL_ERROR "a file cut after 900 bytes: exit ${result}, ${err}")
endif()
render(${WORK}/cut7.ppp)
if(result EQUAL 0 OR NOT err MATCHES "cut7.ppp sets none of the 144 parameters: its program ends at line 1")
  message(FATAL_ERROR "a file cut after 7 bytes: exit ${result}, ${err}")
endif()
