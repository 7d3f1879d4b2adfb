# ov_check_supported_dump(): checks the supported dump's build settings and stores the
# digests upper-case. The size is decimal digits (at most 19, so that it fits 64 bits);
# each digest is empty (no supported dump) or exactly 64 / 40 hex digits in either case.
# A malformed value stops the configure step: a build with it would refuse every disc.
function(ov_check_supported_dump)
  if(NOT OV_SUPPORTED_DUMP_SIZE MATCHES "^[0-9]+$" OR OV_SUPPORTED_DUMP_SIZE MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")
    message(FATAL_ERROR "OV_SUPPORTED_DUMP_SIZE must be the dump's size in bytes (decimal digits only), "
                        "not \"${OV_SUPPORTED_DUMP_SIZE}\".")
  endif()
  foreach(pair "SHA256;64" "SHA1;40")
    list(GET pair 0 name)
    list(GET pair 1 digits)
    set(value "${OV_SUPPORTED_DUMP_${name}}")
    string(LENGTH "${value}" length)
    if(NOT value STREQUAL "" AND (NOT length EQUAL digits OR NOT value MATCHES "^[0-9A-Fa-f]+$"))
      message(FATAL_ERROR "OV_SUPPORTED_DUMP_${name} must be exactly ${digits} hex digits, not \"${value}\".")
    endif()
    string(TOUPPER "${value}" upper)
    if(NOT upper STREQUAL value)
      get_property(help CACHE OV_SUPPORTED_DUMP_${name} PROPERTY HELPSTRING)
      set(OV_SUPPORTED_DUMP_${name} "${upper}" CACHE STRING "${help}" FORCE)
    endif()
    set(OV_SUPPORTED_DUMP_${name} "${upper}" PARENT_SCOPE)
  endforeach()
endfunction()

# Run as a script (cmake -D... -P SupportedDump.cmake), it checks the given values and
# prints the stored ones.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  if(NOT DEFINED OV_SUPPORTED_DUMP_SIZE)
    set(OV_SUPPORTED_DUMP_SIZE 0)
  endif()
  ov_check_supported_dump()
  message(STATUS "size=${OV_SUPPORTED_DUMP_SIZE} sha256=${OV_SUPPORTED_DUMP_SHA256} sha1=${OV_SUPPORTED_DUMP_SHA1}")
endif()
