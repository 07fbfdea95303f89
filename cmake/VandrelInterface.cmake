# The host interface of libvandrel.so: which symbols it exports, and how a
# host finds it, installed (find_package or pkg-config) or as a subdirectory
# of its own project.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The folders whose headers may mark names for export.
set(VANDREL_SOURCE_DIRS base core pdf presets variables certification)
# The Qt modules the installed headers include.
set(VANDREL_PUBLIC_QT Core Xml)
find_package(Qt6 REQUIRED COMPONENTS ${VANDREL_PUBLIC_QT})

# The version script exports the marked names and nothing else: template code
# of the standard library and Boost that the layers instantiate keeps default
# visibility and would otherwise leave the library too.
set(headers "")
foreach(dir ${VANDREL_SOURCE_DIRS})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${vandrel_SOURCE_DIR}/${dir}/*.h)
  list(APPEND headers ${found})
endforeach()
set(VANDREL_EXPORT_MAP ${vandrel_BINARY_DIR}/vandrel.map)
set(VANDREL_EXPORT_LIST ${vandrel_BINARY_DIR}/vandrel-exports.txt)
# Commas part the folders on the command line.
string(REPLACE ";" "," scan_dirs "${VANDREL_SOURCE_DIRS}")
set(scan_args -DVANDREL_SOURCE=${vandrel_SOURCE_DIR} -DVANDREL_DIRS=${scan_dirs})
add_custom_command(
  OUTPUT ${VANDREL_EXPORT_MAP} ${VANDREL_EXPORT_LIST}
  COMMAND ${CMAKE_COMMAND} ${scan_args} -DVANDREL_MAP=${VANDREL_EXPORT_MAP} -DVANDREL_LIST=${VANDREL_EXPORT_LIST}
          -P ${vandrel_SOURCE_DIR}/cmake/VandrelExports.cmake
  DEPENDS ${headers} ${vandrel_SOURCE_DIR}/cmake/VandrelExports.cmake
  COMMENT "Reading the exported names of the headers"
  VERBATIM)
add_custom_target(vandrel_exports DEPENDS ${VANDREL_EXPORT_MAP} ${VANDREL_EXPORT_LIST})
add_dependencies(vandrel vandrel_exports)
target_link_options(vandrel PRIVATE -Wl,--version-script=${VANDREL_EXPORT_MAP})
set_property(TARGET vandrel APPEND PROPERTY LINK_DEPENDS ${VANDREL_EXPORT_MAP})

add_library(vandrel::vandrel ALIAS vandrel)
target_include_directories(vandrel INTERFACE
  $<BUILD_INTERFACE:${vandrel_SOURCE_DIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/vandrel>)
target_compile_features(vandrel INTERFACE cxx_std_20)
foreach(module ${VANDREL_PUBLIC_QT})
  target_link_libraries(vandrel INTERFACE Qt6::${module})
endforeach()
# A sanitizer build needs its runtime in the host as well, loaded first.
set(sanitizer_link "")
if(VANDREL_SANITIZE)
  set(sanitizer_link -fsanitize=address,undefined)
  target_link_options(vandrel INTERFACE ${sanitizer_link})
endif()

# Installed: the versioned library, the headers of the marked names with the
# project headers they include, the CMake package and the pkg-config file.
set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vandrel)
install(TARGETS vandrel EXPORT vandrelTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(CODE "
  set(VANDREL_SOURCE \"${vandrel_SOURCE_DIR}\")
  set(VANDREL_DIRS \"${scan_dirs}\")
  set(VANDREL_INSTALL_INCLUDEDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}/vandrel\")
  include(\"${vandrel_SOURCE_DIR}/cmake/VandrelExports.cmake\")")
install(EXPORT vandrelTargets NAMESPACE vandrel:: DESTINATION ${config_dir})
configure_package_config_file(${vandrel_SOURCE_DIR}/cmake/vandrelConfig.cmake.in
  ${vandrel_BINARY_DIR}/vandrelConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${vandrel_BINARY_DIR}/vandrelConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${vandrel_BINARY_DIR}/vandrelConfig.cmake ${vandrel_BINARY_DIR}/vandrelConfigVersion.cmake
  DESTINATION ${config_dir})

# The pkg-config file finds the prefix from its own place, so that it holds
# wherever the prefix is given at install time.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_to_prefix /prefix/${pc_dir} /prefix)
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
set(pc_requires "")
foreach(module ${VANDREL_PUBLIC_QT})
  list(APPEND pc_requires Qt6${module})
endforeach()
list(JOIN pc_requires " " pc_requires)
list(JOIN sanitizer_link " " pc_link)
configure_file(${vandrel_SOURCE_DIR}/cmake/vandrel.pc.in ${vandrel_BINARY_DIR}/vandrel.pc @ONLY)
install(FILES ${vandrel_BINARY_DIR}/vandrel.pc DESTINATION ${pc_dir})
