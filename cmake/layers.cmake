# A layer is a static library of every source in its folder; what it may use is named here, so
# that the build shows the direction of the arrows between layers.
function(kaxo_layer name folder)
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A plug-in module: the layer kaxo_NAME of every source in plugins/NAME.dxelib, whose headers
# are included as "NAME.dxelib/header.h".
function(kaxo_plugin name)
    kaxo_layer(kaxo_${name} plugins/${name}.dxelib ${ARGN})
    target_include_directories(kaxo_${name} PUBLIC "${PROJECT_SOURCE_DIR}/plugins")
endfunction()
