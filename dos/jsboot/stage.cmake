# Gathers the DOS program's boot library in `stage`/jsboot: the shared one, the DOS program's
# own boot scripts beside it, and the printer helpers at the end of func.js.
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")
file(COPY "${shared}/" DESTINATION "${stage}/jsboot" PATTERN "CMakeLists.txt" EXCLUDE)
file(COPY "${own}/3dfx.js" DESTINATION "${stage}/jsboot")
file(READ "${own}/lpt.js" printer_helpers)
file(APPEND "${stage}/jsboot/func.js" "${printer_helpers}")
