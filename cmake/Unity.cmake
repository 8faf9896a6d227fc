# Unity build: a target's files are compiled in batches, one translation unit each, so the headers and the
# inline and template code they share are compiled once per batch instead of once per file. Files whose
# file-local names (anonymous namespace, static) clash with a neighbour's are compiled on their own: list
# them here. A clash shows as "redefinition of ... {anonymous}::..." in a Unity/unity_N_cxx.cxx file.

# Game folders: the local set_active helpers of several files, two kRewardOwner, two media_of/cache().
set(AMB_UNITY_ALONE_GAME
  gameplay/player.cpp gameplay/rate_us.cpp gameplay/ui_manager.cpp menu/setting.cpp
  crosspromo/video_cross_promotion_handler.cpp demo/pause_menu_script.cpp demo/test_calling.cpp)
# app/: close() twice, a local read_count overload.
set(AMB_UNITY_ALONE_APP app/scenario_expect_render.cpp app/scenario_expect_objects.cpp app/scenario_expect_engagement.cpp)
# tests/: local helpers of the same name.
set(AMB_UNITY_ALONE_TESTS
  engine/web/web_limits_test.cpp engine/store/store_read_only_test.cpp app/scenario_render_test.cpp)

# amb_unity_alone(<file>...): the files (relative to the current source folder) stay out of the batches.
function(amb_unity_alone)
  foreach(file ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
