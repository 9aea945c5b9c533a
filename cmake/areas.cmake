# How areas, shared libraries, tests and benchmarks are declared. Sources are found by folder: files named
# *_win32.cpp or *_win32_test.cpp belong to the Windows builds only, *_posix.cpp and *_posix_test.cpp to the host's.

# The installation: programs and libraries at the top, then config/, include/, lib/ and examples/.
set(KOV_DIST ${PROJECT_BINARY_DIR}/dist)

function(kov_add_existing_folders)
    foreach(folder IN LISTS ARGN)
        file(GLOB listing CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
        if(listing)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

# kov_sources(<variable> [EXCLUDE <regex>]): this build's sources in and below the current folder.
function(kov_sources result)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    if(WIN32)
        list(FILTER sources EXCLUDE REGEX "_posix(_test|_bench)?\\.cpp$")
    else()
        list(FILTER sources EXCLUDE REGEX "_win32(_test|_bench)?\\.cpp$")
    endif()
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${arg_EXCLUDE}")
    endif()
    if(NOT sources)
        file(CONFIGURE OUTPUT empty.cpp CONTENT "")
        set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    endif()
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

add_library(kov_headers INTERFACE)
target_include_directories(kov_headers INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)

# kov_area(<name> [EXCLUDE <regex>] [LINK <target>...]): a static library that is part of kovrun.exe.
function(kov_area name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "LINK")
    kov_sources(sources EXCLUDE "${arg_EXCLUDE}")
    add_library(${name} STATIC ${sources})
    target_compile_definitions(${name} PUBLIC KOV_BUILDING_RUNTIME)
    target_link_libraries(${name} PUBLIC kov_headers ${arg_LINK})
    set_property(GLOBAL APPEND PROPERTY kov_areas ${name})
endfunction()

# kov_check_build(<name> <script> <comment> <target>...): the build fails when the script, given objdump and the
# targets' files, fails; it names what it found.
function(kov_check_build name script comment)
    foreach(target IN LISTS ARGN)
        list(APPEND files $<TARGET_FILE:${target}>)
    endforeach()
    set(stamp ${PROJECT_BINARY_DIR}/${name}.passed)
    add_custom_command(OUTPUT ${stamp}
        COMMAND sh ${script} ${CMAKE_OBJDUMP} ${files}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${ARGN} ${script}
        COMMENT "${comment}" VERBATIM)
    add_custom_target(${name} ALL DEPENDS ${stamp})
endfunction()

# kov_check_shared_data(): the build fails when the areas' objects hold copies of one inline variable, vtable or
# template's static that differ in size or alignment (see cmake/check_shared_data.sh). Windows builds only.
function(kov_check_shared_data)
    get_property(areas GLOBAL PROPERTY kov_areas)
    kov_check_build(shared_data_check ${PROJECT_SOURCE_DIR}/cmake/check_shared_data.sh
                    "Comparing the copies of shared data in the areas' objects" ${areas})
endfunction()

# kov_check_plain_exports(<library>...): the build fails when one of the DLLs exports a name decorated with its
# arguments' size (see cmake/check_plain_exports.sh). Windows builds only.
function(kov_check_plain_exports)
    kov_check_build(plain_exports_check ${PROJECT_SOURCE_DIR}/cmake/check_plain_exports.sh
                    "Checking the names that the DLLs export" ${ARGN})
endfunction()

# kov_distribute(<target>): the program or DLL is built into the installation, a DLL's import library into its lib.
function(kov_distribute target)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KOV_DIST})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set_target_properties(${target} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${KOV_DIST}/lib)
    endif()
endfunction()

# kov_link_whole(<program> <area>...): links areas with all their exports, whether called or not.
function(kov_link_whole program)
    foreach(area IN LISTS ARGN)
        target_link_options(${program} PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${area}>,--no-whole-archive")
    endforeach()
    target_link_libraries(${program} PRIVATE ${ARGN})
endfunction()

# kov_tests(<area> [EXCLUDE <regex>] [LINK <target>...] [NEEDS <target>...]): the program <area>_tests from the
# current folder; each test runs in a process of its own, labelled <area>. NEEDS names what must be built first.
# THROUGH <script> runs each test's command line through that script.
# Under Wine the tests find the installation's DLLs; "support/paths.h" gives the folders of the build.
function(kov_tests area)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "LINK;NEEDS;THROUGH")
    kov_sources(sources EXCLUDE "${arg_EXCLUDE}")
    add_executable(${area}_tests ${sources})
    target_link_libraries(${area}_tests PRIVATE test_settings gmock_main ${arg_LINK})
    if(arg_NEEDS)
        add_dependencies(${area}_tests ${arg_NEEDS})
    endif()
    set(launcher ${arg_THROUGH})
    if(WIN32)
        list(APPEND launcher env WINEPATH=${KOV_DIST} ${CMAKE_CROSSCOMPILING_EMULATOR})
    endif()
    if(launcher)
        set_target_properties(${area}_tests PROPERTIES CROSSCOMPILING_EMULATOR "${launcher}")
    endif()
    gtest_discover_tests(${area}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
                         PROPERTIES LABELS ${area})
endfunction()

# kov_benchmarks(<area> [EXCLUDE <regex>] [LINK <target>...]): the program <area>_bench from the current folder.
function(kov_benchmarks area)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXCLUDE" "LINK")
    kov_sources(sources EXCLUDE "${arg_EXCLUDE}")
    add_executable(${area}_bench ${sources})
    target_link_libraries(${area}_bench PRIVATE test_settings bench_main ${arg_LINK})
    set_target_properties(${area}_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/benchmarks)
endfunction()
