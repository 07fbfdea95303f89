# vandrel_layer(NAME <target> DIRS <folders...> [DEPS <layers...>] [LIBS <libs...>])
#
# Builds one layer from every .cpp below its folders. Each layer publishes an
# include root of its own that holds only its folders, so a header of a layer
# that is not linked cannot be found: an include against the layer order fails
# the build.
set(VANDREL_LAYERS "" CACHE INTERNAL "")

function(vandrel_layer)
  cmake_parse_arguments(L "" "NAME" "DIRS;DEPS;LIBS" ${ARGN})
  set(inc ${vandrel_BINARY_DIR}/include/${L_NAME})
  set(sources "")
  foreach(dir ${L_DIRS})
    get_filename_component(parent ${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${inc}/${parent})
    if(NOT EXISTS ${inc}/${dir})
      file(CREATE_LINK ${vandrel_SOURCE_DIR}/${dir} ${inc}/${dir} SYMBOLIC)
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${vandrel_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # A layer whose folders have no sources yet still builds and links.
    set(stub ${vandrel_BINARY_DIR}/layer-stubs/${L_NAME}.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// The ${L_NAME} layer has no sources yet.\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${inc})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} ${L_LIBS})
  set(VANDREL_LAYERS ${VANDREL_LAYERS} ${L_NAME} CACHE INTERNAL "")
endfunction()
