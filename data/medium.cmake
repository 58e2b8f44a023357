# The installation medium, written whole to build/<kind>/medium: the readable files of
# data/medium/, the setup program as "setup.exe" and the installer library as "prninst.dll",
# each under its Windows name, and in "Driver\x64" our driver's INF (data/medium_driver/x64)
# with every file it names, the rendering module compressed as a Windows medium stores it
# ("dorvkzim.dl_", SZDD by Debian's mscompress). Tests and the demo see it as drive d: of their
# state directory.
set(MEDIUM_DIR ${CMAKE_BINARY_DIR}/medium)
file(GLOB MEDIUM_SOURCES LIST_DIRECTORIES false CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/medium/*)
set(MEDIUM_OUTPUTS)
foreach(source IN LISTS MEDIUM_SOURCES)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${MEDIUM_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${MEDIUM_DIR}/${name}
                     DEPENDS ${source} VERBATIM)
  list(APPEND MEDIUM_OUTPUTS ${MEDIUM_DIR}/${name})
endforeach()
add_custom_command(OUTPUT ${MEDIUM_DIR}/setup.exe ${MEDIUM_DIR}/prninst.dll
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${MEDIUM_DIR}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:setup_program> ${MEDIUM_DIR}/setup.exe
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:prninst> ${MEDIUM_DIR}/prninst.dll
                   DEPENDS setup_program prninst VERBATIM)
find_program(MSCOMPRESS_PROGRAM mscompress REQUIRED)
set(MEDIUM_DRIVER_DIR ${MEDIUM_DIR}/Driver/x64)
add_custom_command(OUTPUT ${MEDIUM_DRIVER_DIR}/dorvkzim.dl_
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${MEDIUM_DRIVER_DIR}
                   COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:dorvkzim> ${MEDIUM_DRIVER_DIR}/dorvkzim.dll
                   COMMAND ${MSCOMPRESS_PROGRAM} ${MEDIUM_DRIVER_DIR}/dorvkzim.dll
                   COMMAND ${CMAKE_COMMAND} -E rename ${MEDIUM_DRIVER_DIR}/dorvkzim.dll_ ${MEDIUM_DRIVER_DIR}/dorvkzim.dl_
                   COMMAND ${CMAKE_COMMAND} -E rm ${MEDIUM_DRIVER_DIR}/dorvkzim.dll
                   DEPENDS dorvkzim VERBATIM)
# The driver's other files: its modules and libraries under their ".dll" names, its data as built.
set(MEDIUM_DRIVER_MODULES dorvkziu dorvkkdm dorvkzis dorvkzil colour_library render_engine jobctl_strings device_access)
set(MEDIUM_DRIVER_DATA dorvkzir.xrs DVC5200.DDD DVCBASE.DDD DVCBASE.cfg DVC52RES.STR DVC52EXT.STR DVC52VLX.ICC)
set(MEDIUM_DRIVER_OUTPUTS ${MEDIUM_DRIVER_DIR}/dorvkz.inf)
add_custom_command(OUTPUT ${MEDIUM_DRIVER_DIR}/dorvkz.inf
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${MEDIUM_DRIVER_DIR}
                   COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/medium_driver/x64/dorvkz.inf ${MEDIUM_DRIVER_DIR}/dorvkz.inf
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/medium_driver/x64/dorvkz.inf VERBATIM)
# A module's medium name comes from its target, so each copy is marked done beside the medium.
set(MEDIUM_STAMP_DIR ${CMAKE_BINARY_DIR}/medium_stamps)
foreach(module IN LISTS MEDIUM_DRIVER_MODULES)
  add_custom_command(OUTPUT ${MEDIUM_STAMP_DIR}/${module}.copied
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${MEDIUM_DRIVER_DIR} ${MEDIUM_STAMP_DIR}
                     COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module}> ${MEDIUM_DRIVER_DIR}/$<TARGET_FILE_BASE_NAME:${module}>.dll
                     COMMAND ${CMAKE_COMMAND} -E touch ${MEDIUM_STAMP_DIR}/${module}.copied
                     DEPENDS ${module} VERBATIM)
  list(APPEND MEDIUM_DRIVER_OUTPUTS ${MEDIUM_STAMP_DIR}/${module}.copied)
endforeach()
foreach(file IN LISTS MEDIUM_DRIVER_DATA)
  add_custom_command(OUTPUT ${MEDIUM_DRIVER_DIR}/${file}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${MEDIUM_DRIVER_DIR}
                     COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/bin/${file} ${MEDIUM_DRIVER_DIR}/${file}
                     DEPENDS ${CMAKE_BINARY_DIR}/bin/${file} VERBATIM)
  list(APPEND MEDIUM_DRIVER_OUTPUTS ${MEDIUM_DRIVER_DIR}/${file})
endforeach()
add_custom_target(medium ALL DEPENDS ${MEDIUM_OUTPUTS} ${MEDIUM_DIR}/setup.exe ${MEDIUM_DIR}/prninst.dll
                                     ${MEDIUM_DRIVER_DIR}/dorvkzim.dl_ ${MEDIUM_DRIVER_OUTPUTS})
add_dependencies(medium model_data colour_library_profile resource_module)
