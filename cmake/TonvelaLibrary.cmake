# tonvela_library(<name> [DEPENDS tv_libs...] [QT modules...] [LIBS other...]
#                 [EXTRA files...])
# Builds the static library tv_<name> from every .cpp/.h/.c of the calling
# folder. EXTRA adds files kept elsewhere by the layout (list items in
# nControls/, workers in nControls/threads/), paths relative to the source
# root. Adding a file to the folder needs no edit here. Static libraries may
# depend on each other in a cycle; CMake repeats them on the link line.
function(tonvela_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;QT;LIBS;EXTRA" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(f ${ARG_EXTRA})
        list(APPEND sources ${CMAKE_SOURCE_DIR}/${f})
    endforeach()
    if(NOT sources)
        set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(tv_${name} STATIC ${sources})
    target_include_directories(tv_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    set(qtlibs)
    foreach(m ${ARG_QT})
        list(APPEND qtlibs Qt5::${m})
    endforeach()
    target_link_libraries(tv_${name} PUBLIC ${ARG_DEPENDS} ${qtlibs} ${ARG_LIBS})
    # Pages reach the main window's services and the shell builds the pages:
    # the cycle runs through several libraries, so repeat it often enough.
    set_property(TARGET tv_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
endfunction()

# tonvela_test(<name> SOURCES files... LIBS libs... [LABELS labels...]
#              [TIMEOUT seconds])
# A Qt Test program registered with CTest. It runs offscreen; the folder in
# TONVELA_TEST_OUTPUT keeps screenshots and other artefacts for a person to
# look at.
# What every test of the sanitizer build needs in its environment: the leak
# suppressions, stacks for undefined behaviour, frames that outlive their
# function caught (this compiler leaves that check off by default), and the
# time its slower functions need.
# Under Xvfb the xcb platform would load Mesa's GLX driver, which leaks a
# buffer and is unloaded before the leak report, so no suppression can name
# it; the station's widgets draw nothing with GL.
# Tests added with a plain add_test take it with
# tonvela_sanitizer_environment(<test>).
set(TONVELA_SANITIZER_ENVIRONMENT "")
if(TONVELA_SANITIZE)
    set(TONVELA_SANITIZER_ENVIRONMENT
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp"
        "UBSAN_OPTIONS=print_stacktrace=1"
        "ASAN_OPTIONS=detect_stack_use_after_return=1"
        "QT_XCB_GL_INTEGRATION=none"
        # Qt Test's own limit on one test function, three times its 300 s.
        "QTEST_FUNCTION_TIMEOUT=900000")
endif()

# Programs of the sanitizer build run through tests/fixedlayout.sh: the
# address checker's runtime fails at random on kernels that randomise more
# bits of the address space than it knows.
set(TONVELA_TEST_LAUNCHER "")
if(TONVELA_SANITIZE)
    set(TONVELA_TEST_LAUNCHER sh ${CMAKE_SOURCE_DIR}/tests/fixedlayout.sh)
endif()

# The sanitizer build's programs run several times slower than the plain
# build's, the more so beside other work: every entry has this many times
# its time-out there, and its plain time-out everywhere else.
set(TONVELA_SANITIZED_TIMEOUT_FACTOR 3)

# The time-out of an entry that has seconds in the plain build.
function(tonvela_timeout seconds out)
    if(TONVELA_SANITIZE)
        math(EXPR seconds "${seconds} * ${TONVELA_SANITIZED_TIMEOUT_FACTOR}")
    endif()
    set(${out} ${seconds} PARENT_SCOPE)
endfunction()

function(tonvela_sanitizer_environment name)
    if(TONVELA_SANITIZER_ENVIRONMENT)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${TONVELA_SANITIZER_ENVIRONMENT})
        get_test_property(${name} TIMEOUT seconds)
        if(seconds)
            tonvela_timeout(${seconds} seconds)
            set_tests_properties(${name} PROPERTIES TIMEOUT ${seconds})
        endif()
    endif()
endfunction()

function(tonvela_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;FUNCTIONS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt5::Test)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    tonvela_test_run(${name} PROGRAM ${name} FUNCTIONS ${ARG_FUNCTIONS} LABELS ${ARG_LABELS}
        TIMEOUT ${ARG_TIMEOUT})
endfunction()

# tonvela_test_run(<name> PROGRAM <test program> [FUNCTIONS functions...]
#                  [LABELS labels...] [TIMEOUT seconds] [ENVIRONMENT vars...])
# A run of a Qt Test program (all its functions, or the ones named) as a
# test of its own: a long program runs in parts beside the other tests.
function(tonvela_test_run name)
    cmake_parse_arguments(ARG "" "TIMEOUT;PROGRAM" "LABELS;FUNCTIONS;ENVIRONMENT" ${ARGN})
    add_test(NAME ${name} COMMAND ${TONVELA_TEST_LAUNCHER} $<TARGET_FILE:${ARG_PROGRAM}> ${ARG_FUNCTIONS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    tonvela_timeout(${ARG_TIMEOUT} ARG_TIMEOUT)
    set(environment "QT_QPA_PLATFORM=offscreen;TONVELA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;TONVELA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TONVELA_BINARY_DIR=${CMAKE_BINARY_DIR}")
    list(APPEND environment ${TONVELA_SANITIZER_ENVIRONMENT} ${ARG_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "${environment}")
endfunction()

# tonvela_x_server_test(<name> PROGRAM <test program> FUNCTIONS functions...
#                       LABELS labels... NOT_CHECKED text)
# Runs functions of a test program once more on a real X server without a
# window manager or compositor (Xvfb), for what the offscreen run cannot
# show. Without xvfb-run the run is not made: configuring says what is then
# not checked, and so do the program's skip messages (TONVELA_XVFB_RUN is
# defined only when the program has an X server run).
find_program(XVFB_RUN xvfb-run)
function(tonvela_x_server_test name)
    cmake_parse_arguments(ARG "" "PROGRAM;NOT_CHECKED" "FUNCTIONS;LABELS" ${ARGN})
    if(NOT XVFB_RUN)
        message(WARNING "xvfb-run not found (Debian package xvfb): ${ARG_NOT_CHECKED} not checked")
        return()
    endif()
    target_compile_definitions(${ARG_PROGRAM} PRIVATE TONVELA_XVFB_RUN)
    add_test(NAME ${name}
        COMMAND ${TONVELA_TEST_LAUNCHER} ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" $<TARGET_FILE:${ARG_PROGRAM}>
                ${ARG_FUNCTIONS})
    set(environment "QT_QPA_PLATFORM=xcb;TONVELA_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output;TONVELA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TONVELA_BINARY_DIR=${CMAKE_BINARY_DIR}")
    list(APPEND environment ${TONVELA_SANITIZER_ENVIRONMENT} ${ARG_ENVIRONMENT})
    tonvela_timeout(300 timeout)
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${timeout}
        LABELS "${ARG_LABELS}"
        ENVIRONMENT "${environment}")
endfunction()
