# ov_library(NAME <target> [EXCLUDE <regex>...] [DEPS <targets>...])
# One library per source folder: every .cpp below the current folder is compiled,
# except those matching an EXCLUDE pattern (folders that are libraries of their own).
# A folder without sources yet becomes an interface library.
function(ov_library)
  cmake_parse_arguments(OV "" "NAME" "EXCLUDE;DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(pattern IN LISTS OV_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${OV_NAME} STATIC ${sources})
    target_include_directories(${OV_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${OV_NAME} PUBLIC ${OV_DEPS})
  else()
    add_library(${OV_NAME} INTERFACE)
    target_include_directories(${OV_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${OV_NAME} INTERFACE ${OV_DEPS})
  endif()
endfunction()

# ov_test_folder(<folder> DEPS <targets>...)
# tests/<folder>/*.cpp become one unit-test program (label "unit");
# tests/<folder>/integration/*.cpp one more with label "integration".
include(GoogleTest)
# One unit program (label unit) and one integration program (label integration) from sources.
# Their main resets the logger before every test, and the state of the library tested:
# the game's (with the render library's), the render library's or the sound library's. A
# program with a main of its own installs the same listener.
function(ov_test_program name)
  cmake_parse_arguments(OV "" "" "UNIT;INTEGRATION;DEPS" ${ARGN})
  set(main ov_testmain)
  foreach(kind render audio game)
    if("ov_${kind}" IN_LIST OV_DEPS)
      set(main ov_testmain_${kind})
    endif()
  endforeach()
  if(OV_UNIT)
    add_executable(test_${name} ${OV_UNIT})
    target_link_libraries(test_${name} PRIVATE ${OV_DEPS} ov_testsupport GTest::gtest GTest::gmock ${main})
    gtest_discover_tests(test_${name} PROPERTIES LABELS unit DISCOVERY_TIMEOUT 60)
  endif()
  if(OV_INTEGRATION)
    add_executable(itest_${name} ${OV_INTEGRATION})
    target_link_libraries(itest_${name} PRIVATE ${OV_DEPS} ov_testsupport GTest::gtest GTest::gmock ${main})
    gtest_discover_tests(itest_${name} PROPERTIES LABELS integration DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

function(ov_test_folder folder)
  cmake_parse_arguments(OV "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" name ${folder})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  file(GLOB unit CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB integ CONFIGURE_DEPENDS ${dir}/integration/*.cpp)
  ov_test_program(${name} UNIT ${unit} INTEGRATION ${integ} DEPS ${OV_DEPS})
endfunction()
