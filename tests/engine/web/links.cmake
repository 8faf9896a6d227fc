# The web tests download from the loopback server.
target_link_libraries(test_engine_web PRIVATE engine_testing)
