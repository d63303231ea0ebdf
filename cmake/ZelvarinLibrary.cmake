# zelvarin_sources(OUT ROOMS...): every .cpp of the current folder and of the named rooms, its
# sub-folders. Sources are globbed so that adding a file to a folder never needs an edit here.
function(zelvarin_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(room IN LISTS ARGN)
    file(GLOB roomSources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${room}/*.cpp)
    list(APPEND sources ${roomSources})
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# zelvarin_library(NAME DEPS... [ROOMS room...]): a static library made of every .cpp in the
# current folder and in its rooms (the sub-folders a large layer is divided into; the layer
# check reads the list from here).
function(zelvarin_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ROOMS")
  zelvarin_sources(sources ${arg_ROOMS})
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(arg_UNPARSED_ARGUMENTS)
    target_link_libraries(${name} PUBLIC ${arg_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# zelvarin_test(NAME DEPS...): one GoogleTest binary of every .cpp in the current folder and in
# its sub-folders that are not targets of their own (the rooms of the layer, as in src/).
function(zelvarin_test name)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  set(rooms "")
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${entry} AND NOT EXISTS ${entry}/CMakeLists.txt)
      get_filename_component(room ${entry} NAME)
      list(APPEND rooms ${room})
    endif()
  endforeach()
  zelvarin_sources(sources ${rooms})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main Threads::Threads)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZELVARIN_DISPLAY=none")
endfunction()
