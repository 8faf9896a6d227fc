# Precompiled headers: the standard library, nlohmann json and the platform's registration headers are parsed
# once per build, and the JSON value type's members are compiled once (json_instances.cpp) instead of in
# every file. Two small donor targets build the headers; every other target reuses theirs.
option(AMB_PCH "Precompile the headers every file reads" ON)

if(AMB_PCH)
  # ccache takes precompiled headers only when told the compile may read them.
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${CMAKE_CXX_COMPILER_LAUNCHER})
  endif()

  add_library(amb_json OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/json_instances.cpp)
  target_link_libraries(amb_json PRIVATE nlohmann_json::nlohmann_json)

  add_library(amb_pch_base OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/anchor.cpp)
  target_include_directories(amb_pch_base PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(amb_pch_base PRIVATE nlohmann_json::nlohmann_json)
  target_precompile_headers(amb_pch_base PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/base.h)
  amb_warnings(amb_pch_base)
endif()

# amb_pch(<target> [TESTS]): the target reuses the base header (TESTS: the one with GoogleTest); an
# executable also gets the one copy of the JSON members.
function(amb_pch target)
  if(NOT AMB_PCH)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "TESTS" "" "")
  if(arg_TESTS)
    if(NOT TARGET amb_pch_tests)
      add_library(amb_pch_tests OBJECT ${CMAKE_SOURCE_DIR}/cmake/pch/anchor.cpp)
      target_include_directories(amb_pch_tests PRIVATE ${CMAKE_SOURCE_DIR})
      target_link_libraries(amb_pch_tests PRIVATE nlohmann_json::nlohmann_json GTest::gtest GTest::gmock)
      target_precompile_headers(amb_pch_tests PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch/tests.h)
      amb_warnings(amb_pch_tests)
    endif()
    target_precompile_headers(${target} REUSE_FROM amb_pch_tests)
  else()
    target_precompile_headers(${target} REUSE_FROM amb_pch_base)
  endif()
  # A header the compiler turns down is parsed as text: slower, so say so.
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE amb_json)
  endif()
endfunction()
