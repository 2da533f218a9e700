# Levels played by the bot driver as tests: every level of the list (career routes and parking
# courses) with the first and the last vehicle of the garage. The lists come from the content.
file(READ ${CMAKE_SOURCE_DIR}/content/levels.json HH_LEVELS_JSON)
file(READ ${CMAKE_SOURCE_DIR}/content/vehicles.json HH_VEHICLES_JSON)
string(JSON HH_LEVEL_COUNT LENGTH ${HH_LEVELS_JSON} levels)
string(JSON HH_VEHICLE_COUNT LENGTH ${HH_VEHICLES_JSON} vehicles)
math(EXPR HH_LAST_LEVEL "${HH_LEVEL_COUNT} - 1")
math(EXPR HH_LAST_VEHICLE "${HH_VEHICLE_COUNT} - 1")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/levels.json
             ${CMAKE_SOURCE_DIR}/content/vehicles.json)

foreach(level RANGE ${HH_LAST_LEVEL})
  foreach(vehicle 0 ${HH_LAST_VEHICLE})
    set(name autoplay_level${level}_vehicle${vehicle})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DLEVEL=${level} -DVEHICLE=${vehicle}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/autoplay_check.cmake)
    set_tests_properties(${name} PROPERTIES LABELS autoplay TIMEOUT 600)
  endforeach()
endforeach()
