# Fails if any of OBJECTS (separated by |) defines a weak, unique or
# indirect symbol: of an inline function (or template) defined in several
# units the linker keeps one copy, and the copy from a unit built for a wider
# instruction set would then run where that set is missing.
string(REPLACE "|" ";" objects "${OBJECTS}")
set(found "")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${NM} --defined-only -C ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}: ${result}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* [WwVvui] ")
      string(APPEND found "\n  ${object}: ${line}")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "weak symbols in units of a wider instruction set:${found}")
endif()
list(LENGTH objects count)
message(STATUS "${count} units checked")
