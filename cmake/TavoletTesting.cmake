# tavolet_add_test(NAME <name> SOURCES <files...> [LIBS <targets...>]
#                  [SERVICES <xvfb|tray|session-bus|screensaver|logind|pulse>...]
#                  [LABELS <labels...>] [TIMEOUT <seconds>] [ENV <VAR=value>...])
#
# Builds one QtTest executable and registers it with CTest. Every test runs with a pinned
# environment (offscreen Qt, C.UTF-8, Asia/Shanghai). Tests that need real components list
# them under SERVICES; the harness starts them privately for that one test and stops them
# afterwards, so tests can run in parallel.
find_package(Qt6 REQUIRED COMPONENTS Test)
set(TAVOLET_HARNESS ${CMAKE_SOURCE_DIR}/tests/harness/run-with)

function(tavolet_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;SERVICES;LABELS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE tavolet_common_cfg Qt6::Test ${T_LIBS})
    if(TAVOLET_SANITIZE)
        target_sources(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/harness/keepmodulesloaded.cpp)
        target_link_options(${T_NAME} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
    endif()
    target_compile_definitions(${T_NAME} PRIVATE
        TAVOLET_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        TAVOLET_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    set(cmd $<TARGET_FILE:${T_NAME}>)
    if(T_SERVICES)
        string(REPLACE ";" "," services "${T_SERVICES}")
        set(cmd ${TAVOLET_HARNESS} --services ${services} -- ${cmd})
    endif()
    add_test(NAME ${T_NAME} COMMAND ${cmd})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(env QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=Asia/Shanghai
            QT_LOGGING_RULES=qt.qpa.*=false ${T_ENV})
    set_tests_properties(${T_NAME} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${env}"
        LABELS "${T_LABELS}")
endfunction()
