# Compiler and linker settings of all our code.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_FLAGS_DEBUG "-O0 -g1")
set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1 -D_GLIBCXX_ASSERTIONS")
set(CMAKE_CXX_FLAGS_FUZZ "-O1 -g1 -D_GLIBCXX_ASSERTIONS")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# Designated initialisers leave members at their defaults on purpose. GCC 12's -Wrestrict misreads
# std::string's concatenation.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-Wall;-Wextra;-Werror;-Wno-missing-field-initializers;-pipe>"
                    "$<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-restrict>")

# Paths are hashed relative to the checkout, so that several checkouts share one cache.
find_program(KOV_CCACHE ccache REQUIRED)
set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=include_file_ctime,include_file_mtime ${KOV_CCACHE})
set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})

# The areas of the screen manager call each other, so the linker searches the libraries as one group.
string(REPLACE "<LINK_LIBRARIES>" "-Wl,--start-group <LINK_LIBRARIES> -Wl,--end-group"
       CMAKE_CXX_LINK_EXECUTABLE "${CMAKE_CXX_LINK_EXECUTABLE}")

if(WIN32)
    add_compile_definitions(NOMINMAX WINVER=0x0601 _WIN32_WINNT=0x0601)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-Wa,-mbig-obj>")
    add_link_options(-static $<$<CONFIG:Release>:-s>)
    # Room for the deepest nesting of KPL calls. It is address space, and takes memory only as it is used.
    add_link_options(LINKER:--stack,16777216)
    # A DLL is asked for its functions by their plain names, as Windows' own are: on i686 a stdcall export would
    # otherwise carry its arguments' size ("DllGetClassObject@12").
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(kind $<TARGET_PROPERTY:TYPE>)
        add_link_options($<$<OR:$<STREQUAL:${kind},SHARED_LIBRARY>,$<STREQUAL:${kind},MODULE_LIBRARY>>:LINKER:--kill-at>)
        unset(kind)
    endif()
    set(CMAKE_SHARED_LIBRARY_PREFIX "")
    set(CMAKE_SHARED_MODULE_PREFIX "")
    # A private run is shown the tests' programs and the stand-ins that they start, all built below tests/.
    set(CMAKE_CROSSCOMPILING_EMULATOR env KOV_TEST_BUILD=${PROJECT_BINARY_DIR}/tests ${PROJECT_SOURCE_DIR}/scripts/wine
        --private)
else()
    add_link_options(-fuse-ld=lld)
endif()

if(KOV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    if(NOT WIN32)
        # The checkers' data runs to tens of megabytes a program; a position-dependent program needs no
        # relocation for it at start-up, which makes each test program about a third smaller on disk.
        add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
    endif()
endif()
if(KOV_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
