# Native ads decode their icon and images through the media family.
target_link_libraries(test_engine_ads PRIVATE engine_media)
