# cmake -DBUILD_DIR=<build folder> -DPROBE=<probe> -DHEADER=<included header> -P crossing_refused.cmake
# <probe>_allowed must build and <probe>_refused must fail on the include.
function(build target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

build(${PROBE}_allowed status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe does not build even with the library it includes linked:\n${out}")
endif()
build(${PROBE}_refused status out)
if(status EQUAL 0)
  message(FATAL_ERROR "a source included ${HEADER} past the layers and the build took it")
endif()
# gcc: "platform/pc/pc.h: No such file or directory"; clang: "'platform/pc/pc.h' file not found".
string(REPLACE "." "\\." header_pattern "${HEADER}")
if(NOT out MATCHES "${header_pattern}'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "the build failed, but not for the include:\n${out}")
endif()
