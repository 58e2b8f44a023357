# Resource containers from readable sources (the `rescomp` tool of platform/rescomp).
#
# package_resource_file(NAME <target> SOURCE <source> OUTPUT <file> [SEARCH <folders>]
# [DEPENDS <files>]): builds <file> (a data module such as "dorvkzir.xrs") at build time, as
# part of `all`. Files the source names are looked for beside it, then in the SEARCH folders;
# DEPENDS names the files the build makes for it.
# package_embed_resources(TARGET <target> SOURCE <source> [SEARCH <folders>] [DEPENDS <files>]):
# compiles the source into the code module <target>, whose LoadStringW and FindResourceW then
# find these resources; SEARCH and DEPENDS as above.
function(package_resource_file)
  cmake_parse_arguments(R "" "NAME;SOURCE;OUTPUT" "SEARCH;DEPENDS" ${ARGN})
  set(search)
  foreach(folder ${R_SEARCH})
    list(APPEND search -I ${folder})
  endforeach()
  add_custom_command(OUTPUT ${R_OUTPUT}
    COMMAND rescomp ${search} ${R_SOURCE} ${R_OUTPUT}
    DEPENDS rescomp ${R_SOURCE} ${R_DEPENDS}
    COMMENT "Compiling resources ${R_OUTPUT}")
  add_custom_target(${R_NAME} ALL DEPENDS ${R_OUTPUT})
endfunction()

function(package_embed_resources)
  cmake_parse_arguments(R "" "TARGET;SOURCE" "SEARCH;DEPENDS" ${ARGN})
  get_filename_component(stem ${R_SOURCE} NAME_WE)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/${R_TARGET}_${stem}_resources.cpp)
  set(search)
  foreach(folder ${R_SEARCH})
    list(APPEND search -I ${folder})
  endforeach()
  add_custom_command(OUTPUT ${generated}
    COMMAND rescomp --embed ${search} ${R_SOURCE} ${generated}
    DEPENDS rescomp ${R_SOURCE} ${R_DEPENDS}
    COMMENT "Embedding resources ${R_SOURCE}")
  target_sources(${R_TARGET} PRIVATE ${generated})
endfunction()
