# Links the objects of each source folder alone, as a shared library with
# -Wl,--no-undefined, against only the folders that cmake/IncludeEdges.txt
# lets it reach (its edges, and theirs in turn) and the outside libraries of
# their layers. A folder that calls what only a folder outside its reach
# defines (a function declared in its own or an allowed header but defined
# above it) fails the build, which the include check cannot see.
#
# Each folder's objects are also packed into an archive of their own, which
# the links of the folders above it pull from as they need.

set(edge_list ${PROJECT_SOURCE_DIR}/cmake/IncludeEdges.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${edge_list})
get_property(folders GLOBAL PROPERTY VANDREL_FOLDERS)

# The edges, from folder to folder: a line for one file counts for its folder.
file(STRINGS ${edge_list} lines)
foreach(line ${lines})
  string(REGEX REPLACE "#.*" "" line "${line}")
  if(NOT line MATCHES "^[ \t]*([^ \t]+)[ \t]+->[ \t]+([^ \t]+)")
    continue()
  endif()
  set(from ${CMAKE_MATCH_1})
  set(to ${CMAKE_MATCH_2})
  if(from MATCHES "\\.(h|cpp)$")
    get_filename_component(from ${from} DIRECTORY)
  endif()
  string(MAKE_C_IDENTIFIER "${from}" from_id)
  list(APPEND reach_${from_id} ${to})
endforeach()

# The fastest linker at hand; only these links use it.
include(CheckLinkerFlag)
set(link_check_linker "")
foreach(linker lld gold)
  check_linker_flag(CXX -fuse-ld=${linker} VANDREL_HAVE_LD_${linker})
  if(VANDREL_HAVE_LD_${linker})
    set(link_check_linker -fuse-ld=${linker})
    break()
  endif()
endforeach()

# The folders whose headers declare Qt objects: the meta-object code that a
# layer's moc build makes for them counts as theirs.
foreach(folder ${folders})
  get_property(layer GLOBAL PROPERTY VANDREL_FOLDER_LAYER_${folder})
  get_target_property(moc ${layer} AUTOMOC)
  if(NOT moc)
    continue()
  endif()
  file(GLOB headers ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    file(STRINGS ${header} qt REGEX "Q_OBJECT|Q_GADGET" LIMIT_COUNT 1)
    if(qt)
      vandrel_folder_objects(${folder} "/${layer}_autogen/")
      break()
    endif()
  endforeach()
endforeach()

set(checks "")
foreach(folder ${folders})
  string(MAKE_C_IDENTIFIER "${folder}" id)
  get_property(layer GLOBAL PROPERTY VANDREL_FOLDER_LAYER_${folder})
  get_property(pattern GLOBAL PROPERTY VANDREL_FOLDER_OBJECTS_${folder})
  set(objects_${id} "$<FILTER:$<TARGET_OBJECTS:${layer}>,INCLUDE,${pattern}>")
  add_library(folder_${id} STATIC ${objects_${id}})
  set_target_properties(folder_${id} PROPERTIES LINKER_LANGUAGE CXX EXCLUDE_FROM_ALL ON)
endforeach()

foreach(folder ${folders})
  string(MAKE_C_IDENTIFIER "${folder}" id)
  # Every folder the edges reach from this one.
  set(reached "")
  set(queue ${reach_${id}})
  while(queue)
    list(POP_FRONT queue next)
    if(next IN_LIST reached OR next STREQUAL folder)
      continue()
    endif()
    list(APPEND reached ${next})
    string(MAKE_C_IDENTIFIER "${next}" next_id)
    list(APPEND queue ${reach_${next_id}})
  endwhile()
  get_property(layer GLOBAL PROPERTY VANDREL_FOLDER_LAYER_${folder})
  set(archives "")
  set(outside ${layer}_outside)
  foreach(other ${reached})
    string(MAKE_C_IDENTIFIER "${other}" other_id)
    # A reached folder without sources has nothing to link.
    if(TARGET folder_${other_id})
      list(APPEND archives folder_${other_id})
      get_property(other_layer GLOBAL PROPERTY VANDREL_FOLDER_LAYER_${other})
      list(APPEND outside ${other_layer}_outside)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES outside)
  add_library(linkalone_${id} SHARED ${objects_${id}})
  set_target_properties(linkalone_${id} PROPERTIES LINKER_LANGUAGE CXX EXCLUDE_FROM_ALL ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/layers/linkalone)
  if(archives)
    string(REPLACE ";" "," group "${archives}")
    target_link_libraries(linkalone_${id} PRIVATE "$<LINK_GROUP:RESCAN,${group}>")
  endif()
  target_link_libraries(linkalone_${id} PRIVATE ${outside})
  # Only the link matters: no debug sections in these libraries.
  target_link_options(linkalone_${id} PRIVATE -Wl,--no-undefined -Wl,--strip-debug ${link_check_linker})
  list(APPEND checks linkalone_${id})
endforeach()

# The test program of the layers is built only when every folder links alone.
add_custom_target(link_each_folder)
add_dependencies(link_each_folder ${checks})
add_dependencies(test_layers link_each_folder)
