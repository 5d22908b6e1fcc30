# Fails unless the artwork TOOL refuses help texts that cannot be set whole:
# each case damages one page's text in a copy of HELP_DIR and expects the
# tool to fail and to say why.
#   cmake -DTOOL=... -DHELP_DIR=... -DWORK_DIR=... -P check_help_texts_rejected.cmake
set(long_paragraph "")
foreach(i RANGE 60)
  string(APPEND long_paragraph "Every word of this paragraph is set on the page, and there is far too much of it. ")
endforeach()
string(REPEAT "x" 90 wide_word)

# Each case: page, the text written into it (or REMOVE), the words the tool must report.
set(cases
  "428|# Mixer\n\n${long_paragraph}\n|does not fit the page"
  "429|# Envelope\n\n${long_paragraph}\n\n---\nThe second column.\n|before the column break"
  "431|# L.F.O.\n\n${wide_word}\n|wider than its column"
  "432|No title here.\n|first line must be the title"
  "433|# Keyboard\n\nA *bold stretch that never ends.\n\nNext paragraph.\n|not closed"
  "434|REMOVE|cannot read")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 page)
  list(GET fields 1 text)
  list(GET fields 2 expected)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR}/out)
  file(COPY ${HELP_DIR}/ DESTINATION ${WORK_DIR}/help)
  if(text STREQUAL "REMOVE")
    file(REMOVE ${WORK_DIR}/help/${page}.txt)
  else()
    file(WRITE ${WORK_DIR}/help/${page}.txt "${text}")
  endif()
  execute_process(COMMAND ${TOOL} ${WORK_DIR}/out --help-texts ${WORK_DIR}/help
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(result EQUAL 0)
    message(FATAL_ERROR "page ${page}: the tool accepted a text it cannot set (expected \"${expected}\")")
  endif()
  string(FIND "${errors}" "${expected}" at)
  string(FIND "${errors}" "${page}.txt" named)
  if(at EQUAL -1 OR named EQUAL -1)
    message(FATAL_ERROR "page ${page}: expected the tool to name ${page}.txt and report \"${expected}\", it said: ${errors}")
  endif()
endforeach()
