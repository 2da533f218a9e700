# Plays one of the menu's extra modes (scene 6, 7 or 8) with the bot in a fresh save folder and checks
# the one JSON line: the mode's name and the result expected of it.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${PROGRAM} --headless --scene ${SCENE} --vehicle ${VEHICLE} --autoplay --max-seconds 300
                        --data-dir ${WORK}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit status ${status}: ${err}")
endif()
string(JSON mode GET ${out} mode)
string(JSON result GET ${out} result)
string(JSON scene GET ${out} scene)
if(NOT mode STREQUAL "${MODE}" OR NOT result STREQUAL "cleared" OR NOT scene EQUAL ${SCENE})
  message(FATAL_ERROR "scene ${SCENE} with vehicle ${VEHICLE}: ${out}")
endif()
if(DEFINED ENDS_IN)
  string(JSON ended GET ${out} ended_in_scene)
  if(NOT ended EQUAL ${ENDS_IN})
    message(FATAL_ERROR "scene ${SCENE} ended in scene ${ended}, expected ${ENDS_IN}: ${out}")
  endif()
endif()
message(STATUS "${out}")
file(REMOVE_RECURSE ${WORK})
