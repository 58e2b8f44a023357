# The installation medium, written whole to build/<kind>/medium: the readable files of
# data/medium/, the setup program as "setup.exe" and the installer library as "prninst.dll",
# each under its Windows name. Tests and the demo see it as drive d: of their state directory.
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
add_custom_target(medium ALL DEPENDS ${MEDIUM_OUTPUTS} ${MEDIUM_DIR}/setup.exe ${MEDIUM_DIR}/prninst.dll)
