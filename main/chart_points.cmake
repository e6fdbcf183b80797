# The chart points sheet: included by main/CMakeLists.txt.
target_sources(qv_main_screens PRIVATE ${CMAKE_CURRENT_LIST_DIR}/chart_points.cpp)
qv_add_tests(qv_chart_points_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/chart_points_test.cpp
             LIBS qv_main_screens)
