# The tests of a Windows build, run under wine: the DLL's imports and exports,
# what it tells a host and what it plays compared with the Linux plug-in of
# the native build, the user bank, and the editor in a window under Xvfb.
find_program(VORTAN_DIFF diff REQUIRED)
find_program(VORTAN_XVFB_RUN xvfb-run)
set(native_check ${VORTAN_NATIVE_BUILD}/vortan-host-check)
set(native_plugin ${VORTAN_NATIVE_BUILD}/vortan.so)
set(work ${CMAKE_BINARY_DIR}/check)
set(dll $<TARGET_FILE:vortan>)
# Sounds may differ from Linux by the Windows math library's last bits.
set(allowed_ulps 4)

# A wine prefix (one serves both architectures), made before the other tests
# start; no prompts for the components the tests do not need.
set(VORTAN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "The wine prefix the tests run in")
set(wine_environment WINEPREFIX=${VORTAN_WINE_PREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")
add_test(NAME wine_prefix COMMAND ${CMAKE_COMMAND} -E env ${wine_environment} ${VORTAN_WINE} wineboot --init)
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${wine_environment}")

add_test(NAME dll_imports_and_exports
  COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=${dll} -P ${CMAKE_CURRENT_SOURCE_DIR}/check_dll.cmake)

# What the Linux plug-in tells and plays, with the same check host built for Linux.
add_test(NAME linux_reference_facts
  COMMAND ${native_check} facts ${native_plugin} ${work}/linux-facts.txt --appdata ${work}/linux-facts-data)
add_test(NAME linux_reference_phrases
  COMMAND ${native_check} render ${native_plugin} ${work}/linux-phrases.raw --appdata ${work}/linux-phrases-data)
set_tests_properties(linux_reference_facts linux_reference_phrases PROPERTIES FIXTURES_SETUP linux_reference)

add_test(NAME wine_facts
  COMMAND vortan-host-check facts ${dll} ${work}/wine-facts.txt --appdata ${work}/wine-facts-data)
add_test(NAME wine_phrases
  COMMAND vortan-host-check render ${dll} ${work}/wine-phrases.raw --appdata ${work}/wine-phrases-data)
set_tests_properties(wine_facts wine_phrases PROPERTIES FIXTURES_REQUIRED wine FIXTURES_SETUP wine_output
  ENVIRONMENT "${wine_environment}")

# Identity, parameters with their texts along their travel, program names.
add_test(NAME windows_facts_match_linux COMMAND ${VORTAN_DIFF} -u ${work}/linux-facts.txt ${work}/wine-facts.txt)
# A phrase on every program.
add_test(NAME windows_phrases_match_linux
  COMMAND ${native_check} compare ${work}/linux-phrases.raw ${work}/wine-phrases.raw ${allowed_ulps})
set_tests_properties(windows_facts_match_linux windows_phrases_match_linux PROPERTIES
  FIXTURES_REQUIRED "linux_reference;wine_output")

add_test(NAME wine_user_bank COMMAND vortan-host-check bank ${dll} ${work}/bank)
set_tests_properties(wine_user_bank PROPERTIES FIXTURES_REQUIRED wine ENVIRONMENT "${wine_environment}")

if(VORTAN_XVFB_RUN)
  # Wine's desktop belongs to the display of the server's first program: the
  # window test starts once the tests without a display have left it.
  find_program(VORTAN_WINESERVER NAMES wineserver wineserver64 wineserver32
               PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine /usr/lib/i386-linux-gnu/wine)
  add_test(NAME wine_server_quiet COMMAND ${VORTAN_WINESERVER} -w)
  set_tests_properties(wine_server_quiet PROPERTIES ENVIRONMENT "${wine_environment}" FIXTURES_SETUP wine_quiet
    DEPENDS "wine_prefix;wine_facts;wine_phrases;wine_user_bank")
  add_test(NAME wine_editor_window
    COMMAND ${VORTAN_XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${VORTAN_WINE} $<TARGET_FILE:vortan-host-check>
            editor ${dll} ${work}/editor --appdata ${work}/editor-data --shot ${work}/editor-in-host.bmp)
  set_tests_properties(wine_editor_window PROPERTIES FIXTURES_REQUIRED "wine;wine_quiet" ENVIRONMENT "${wine_environment}")
endif()
