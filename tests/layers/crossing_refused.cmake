# cmake -DBUILD_DIR=<build folder> -P crossing_refused.cmake
function(build target result output)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result} ${status} PARENT_SCOPE)
  set(${output} "${out}" PARENT_SCOPE)
endfunction()

build(layer_crossing_allowed status out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the probe does not build even with the PC linked:\n${out}")
endif()
build(layer_crossing_refused status out)
if(status EQUAL 0)
  message(FATAL_ERROR "a codec library's source included platform/pc/pc.h and the build took it")
endif()
# gcc: "platform/pc/pc.h: No such file or directory"; clang: "'platform/pc/pc.h' file not found".
if(NOT out MATCHES "platform/pc/pc\\.h'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "the build failed, but not for the include:\n${out}")
endif()
