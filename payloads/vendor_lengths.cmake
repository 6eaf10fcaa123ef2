# check_vendor_lengths(<carriage>)
# The limits (docs/vendor-payloads.md, "Limits"), checked from the lengths of
# the vendor's files as soon as they are named, before anything is checked
# under Wine or compressed: each file at most 2 GB, and carried as they are,
# the files together and the overlay's 104-byte header below 4 GiB. The build
# checks again (payload_check, payload_overlay) a file replaced since. With
# the zstd carriage the frames' lengths are known only once compressed; a set
# of files above 4 GiB gets a warning here and payload_overlay's check.
function(check_vendor_lengths carriage)
  set(total 104)
  set(listed "")
  foreach(pair "SETUP_PROGRAM_ARCHIVE|program archive" "SETUP_DATABASE_ARCHIVE|database archive"
               "SETUP_DRIVER_PACKAGE|driver package")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 var)
    list(GET pair 1 what)
    if(NOT ${var})
      continue()
    endif()
    get_filename_component(file "${${var}}" ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})
    file(SIZE "${file}" length)
    if(length GREATER 2147483647)
      message(FATAL_ERROR "The vendor ${what} ${file} is ${length} bytes, larger than 2 GB (2147483647 bytes), "
                          "the most the setup carries in one payload; see docs/vendor-payloads.md, \"Limits\".")
    endif()
    math(EXPR total "${total} + ${length}")
    string(APPEND listed "\n  ${what} ${file}: ${length} bytes")
  endforeach()
  if(total LESS 4294967296)
    return()
  endif()
  if(carriage STREQUAL as-is)
    message(FATAL_ERROR "The vendor's payloads carried as they are come to ${total} bytes with the overlay's "
                        "header:${listed}\nThe setup finds them by 32-bit offsets, so together they must stay "
                        "below 4 GiB (4294967296 bytes); see docs/vendor-payloads.md, \"Limits\".")
  endif()
  message(WARNING "The vendor's payloads come to ${total} bytes:${listed}\nThe setup carries them only if their "
                  "zstd frames together stay below 4 GiB (4294967296 bytes); the build knows that once they are "
                  "compressed, which takes some ten minutes of a core per GB. See docs/vendor-payloads.md, "
                  "\"Limits\".")
endfunction()

# Run on its own (the test vendor_lengths_refused):
#   cmake -DSETUP_PAYLOAD_CARRIAGE=as-is -DSETUP_PROGRAM_ARCHIVE=... -P vendor_lengths.cmake
if(CMAKE_SCRIPT_MODE_FILE)
  check_vendor_lengths("${SETUP_PAYLOAD_CARRIAGE}")
endif()
