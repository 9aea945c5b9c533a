# The test tool's agent library for the tests and the benchmarks, played by a stand-in that records what it is given
# (assist_full) and by one that lacks an entry (assist_partial). Both are named assist.dll, each in a folder of its own.
if(TARGET assist_full)
    return()
endif()
foreach(variant full partial)
    add_library(assist_${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/assist.cpp)
    set_target_properties(assist_${variant} PROPERTIES PREFIX "" OUTPUT_NAME assist
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/assist_${variant}
                          ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/assist_${variant})
    target_link_options(assist_${variant} PRIVATE -static)
endforeach()
target_compile_definitions(assist_partial PRIVATE KOV_ASSIST_PARTIAL)
