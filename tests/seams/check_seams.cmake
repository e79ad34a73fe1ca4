# cmake -DCOMPILER=... -DPROBES=... -DDECODERS_INCLUDES=a|b -DCORE_INCLUDES=a|b -P check_seams.cmake
set(failures 0)

# compile(<includes> <probe> <expect>): expect "compiles", or a header name
# that must be reported missing.
function(compile includes probe expect)
  string(REPLACE "|" ";" dirs "${includes}")
  set(flags)
  foreach(dir IN LISTS dirs)
    list(APPEND flags "-I${dir}")
  endforeach()
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${PROBES}/${probe}
                  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
  if(expect STREQUAL "compiles")
    if(result EQUAL 0)
      message(STATUS "ok: ${probe} compiles")
    else()
      message(SEND_ERROR "${probe} should compile:\n${errors}")
    endif()
  elseif(result EQUAL 0)
    message(SEND_ERROR "${probe} compiles, but ${expect} should be out of reach")
  elseif(errors MATCHES "${expect}" AND errors MATCHES "(No such file|file not found)")
    message(STATUS "ok: ${probe} cannot reach ${expect}")
  else()
    message(SEND_ERROR "${probe} fails for another reason than a missing ${expect}:\n${errors}")
  endif()
endfunction()

compile("${DECODERS_INCLUDES}" decoders_reach.cpp compiles)
compile("${DECODERS_INCLUDES}" decoders_engine.cpp "engine/player_engine.h")
compile("${CORE_INCLUDES}" core_reach.cpp compiles)
compile("${CORE_INCLUDES}" core_qt.cpp "QObject")
