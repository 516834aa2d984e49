# Helpers shared by every subsystem folder.

# Adds every folder below DIR that has a CMakeLists.txt, nested ones included (a folder's
# CMakeLists.txt never adds its children). src/main and src/client come last, from the root.
function(zt_add_subdirectories dir)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(SORT lists)
  foreach(f IN LISTS lists)
    get_filename_component(d ${f} DIRECTORY)
    if(d MATCHES "^src/(main|client)$")
      continue()
    endif()
    if(NOT dir STREQUAL "src/platform" AND d MATCHES "^src/platform/")
      continue()
    endif()
    add_subdirectory(${CMAKE_SOURCE_DIR}/${d} ${CMAKE_BINARY_DIR}/${d})
  endforeach()
endfunction()

# zt_add_library(<target> [SHARED] SOURCES ... [DEPS ...] [QML_URI <uri> QML_FILES ... RESOURCES ...])
# A static library of one subsystem or platform layer (SHARED: one copy for every module of a
# process, for what two separately loaded modules must share; OUTSIDE_MAIN: a library of
# another program, which zt-main neither links nor imports). Headers are included as
# "<folder under src>/<file>.h". With QML_URI it is also a QML module whose plugin
# zt-main imports, so its QML loads from qrc:/<uri as path>/.
function(zt_add_library target)
  cmake_parse_arguments(A "SHARED;OUTSIDE_MAIN" "QML_URI" "SOURCES;QML_FILES;RESOURCES;DEPS;QML_DEPS" ${ARGN})
  if(A_SHARED)
    add_library(${target} SHARED ${A_SOURCES})
  else()
    add_library(${target} STATIC ${A_SOURCES})
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/src)
  target_link_libraries(${target} PUBLIC Qt6::Core ${A_DEPS})
  set_property(GLOBAL PROPERTY ZT_LIB_DEPS_${target} ${A_DEPS})
  if(A_QML_URI)
    string(REPLACE "." "/" uri_path "${A_QML_URI}")
    set(extra "")
    if(A_QML_DEPS)
      set(extra DEPENDENCIES ${A_QML_DEPS})
    endif()
    qt_add_qml_module(${target}
      URI ${A_QML_URI}
      VERSION 1.0
      OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
      QML_FILES ${A_QML_FILES}
      RESOURCES ${A_RESOURCES}
      ${extra})
    if(A_OUTSIDE_MAIN)
      return()
    endif()
    string(REPLACE "." "_" plugin_class "${A_QML_URI}")
    set_property(GLOBAL APPEND PROPERTY ZT_QML_PLUGINS ${target}plugin)
    set_property(GLOBAL APPEND PROPERTY ZT_QML_IMPORTS ${plugin_class}Plugin)
  endif()
  if(A_OUTSIDE_MAIN)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ZT_LIBRARIES ${target})
endfunction()

# zt_add_test(<name> SOURCES ... LABELS <tier> [more labels] [DEPS ...] [ARGS ...] [ENV ...]
#             [SOFTWARE_TOO])
# Tiers: unit, qml, integration, interop. Extra labels: "display" (needs Xvfb; the test
# then runs on xcb with the DISPLAY that scripts/test provides), "audio" (needs the
# PulseAudio null sink; other tests never reach the sound server). Everything else runs
# offscreen. SOFTWARE_TOO (screen tests under a display, which draw with OpenGL) adds the
# test once more as <name>_software, drawn by Qt Quick's software scene graph, with the
# extra label "software". OWN_DISPLAY runs a display test on an X server of its own
# (tests/support/own-display), for tests that read their window's pixels from the screen.
function(zt_add_test name)
  cmake_parse_arguments(A "SOFTWARE_TOO;OWN_DISPLAY" "TIMEOUT" "SOURCES;LABELS;DEPS;ARGS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_DEPS})
  # Each test holds the whole client: with its debug info a build of the tests took over 10 GB
  # and most of the link time. Symbols stay, so a failing test's stack trace still names the
  # functions; ZT_TEST_DEBUG_INFO=ON keeps the rest for a debugger.
  if(NOT ZT_TEST_DEBUG_INFO)
    target_link_options(${name} PRIVATE -Wl,--strip-debug)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZT_BUILD_DIR="${CMAKE_BINARY_DIR}")
  set(command $<TARGET_FILE:${name}>)
  if(A_OWN_DISPLAY)
    set(command ${CMAKE_SOURCE_DIR}/tests/support/own-display $<TARGET_FILE:${name}>)
  endif()
  add_test(NAME ${name} COMMAND ${command} ${A_ARGS})
  set(env "ZT_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens" "ZT_ASSETS_DIR=${CMAKE_BINARY_DIR}/assets")
  if(NOT "display" IN_LIST A_LABELS)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  # Only tests that ask for sound see the sound server: Qt's PulseAudio engine can abort at
  # process exit while the server is delivering events caused by other tests' streams.
  if("audio" IN_LIST A_LABELS)
    list(APPEND env "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/pulse-runtime")
  else()
    list(APPEND env "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/runtime")
  endif()
  list(APPEND env ${A_ENV})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "${env}" TIMEOUT ${A_TIMEOUT})
  if(A_SOFTWARE_TOO)
    # Its screenshots go beside the OpenGL ones, in screens/software/.
    list(TRANSFORM env REPLACE "^ZT_SCREENS_DIR=.*" "ZT_SCREENS_DIR=${CMAKE_BINARY_DIR}/screens/software"
      OUTPUT_VARIABLE sw_env)
    add_test(NAME ${name}_software COMMAND ${command} ${A_ARGS})
    set_tests_properties(${name}_software PROPERTIES LABELS "${A_LABELS};software"
      ENVIRONMENT "${sw_env};QT_QUICK_BACKEND=software" TIMEOUT ${A_TIMEOUT})
  endif()
endfunction()

# Libraries depend one way only (platform, utils, core, user, ui, translator, features, app,
# main): a cycle among the DEPS of the project's libraries stops the configure step, naming it.
function(zt_check_library_cycles)
  get_property(libs GLOBAL PROPERTY ZT_LIBRARIES)
  foreach(l IN LISTS libs)
    set_property(GLOBAL PROPERTY ZT_VISIT_${l} 0)
  endforeach()
  foreach(l IN LISTS libs)
    _zt_visit_library(${l} "" "${libs}")
  endforeach()
endfunction()

function(_zt_visit_library lib path libs)
  get_property(state GLOBAL PROPERTY ZT_VISIT_${lib})
  if(state EQUAL 2)
    return()
  endif()
  if(state EQUAL 1)
    message(FATAL_ERROR "The project's libraries form a cycle:${path} -> ${lib}")
  endif()
  set_property(GLOBAL PROPERTY ZT_VISIT_${lib} 1)
  get_property(deps GLOBAL PROPERTY ZT_LIB_DEPS_${lib})
  foreach(d IN LISTS deps)
    if(d IN_LIST libs)
      _zt_visit_library(${d} "${path} -> ${lib}" "${libs}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY ZT_VISIT_${lib} 2)
endfunction()
