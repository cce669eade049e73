# Host code is chosen by file name, so that moving code behind the platform
# boundary needs no change to the build: a source named *_posix.cpp (a test
# *_posix_test.cpp) is built only for POSIX hosts, one named *_win.cpp
# (*_win_test.cpp) only for Windows; every other source builds for both.

set(lstchk_posix_only "_posix(_test)?\\.cpp$")
set(lstchk_windows_only "_win(_test)?\\.cpp$")

# Splits the files into out_kept, those that match the regular expression,
# and out_left, the rest.
function(lstchk_split_files out_kept out_left regex)
  set(kept)
  set(left)
  foreach(file IN LISTS ARGN)
    if(file MATCHES "${regex}")
      list(APPEND kept ${file})
    else()
      list(APPEND left ${file})
    endif()
  endforeach()
  set(${out_kept} ${kept} PARENT_SCOPE)
  set(${out_left} ${left} PARENT_SCOPE)
endfunction()

# Splits the files into those built for this host (out_kept) and those that
# belong to the other host only (out_other).
function(lstchk_host_files out_kept out_other)
  if(WIN32)
    set(other_host "${lstchk_posix_only}")
  else()
    set(other_host "${lstchk_windows_only}")
  endif()
  lstchk_split_files(other kept "${other_host}" ${ARGN})
  set(${out_kept} ${kept} PARENT_SCOPE)
  set(${out_other} ${other} PARENT_SCOPE)
endfunction()
