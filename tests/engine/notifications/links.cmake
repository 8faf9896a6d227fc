# The service times reminders by the device clock and keeps them with the files family's atomic write.
target_link_libraries(test_engine_notifications PRIVATE engine_device engine_files)
