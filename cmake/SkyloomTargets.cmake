# Helpers that keep every subsystem's CMakeLists short and alike.

# skyloom_add_library(<name> [DIRS <subfolders>...] [LIBS <deps>...])
# One static library per subsystem folder; its sources are the .cpp/.h files of
# the folder and of the subfolders named in DIRS, except a main.cpp: that is the
# entry of a program built beside the library.
function(skyloom_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN ITEMS . ${ARG_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.qrc)
    list(APPEND sources ${dir_sources})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# skyloom_add_test(<name> [QT] [LIBS <deps>...])
# One GoogleTest executable per tests/ folder, built from the folder's test_*.cpp;
# every test case is registered with CTest and runs headless. QT gives the
# executable a main() that owns a QApplication in test mode with a private HOME.
function(skyloom_add_test name)
  cmake_parse_arguments(ARG "QT" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE skyloom_qt_test_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 600)
endfunction()

# skyloom_add_tool(<name> <source> [LIBS <deps>...])
# A program for developers (tools/), built with everything else.
function(skyloom_add_tool name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# skyloom_add_bench(<name> <source> [LIBS <deps>...])
function(skyloom_add_bench name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
