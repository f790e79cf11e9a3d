# Shared build helpers.

set(RADODA_FILE_VERSION "${PROJECT_VERSION}")

# radoda_module(<name> [CORE_LIBS ...] [UI_LIBS ...])
# Builds <name>_core from core/*.cpp (no widgets) and <name>_ui from ui/*.cpp when that folder
# has sources. Sources are globbed so that adding a file needs no edit here.
function(radoda_module name)
  cmake_parse_arguments(M "" "" "CORE_LIBS;UI_LIBS;CORE_RESOURCES" ${ARGN})
  file(GLOB core_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/core/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/core/*.h)
  if(core_src)
    add_library(${name}_core STATIC ${core_src} ${M_CORE_RESOURCES})
    target_include_directories(${name}_core PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/core)
    target_link_libraries(${name}_core PUBLIC ${M_CORE_LIBS})
    target_compile_definitions(${name}_core PUBLIC RADODA_FILE_VERSION="${RADODA_FILE_VERSION}")
  endif()
  file(GLOB ui_src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h
                                     ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.qrc)
  if(ui_src)
    add_library(${name}_ui STATIC ${ui_src})
    target_include_directories(${name}_ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/ui)
    set(core_dep "")
    if(core_src)
      set(core_dep ${name}_core)
    endif()
    target_link_libraries(${name}_ui PUBLIC ${core_dep} ${M_UI_LIBS} Qt6::Widgets)
  endif()
endfunction()

# radoda_program(<target>): an executable of the package, installed to bin/ (the client, the service,
# the updater, radoda-cli).
function(radoda_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# radoda_tests(LIBS ...): every tst_*.cpp in the current folder becomes one test executable,
# registered with CTest and run offscreen.
function(radoda_tests)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  foreach(src ${tests})
    get_filename_component(tname ${src} NAME_WE)
    add_executable(${tname} ${src})
    target_link_libraries(${tname} PRIVATE ${T_LIBS} Qt6::Test)
    target_include_directories(${tname} PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
    add_test(NAME ${tname} COMMAND ${tname})
    set_tests_properties(${tname} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
      TIMEOUT 600)
  endforeach()
endfunction()
