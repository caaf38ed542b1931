# Every library has its own include roots, staged in the build folder: a
# public one holding only its public headers and a private one for the rest,
# each header linked there under its path in the tree ("platform/pc/pc.h").
# There is no root for the whole tree, so a source or header sees exactly
# the public roots of what its target links (and its own private root): an
# include that reaches past the layers fails the build.
#
# drevin_public_headers(<library> <header>...)
#   Stages the library's public headers and makes their root its PUBLIC
#   (for an interface library INTERFACE) include directory.
# drevin_check_headers(<library> <header>...)
#   The same, and checks in the build ("all", as <library>_headers) that each
#   header compiles on its own with only what the library links.
# drevin_private_headers(<library> <header>...)
#   Stages the headers only the library's own sources include, as its
#   PRIVATE include directory.
# drevin_white_box(<test target> <library>)
#   Gives a test the private root of the one library it looks inside.

function(_drevin_stage root)
  file(REMOVE_RECURSE ${root})
  foreach(header IN LISTS ARGN)
    get_filename_component(absolute ${header} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    get_filename_component(folder ${root}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${absolute} ${root}/${relative} SYMBOLIC)
  endforeach()
endfunction()

function(drevin_public_headers library)
  set(root ${CMAKE_BINARY_DIR}/include/${library})
  _drevin_stage(${root} ${ARGN})
  get_target_property(type ${library} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${library} INTERFACE ${root})
  else()
    target_include_directories(${library} PUBLIC ${root})
  endif()
  set(headers)
  foreach(header IN LISTS ARGN)
    get_filename_component(absolute ${header} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    list(APPEND headers ${relative})
  endforeach()
  set_property(TARGET ${library} PROPERTY DREVIN_PUBLIC_HEADERS ${headers})
endfunction()

function(drevin_check_headers library)
  drevin_public_headers(${library} ${ARGN})
  set(check ${CMAKE_BINARY_DIR}/header_check/${library})
  file(REMOVE_RECURSE ${check})
  set(sources)
  get_target_property(headers ${library} DREVIN_PUBLIC_HEADERS)
  foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${check}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${library}_headers OBJECT ${sources})
  # Only what the library gives those that link it: its public root and the
  # public roots (and usage requirements) of what it links publicly.
  target_link_libraries(${library}_headers PRIVATE ${library})
endfunction()

function(drevin_private_headers library)
  set(root ${CMAKE_BINARY_DIR}/private/${library})
  _drevin_stage(${root} ${ARGN})
  target_include_directories(${library} PRIVATE ${root})
  set_property(TARGET ${library} PROPERTY DREVIN_PRIVATE_ROOT ${root})
endfunction()

function(drevin_white_box test library)
  target_include_directories(${test} PRIVATE $<TARGET_PROPERTY:${library},DREVIN_PRIVATE_ROOT>)
endfunction()
