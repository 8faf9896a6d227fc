# The window tests: the real game drawn with OpenGL under Xvfb and Mesa's software renderer.
# Only this executable (and `ambulance`) links GL; tools/window-test.sh gives it a display.
file(GLOB WINDOW_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/*_test.cpp)
if(WINDOW_TESTS AND TARGET amb_window AND TARGET game)
  add_executable(test_window ${WINDOW_TESTS})
  # The tests push SDL events themselves: they link SDL, which the window then finds already loaded.
  target_link_libraries(test_window PRIVATE app_lib engine game amb_window test_support PkgConfig::SDL2)
  amb_warnings(test_window)
  find_program(XVFB_RUN xvfb-run)
  if(XVFB_RUN)
    add_test(NAME window COMMAND ${CMAKE_SOURCE_DIR}/tools/window-test.sh $<TARGET_FILE:test_window>)
    set_tests_properties(window PROPERTIES COST 100)  # among the longest: start it first
  else()
    add_test(NAME window COMMAND ${CMAKE_COMMAND} -E echo "window tests skipped: xvfb-run is missing (tools/install-deps.sh installs xvfb)")
  endif()
endif()

# A person drives every level in the window with the keyboard and with a gamepad, through SDL events
# only: one test per device, so the two drives run side by side.
file(GLOB WINDOW_DRIVE_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/window/drive/*_test.cpp)
if(WINDOW_DRIVE_TESTS AND TARGET amb_window AND TARGET game)
  add_executable(test_window_drive ${WINDOW_DRIVE_TESTS})
  target_link_libraries(test_window_drive PRIVATE app_lib engine game amb_window test_support PkgConfig::SDL2)
  amb_warnings(test_window_drive)
  if(XVFB_RUN)
    foreach(device keyboard gamepad)
      add_test(NAME window-drive/${device}
               COMMAND ${CMAKE_SOURCE_DIR}/tools/window-test.sh $<TARGET_FILE:test_window_drive>
                       --gtest_filter=LevelDrive.${device}_*)
      set_tests_properties(window-drive/${device} PROPERTIES COST 100)
    endforeach()
  endif()
endif()

# A sample of scenarios played in the window too: the same script ends the same way. Mesa draws every pixel
# on the processor, so the window is a small one of the default's shape.
set(WINDOW_SCENARIOS
  menu/start_level_1_loads_gameplay_on_the_load_button.json
  gameplay/pause_panel_coin_link_and_scene_buttons.json
  gameplay/completed_run_doubled_tallies_to_7000_then_rate_prompt.json)
if(TARGET ambulance AND XVFB_RUN)
  foreach(name ${WINDOW_SCENARIOS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/${name})
      add_test(NAME window-scenario/${name}
               COMMAND ${CMAKE_SOURCE_DIR}/tools/window-test.sh $<TARGET_FILE:ambulance> --size 640x360 --script
                       ${CMAKE_CURRENT_SOURCE_DIR}/scenarios/${name})
      set_tests_properties(window-scenario/${name} PROPERTIES COST 100)
    endif()
  endforeach()
endif()
