# Shared by the bot check scripts: a fresh save folder in WORK, one headless run of the program with
# the arguments given (the save folder added) whose status is checked, and what the save holds after.

function(bot_fresh_save)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
endfunction()

# Runs the program headless on the save in WORK; its one JSON line goes into `out`.
function(bot_run out)
  execute_process(COMMAND ${PROGRAM} --headless ${ARGN} --data-dir ${WORK}
                  OUTPUT_VARIABLE line ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "exit status ${status}: ${err}")
  endif()
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# What the save in WORK holds under a key.
function(bot_saved key out)
  execute_process(COMMAND ${PROGRAM} --data-dir ${WORK} prefs get ${key} OUTPUT_VARIABLE value
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
