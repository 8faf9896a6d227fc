# The windowed game: engine/window (SDL2 window, events, input devices) and engine/render (the only
# GL code) link OpenGL and FreeType, and open SDL2 when the window opens (engine/window/sdl_api.cpp):
# linked, SDL would bring its few dozen libraries into every headless run. Only `ambulance` and the
# window tests link them; the headless engine and every other test executable stay free of GL.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)

set(AMB_WINDOW_FAMILIES window render)

# The family loop above puts every engine/<family> into `engine`: take these two out again.
get_target_property(amb_engine_links engine INTERFACE_LINK_LIBRARIES)
list(FILTER amb_engine_links EXCLUDE REGEX "(^|:)engine_(window|render)>?$")
set_target_properties(engine PROPERTIES INTERFACE_LINK_LIBRARIES "${amb_engine_links}")

add_library(amb_window INTERFACE)
foreach(family ${AMB_WINDOW_FAMILIES})
  if(TARGET engine_${family})
    target_include_directories(engine_${family} SYSTEM PUBLIC ${SDL2_INCLUDE_DIRS})
    target_compile_options(engine_${family} PUBLIC ${SDL2_CFLAGS_OTHER})
    target_link_libraries(engine_${family} PUBLIC PkgConfig::FREETYPE OpenGL::GL ${CMAKE_DL_LIBS})
    target_compile_definitions(engine_${family} PUBLIC AMB_FONT_DIR="/usr/share/fonts/truetype/dejavu")
    target_link_libraries(amb_window INTERFACE engine_${family} $<TARGET_OBJECTS:engine_${family}>)
  endif()
endforeach()

if(TARGET ambulance)
  target_link_libraries(ambulance PRIVATE amb_window)
  target_compile_definitions(ambulance PRIVATE AMB_WINDOWED=1)
endif()
