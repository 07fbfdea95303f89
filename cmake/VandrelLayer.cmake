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
    # Each layer folder with its target, for the check of the README's layout
    # table (tests/layers/ReadmeLayout.cmake).
    set_property(GLOBAL APPEND PROPERTY VANDREL_LAYER_FOLDERS "${dir}=${L_NAME}")
    get_filename_component(parent ${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${inc}/${parent})
    if(NOT EXISTS ${inc}/${dir})
      file(CREATE_LINK ${vandrel_SOURCE_DIR}/${dir} ${inc}/${dir} SYMBOLIC)
    endif()
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${vandrel_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
    # Each folder that holds sources, for the link of each folder alone
    # (tests/layers/LinkEachFolder.cmake).
    foreach(source ${found})
      file(RELATIVE_PATH folder ${vandrel_SOURCE_DIR} ${source})
      get_filename_component(folder ${folder} DIRECTORY)
      get_property(known GLOBAL PROPERTY VANDREL_FOLDER_LAYER_${folder} SET)
      if(NOT known)
        set_property(GLOBAL PROPERTY VANDREL_FOLDER_LAYER_${folder} ${L_NAME})
        set_property(GLOBAL APPEND PROPERTY VANDREL_FOLDERS ${folder})
        # Its objects, as the build names them below the target's folder
        # (with a "./" in between).
        file(RELATIVE_PATH inside ${CMAKE_CURRENT_SOURCE_DIR} ${vandrel_SOURCE_DIR}/${folder})
        string(REPLACE "../" "__/" inside "${inside}")
        if(inside)
          set(inside "${inside}/")
        endif()
        string(REPLACE "." "\\." pattern "/${L_NAME}.dir/(./)?${inside}")
        set_property(GLOBAL PROPERTY VANDREL_FOLDER_OBJECTS_${folder} "${pattern}[^/]+\\.o$")
      endif()
    endforeach()
  endforeach()
  if(NOT sources)
    # A layer whose folders have no sources yet still builds and links.
    set(stub ${vandrel_BINARY_DIR}/layer-stubs/${L_NAME}.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// The ${L_NAME} layer has no sources yet.\n")
    endif()
    set(sources ${stub})
  endif()
  # Each layer with the layers it links, for the heights in the README's
  # layout table.
  list(JOIN L_DEPS " " deps_text)
  set_property(GLOBAL APPEND PROPERTY VANDREL_LAYER_DEPS "${L_NAME}:${deps_text}")
  add_library(${L_NAME} STATIC ${sources})
  target_include_directories(${L_NAME} PUBLIC ${inc})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPS} ${L_LIBS})
  # The outside libraries alone, named where they were found, for the link of
  # each folder alone.
  add_library(${L_NAME}_outside INTERFACE)
  target_link_libraries(${L_NAME}_outside INTERFACE ${L_LIBS})
  set(VANDREL_LAYERS ${VANDREL_LAYERS} ${L_NAME} CACHE INTERNAL "")
endfunction()

# vandrel_folder_objects(<folder> <regex>): objects that a layer builds from
# sources outside its folders (generated ones) count as the folder's.
function(vandrel_folder_objects folder regex)
  get_property(pattern GLOBAL PROPERTY VANDREL_FOLDER_OBJECTS_${folder})
  set_property(GLOBAL PROPERTY VANDREL_FOLDER_OBJECTS_${folder} "(${pattern})|(${regex})")
endfunction()
