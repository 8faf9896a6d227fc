# Debian 12 packages; see tools/install-deps.sh.
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(Threads REQUIRED)
# Bullet's own CMake config is broken on Debian; its pkg-config file is right.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# The media libraries are opened at first use (engine/media/libav_api.cpp), not linked: linked, the
# loader would map them and their hundred-odd dependencies before main on every start.
pkg_check_modules(AVFORMAT REQUIRED libavformat libavcodec libavutil)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)
# Recast/Detour 1.5.1 ships neither pkg-config nor CMake files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
# Desktop reminders go through libnotify, opened at run time (engine/notifications/desktop_presenter.cpp):
# without it the game runs and logs the reminders instead.
pkg_check_modules(LIBNOTIFY QUIET libnotify)
if(NOT LIBNOTIFY_FOUND)
  message(STATUS "libnotify not found (Debian: libnotify-dev): desktop reminders will be logged, not shown")
endif()

add_library(amb_deps INTERFACE)
target_include_directories(amb_deps SYSTEM INTERFACE ${STB_INCLUDE_DIR} ${AVFORMAT_INCLUDE_DIRS} ${RECAST_INCLUDE_DIR})
target_link_libraries(amb_deps INTERFACE
  nlohmann_json::nlohmann_json SQLite::SQLite3 CURL::libcurl Threads::Threads
  PkgConfig::BULLET ${CMAKE_DL_LIBS} ${RECAST_LIBRARY} ${DETOUR_LIBRARY})
