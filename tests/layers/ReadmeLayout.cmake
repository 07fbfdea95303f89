# The layer folders and their targets as the vandrel_layer calls made them,
# one "<folder>=<target>" a line, and each layer with the layers it links,
# one "<target>:<layer> <layer>..." a line, for the test of the README's
# layout table.
get_property(layer_folders GLOBAL PROPERTY VANDREL_LAYER_FOLDERS)
list(JOIN layer_folders "\n" layer_folders_text)
set(layer_folders_file ${CMAKE_CURRENT_BINARY_DIR}/layers/layer-folders.txt)
file(CONFIGURE OUTPUT ${layer_folders_file} CONTENT "${layer_folders_text}\n" @ONLY)
target_compile_definitions(test_layers PRIVATE VANDREL_LAYER_FOLDERS="${layer_folders_file}")
get_property(layer_deps GLOBAL PROPERTY VANDREL_LAYER_DEPS)
list(JOIN layer_deps "\n" layer_deps_text)
set(layer_deps_file ${CMAKE_CURRENT_BINARY_DIR}/layers/layer-deps.txt)
file(CONFIGURE OUTPUT ${layer_deps_file} CONTENT "${layer_deps_text}\n" @ONLY)
target_compile_definitions(test_layers PRIVATE VANDREL_LAYER_DEPS="${layer_deps_file}")
