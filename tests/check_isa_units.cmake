# The units compiled for wider instruction sets define their kernel and nothing
# else: an inline function defined there could be the copy the linker keeps
# for the whole library and then run on a CPU without those instructions. No
# fused multiply-add may appear in them either: it rounds once where the
# scalar code rounds twice.
# Arguments: -DOBJECTS=a.o|b.o -DNM=nm -DOBJDUMP=objdump, and -DKERNELS=regex
# for units that may define only the functions whose names match it (without
# it, any function of their own that is not weak is allowed: test units).
string(REPLACE "|" ";" objects "${OBJECTS}")
set(failures "")
foreach(object IN LISTS objects)
  execute_process(COMMAND ${NM} -C --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-fA-F]* ([A-Za-z]) (.*)$")
      set(type ${CMAKE_MATCH_1})
      set(name "${CMAKE_MATCH_2}")
      if(type MATCHES "^[WwVvu]$")
        string(APPEND failures "${object}: weak symbol ${name}\n")
      elseif(DEFINED KERNELS AND type MATCHES "^[A-Z]$" AND NOT name MATCHES "${KERNELS}")
        string(APPEND failures "${object}: defines ${name}\n")
      endif()
    endif()
  endforeach()
  execute_process(COMMAND ${OBJDUMP} -d ${object} OUTPUT_VARIABLE code RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  if(code MATCHES "vf(n)?m(add|sub)")
    string(APPEND failures "${object}: uses fused multiply-add\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
list(LENGTH objects count)
message(STATUS "${count} units checked")
