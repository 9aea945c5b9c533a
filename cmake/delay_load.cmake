# kov::odbc, the ODBC driver manager. On Windows it is loaded at its first call rather than at the program's start, so
# that a program that opens no data source never loads it: the linker's delay-load import library, made from the
# toolchain's own import library, takes the place of the usual one.
if(NOT WIN32)
    kov_import(odbc LINK odbc)
    return()
endif()

find_library(KOV_ODBC_IMPORTS odbc32 REQUIRED)
set(delay_folder ${PROJECT_BINARY_DIR}/delay_load)
set(odbc_definitions ${delay_folder}/odbc32.def)
set(odbc_delay_library ${delay_folder}/libodbc32_delay.a)
if(NOT EXISTS ${odbc_delay_library})
    file(MAKE_DIRECTORY ${delay_folder})
    execute_process(COMMAND ${CMAKE_NM} ${KOV_ODBC_IMPORTS} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    # The 32-bit names carry a leading underscore and their arguments' size ("SQLFetch@4").
    string(REGEX MATCHALL "__imp__?SQL[A-Za-z0-9@]+" entries "${symbols}")
    list(TRANSFORM entries REPLACE "^__imp__?" "")
    list(REMOVE_DUPLICATES entries)
    list(JOIN entries "\n" exports)
    file(WRITE ${odbc_definitions} "LIBRARY ODBC32.dll\nEXPORTS\n${exports}\n")
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL i686)
        set(undecorated --kill-at)
    else()
        set(undecorated)
    endif()
    execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${odbc_definitions} --output-delaylib ${odbc_delay_library}
                            --dllname ODBC32.dll ${undecorated} COMMAND_ERROR_IS_FATAL ANY)
endif()
kov_import(odbc LINK ${odbc_delay_library})
