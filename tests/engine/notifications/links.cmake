# The service times reminders by the device clock and keeps them with the files family's atomic write;
# the device translates its toasts through the core's localization slot.
target_link_libraries(test_engine_notifications PRIVATE engine_device engine_files engine_core engine_physics
                      engine_tween engine_media engine_render_model engine_navigation)
