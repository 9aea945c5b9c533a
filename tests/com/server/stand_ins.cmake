# Stand-ins of the system's mail components for the tests and the benchmarks, which record what they are given:
# two messaging libraries named mapi32.dll (a complete one, and one lacking an entry) and CDO's two classes.
if(TARGET mapi_standin)
    return()
endif()
foreach(variant mapi_standin mapi_standin_partial)
    add_library(${variant} SHARED ${CMAKE_CURRENT_LIST_DIR}/mapi_standin.cpp)
    target_link_options(${variant} PRIVATE -static)
    set_target_properties(${variant} PROPERTIES PREFIX "" OUTPUT_NAME mapi32
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${variant}
                          ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${variant})
endforeach()
target_compile_definitions(mapi_standin_partial PRIVATE KOV_LACKS_RESOLVE_NAME)

add_library(cdo_standin SHARED ${CMAKE_CURRENT_LIST_DIR}/cdo_standin.cpp)
# The system's data-access header holds declarations that pass only leniently.
target_compile_options(cdo_standin PRIVATE -fpermissive)
target_link_libraries(cdo_standin PRIVATE ole32 oleaut32 uuid)
target_link_options(cdo_standin PRIVATE -static)
set_target_properties(cdo_standin PROPERTIES PREFIX "")
