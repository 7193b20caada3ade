# Warnings are errors for the project's own code. Qt's headers come in as
# system includes through the imported targets, so they are not affected.
function(quorvel_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()

# A static library of the project: quorvel_add_library(name SOURCES ... LIBRARIES ...)
function(quorvel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    qt_add_library(${name} STATIC ${ARG_SOURCES})
    # Includes name their folder ("spectrum/spectrummodel.h"), so the layer shows.
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBRARIES})
    quorvel_set_warnings(${name})
endfunction()

# One QtTest program run by ctest, headless and with its own settings and
# data folders, so no test ever reads or writes the user's configuration or
# recovery copies.
function(quorvel_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBRARIES})
    quorvel_set_warnings(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT 300
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name};XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data/${name}"
        ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORMTHEME=unset:;QT_SCALE_FACTOR=unset:")
endfunction()
