# Rewrites the 32-bit import library so that callers keep the window procedure's decorated symbol while the DLL is
# asked for the plain name that it exports. Run with DEF, DLLTOOL, DLL_NAME and LIBRARY set.
file(READ "${DEF}" exports)
string(REGEX REPLACE "([A-Za-z_][A-Za-z0-9_]*) = ([A-Za-z_][A-Za-z0-9_]*@[0-9]+)" "\\2" exports "${exports}")
file(WRITE "${DEF}.decorated" "${exports}")
execute_process(COMMAND "${DLLTOOL}" --kill-at --input-def "${DEF}.decorated" --dllname "${DLL_NAME}"
                        --output-lib "${LIBRARY}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "dlltool could not write ${LIBRARY}")
endif()
