# The sinks stamp events with the device clock, read the upload address from remote settings and post
# through the web service; the upload tests answer from a cpp-httplib server (Debian builds it as a library).
# The device translates its toasts through the core's localization slot.
target_link_libraries(test_engine_analytics PRIVATE engine_device engine_store engine_files engine_web ${AMB_CORE_STACK})
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_engine_analytics PRIVATE PkgConfig::CPP_HTTPLIB)
