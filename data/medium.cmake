# The installation medium, written whole to build/<kind>/medium: the readable files of
# data/medium/, the setup program as "setup.exe" and the installer library as "prninst.dll",
# each under its Windows name, and the rendering module compressed as a Windows medium stores
# it ("Driver\x64\dorvkzim.dl_", SZDD by Debian's mscompress). Tests and the demo see it as
# drive d: of their state directory.
set(MEDIUM_DIR ${CMAKE_BINARY_DIR}/medium)
file(GLOB MEDIUM_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/medium/*)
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
add_custom_target(medium ALL DEPENDS ${MEDIUM_OUTPUTS} ${MEDIUM_DIR}/setup.exe ${MEDIUM_DIR}/prninst.dll
                                     ${MEDIUM_DRIVER_DIR}/dorvkzim.dl_)
