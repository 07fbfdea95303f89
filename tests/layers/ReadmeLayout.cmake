# The layer folders and their targets as the vandrel_layer calls made them,
# one "<folder>=<target>" a line, for the test of the README's layout table.
get_property(layer_folders GLOBAL PROPERTY VANDREL_LAYER_FOLDERS)
list(JOIN layer_folders "\n" layer_folders_text)
set(layer_folders_file ${CMAKE_CURRENT_BINARY_DIR}/layers/layer-folders.txt)
file(CONFIGURE OUTPUT ${layer_folders_file} CONTENT "${layer_folders_text}\n" @ONLY)
target_compile_definitions(test_layers PRIVATE VANDREL_LAYER_FOLDERS="${layer_folders_file}")
