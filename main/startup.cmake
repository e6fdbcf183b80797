# The start-up screens: included by main/CMakeLists.txt.
target_sources(qv_main_screens PRIVATE ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)
qv_add_tests(qv_startup_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp
  LIBS qv_main_screens)
