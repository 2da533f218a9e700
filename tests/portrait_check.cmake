# Plays one portrait parking level with the bot in a fresh save folder and checks that it was cleared
# with every heart left and that the next level was opened for the menu.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PROGRAM} --headless --portrait-level ${LEVEL} --vehicle ${VEHICLE} --autoplay --data-dir ${WORK}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${err}")
endif()
string(JSON result GET ${out} result)
string(JSON hearts GET ${out} hearts)
if(NOT result STREQUAL "cleared" OR NOT hearts EQUAL 3)
  message(FATAL_ERROR "portrait level ${LEVEL} with vehicle ${VEHICLE}: ${out}")
endif()
if(LEVEL LESS LAST)
  math(EXPR next "${LEVEL} + 1")
  execute_process(COMMAND ${PROGRAM} --data-dir ${WORK} prefs get PortraitLevelsUnlocked OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT value STREQUAL next)
    message(FATAL_ERROR "after portrait level ${LEVEL}: PortraitLevelsUnlocked is '${value}', expected ${next}")
  endif()
endif()
message(STATUS "${out}")
file(REMOVE_RECURSE ${WORK})
