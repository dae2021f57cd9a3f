# A DOS plug-in module: NAME.dxe in `folder`, a shared object that needs no library of its own.
# Every name it imports is bound by the program's module loader from the exported symbol tables,
# so it is built without the C and C++ runtimes and without sanitizers, and exports only what it
# marks for export (its init and shutdown functions). The target is called dxe_NAME.
function(kaxo_dxe_module name folder)
    set(target dxe_${name})
    add_library(${target} SHARED ${ARGN})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".dxe"
                          LIBRARY_OUTPUT_DIRECTORY "${folder}")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src"
                               "${PROJECT_SOURCE_DIR}/dos/platform" ${MUJS_INCLUDE_DIRS})
    target_compile_options(${target} PRIVATE -fno-sanitize=all -fvisibility=hidden -fno-exceptions
                           -fno-rtti -fno-stack-protector -fno-threadsafe-statics)
    target_link_options(${target} PRIVATE -fno-sanitize=all -nostdlib)
endfunction()
