# A layer is a static library of every source in its folder; what it may use is named here, so
# that the build shows the direction of the arrows between layers.
#
# Headers are included by their folder ("core/kaxo.h"). A layer does not see the whole source
# tree: it sees a folder of the build that links to its own source folders alone, and the same
# folders of the layers that it uses, so that a layer's include of a layer above it does not
# compile.
function(kaxo_headers name scope)
    set(root "${CMAKE_BINARY_DIR}/headers/${name}")
    foreach(folder ${ARGN})
        # Folders of src/ keep their path below it ("linux/net"); others their own name.
        if(folder MATCHES "^src/")
            string(REGEX REPLACE "^src/" "" path "${folder}")
        else()
            get_filename_component(path "${folder}" NAME)
        endif()
        get_filename_component(parent "${root}/${path}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${path}" SYMBOLIC)
    endforeach()
    target_include_directories(${name} ${scope} "${root}")
endfunction()

function(kaxo_layer name folder)
    file(GLOB sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
    add_library(${name} STATIC ${sources})
    kaxo_headers(${name} PUBLIC ${folder})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A plug-in module: the layer kaxo_NAME of every source in plugins/NAME.dxelib, whose headers
# are included as "NAME.dxelib/header.h".
function(kaxo_plugin name)
    kaxo_layer(kaxo_${name} plugins/${name}.dxelib ${ARGN})
    target_include_directories(kaxo_${name} PUBLIC "${PROJECT_SOURCE_DIR}/plugins")
endfunction()
