# drevin_check_headers(<library> <header>...)
#
# Names the library's public headers and checks, in the build, that each one
# compiles on its own with only what the library declares: a generated .cpp
# per header that includes just that header, compiled with an include root
# that holds only the headers of the library and of the libraries it links
# publicly (transitively), never the whole source tree. A header that leans
# on an include it does not make, or on a library the target does not link,
# then fails the build. Libraries without checked headers are no layer to
# lean on: their headers are not in the root.
#
# The check runs once every directory is read (so a library may link ones
# defined later) and builds as part of "all", as <library>_headers.

function(drevin_check_headers library)
  set(headers)
  foreach(header IN LISTS ARGN)
    get_filename_component(absolute ${header} ABSOLUTE)
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    list(APPEND headers ${relative})
  endforeach()
  set_property(TARGET ${library} PROPERTY DREVIN_PUBLIC_HEADERS ${headers})
  # A deferred call reads its arguments when it runs: hand over the name now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _drevin_header_check [[${library}]])")
endfunction()

# The library and every library it links publicly, once each.
function(_drevin_public_closure library out)
  set(seen ${${out}})
  if(NOT TARGET ${library} OR library IN_LIST seen)
    return()
  endif()
  list(APPEND seen ${library})
  get_target_property(links ${library} INTERFACE_LINK_LIBRARIES)
  if(links)
    foreach(link IN LISTS links)
      if(NOT link MATCHES "^\\$<")  # $<LINK_ONLY:...>: a private link
        _drevin_public_closure(${link} seen)
      endif()
    endforeach()
  endif()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_drevin_header_check library)
  set(root ${CMAKE_BINARY_DIR}/header_check/${library})
  file(REMOVE_RECURSE ${root})
  set(closure)
  _drevin_public_closure(${library} closure)
  foreach(target IN LISTS closure)
    get_target_property(staged ${target} DREVIN_PUBLIC_HEADERS)
    if(staged)
      foreach(header IN LISTS staged)
        get_filename_component(folder ${root}/include/${header} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${root}/include/${header} SYMBOLIC)
      endforeach()
    endif()
  endforeach()
  set(sources)
  get_target_property(own ${library} DREVIN_PUBLIC_HEADERS)
  foreach(header IN LISTS own)
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${root}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${library}_headers OBJECT ${sources})
  # Only the staged root: not the source tree every target sees.
  set_property(TARGET ${library}_headers PROPERTY INCLUDE_DIRECTORIES ${root}/include)
  # The library's usage requirements (third-party include folders, definitions).
  target_link_libraries(${library}_headers PRIVATE ${library})
endfunction()
