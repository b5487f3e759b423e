# cb_fixture_types: the components that exist only for tests. The fuzz targets use them too, so they
# are described here once for both.
add_library(cb_fixture_types STATIC ${CMAKE_CURRENT_LIST_DIR}/FixtureTypes.cpp
            ${CMAKE_CURRENT_LIST_DIR}/FixtureShooter.cpp ${CMAKE_CURRENT_LIST_DIR}/FixtureTarget.cpp)
target_include_directories(cb_fixture_types PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(cb_fixture_types PUBLIC cb_engine cb_character PRIVATE cb_anim)
