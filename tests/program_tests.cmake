# Levels played by the bot driver as tests: every level of the list (career routes and parking
# courses) with every vehicle of the garage. The lists come from the content.
file(READ ${CMAKE_SOURCE_DIR}/content/levels.json HH_LEVELS_JSON)
file(READ ${CMAKE_SOURCE_DIR}/content/vehicles.json HH_VEHICLES_JSON)
string(JSON HH_LEVEL_COUNT LENGTH ${HH_LEVELS_JSON} levels)
string(JSON HH_VEHICLE_COUNT LENGTH ${HH_VEHICLES_JSON} vehicles)
math(EXPR HH_LAST_LEVEL "${HH_LEVEL_COUNT} - 1")
math(EXPR HH_LAST_VEHICLE "${HH_VEHICLE_COUNT} - 1")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/levels.json
             ${CMAKE_SOURCE_DIR}/content/vehicles.json)

# Under the sanitizers each level, mode and course is played once, with the first vehicle that can play
# it: the release build plays every vehicle, and the sanitizers look for faults in the code, which one run
# through a level reaches (this keeps CI on two cores within its time).
if(HH_SANITIZE)
  set(HH_GARAGE_VEHICLES 0)
  set(HH_PORTRAIT_VEHICLES 0)
else()
  set(HH_GARAGE_VEHICLES)
  foreach(vehicle RANGE ${HH_LAST_VEHICLE})
    list(APPEND HH_GARAGE_VEHICLES ${vehicle})
  endforeach()
  set(HH_PORTRAIT_VEHICLES 0 4)
endif()

# A level that names the vehicles able to play it (a mission's truck) is played with those only.
foreach(level RANGE ${HH_LAST_LEVEL})
  string(JSON level_vehicles ERROR_VARIABLE no_list GET ${HH_LEVELS_JSON} levels ${level} vehicles)
  set(level_vehicle_indexes)
  foreach(vehicle RANGE ${HH_LAST_VEHICLE})
    string(JSON vehicle_id GET ${HH_VEHICLES_JSON} vehicles ${vehicle} id)
    if(no_list OR level_vehicles MATCHES "\"${vehicle_id}\"")
      list(APPEND level_vehicle_indexes ${vehicle})
    endif()
  endforeach()
  if(HH_SANITIZE)
    list(SUBLIST level_vehicle_indexes 0 1 level_vehicle_indexes)
  endif()
  foreach(vehicle ${level_vehicle_indexes})
    set(name autoplay_level${level}_vehicle${vehicle})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DLEVEL=${level} -DVEHICLE=${vehicle}
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/autoplay_check.cmake)
    set_tests_properties(${name} PROPERTIES LABELS autoplay TIMEOUT 600)
  endforeach()
endforeach()

# Free roam in the town's traffic with every vehicle, for two minutes.
foreach(vehicle ${HH_GARAGE_VEHICLES})
  set(name autoplay_free_roam_vehicle${vehicle})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DFREE_ROAM=1 -DVEHICLE=${vehicle}
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/autoplay_check.cmake)
  set_tests_properties(${name} PROPERTIES LABELS autoplay TIMEOUT 300)
endforeach()

# The manual gearbox: the bot shifts every gear itself with the player's shift buttons.
add_test(NAME autoplay_level6_manual_gearbox
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DLEVEL=6 -DVEHICLE=0 -DGEARBOX=0
                 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/autoplay_level6_manual_gearbox -P ${CMAKE_CURRENT_SOURCE_DIR}/autoplay_check.cmake)
set_tests_properties(autoplay_level6_manual_gearbox PROPERTIES LABELS autoplay TIMEOUT 600)

# A new player's first minutes through the menu: play screen, level screen, the first level, the
# vehicle screen, the level cleared by the bot and Next into the second level.
add_test(NAME script_first_launch_flow
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/program/first_launch_flow.txt
                 -DEVENTS=Menu_S,Menu_C_0,S_L_0,C_L_0,S_L_1 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/script_first_launch_flow
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/script_flow_check.cmake)
set_tests_properties(script_first_launch_flow PROPERTIES LABELS autoplay TIMEOUT 600)

# The same way in with keys and pad buttons only: the focus, Enter, Escape and the shoulder buttons.
add_test(NAME script_keyboard_only_flow
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/program/keyboard_only_flow.txt
                 -DEVENTS=Menu_S,Menu_C_0,S_L_0 -DWORK=${CMAKE_CURRENT_BINARY_DIR}/script_keyboard_only_flow
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/script_flow_check.cmake)
set_tests_properties(script_keyboard_only_flow PROPERTIES LABELS script TIMEOUT 120)

# The menu's free cash: a rewarded video watched to its end pays 2000 once; with no video to be had
# (loads that never fill) the no-internet notice shows for 2 s and nothing is paid.
add_test(NAME script_free_cash_reward
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/program/free_cash_reward.txt
                 -DEVENTS=Menu_S -DWORK=${CMAKE_CURRENT_BINARY_DIR}/script_free_cash_reward
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/script_flow_check.cmake)
add_test(NAME script_free_cash_no_fill
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/program/free_cash_no_fill.txt
                 -DEVENTS=Menu_S "-DARGS=--ads no-fill" -DWORK=${CMAKE_CURRENT_BINARY_DIR}/script_free_cash_no_fill
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/script_flow_check.cmake)

# The menu's extra modes played by the bot with every vehicle of the garage: the zig-zag and the police
# chase cleared through the player's controls, the parking showcase watched to its end on the menu.
foreach(entry "6;ZigZag" "7;PoliceChase" "8;ParkingShowcase")
  list(GET entry 0 scene)
  list(GET entry 1 mode)
  foreach(vehicle ${HH_GARAGE_VEHICLES})
    set(name autoplay_scene${scene}_vehicle${vehicle})
    set(extra)
    if(scene EQUAL 8)
      set(extra -DENDS_IN=0)
    endif()
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DSCENE=${scene} -DMODE=${mode} -DVEHICLE=${vehicle}
                     ${extra} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/mode_autoplay_check.cmake)
    set_tests_properties(${name} PROPERTIES LABELS autoplay TIMEOUT 300)
  endforeach()
endforeach()

# Every portrait parking level, cleared by the bot with all three hearts, in the first and the last
# vehicle of the garage.
foreach(level RANGE 0 19)
  foreach(vehicle ${HH_PORTRAIT_VEHICLES})
    set(name portrait_level${level}_vehicle${vehicle})
    add_test(NAME ${name}
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DLEVEL=${level} -DVEHICLE=${vehicle} -DLAST=19
                     -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/portrait_check.cmake)
    set_tests_properties(${name} PROPERTIES LABELS autoplay TIMEOUT 120)
  endforeach()
endforeach()

# The menu's portrait level picker into the portrait parking game, its pause dialogue and back.
add_test(NAME script_portrait_flow
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DSCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/program/portrait_flow.txt
                 -DEVENTS=Menu_S -DWORK=${CMAKE_CURRENT_BINARY_DIR}/script_portrait_flow
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/script_flow_check.cmake)
set_tests_properties(script_portrait_flow PROPERTIES LABELS autoplay TIMEOUT 120)

# The infinite drive in each environment: a short bot run on the endless highway.
foreach(entry "Desert;4" "Forest;4" "City;4" "Snow;4")
  list(GET entry 0 location)
  list(GET entry 1 seed)
  set(name infinite_${location})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:heavyhaul> -DLOCATION=${location} -DSEED=${seed} -DSECONDS=120
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/${name} -P ${CMAKE_CURRENT_SOURCE_DIR}/infinite_check.cmake)
  set_tests_properties(${name} PROPERTIES LABELS autoplay TIMEOUT 120)
endforeach()
