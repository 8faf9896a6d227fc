# The collider link tests run the physics through the engine's scene graph.
target_link_libraries(test_engine_physics PRIVATE engine_core engine_tween engine_media)
# The core is built on the precompiled headers, which leave the JSON members to the one shared copy.
if(TARGET amb_json)
  target_link_libraries(test_engine_physics PRIVATE amb_json)
endif()
