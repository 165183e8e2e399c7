# The order of lingu's functions in its program file. A process maps the
# pages of its program as it runs their code, and the kernel maps the
# neighbours of every page it reads in as well: with the functions in the
# order the archives happen to give, a check of one word runs code spread
# over most of the program's 3 MB, and these pages are most of the
# process's resident size. The functions a check runs are placed first,
# together, in the order of the instructions they run (the hottest
# first, which also keeps the per-word path dense in the instruction cache),
# those only pipe mode, check, hyphenate and proposals run after them.
#
# cmake/lingu-function-order.sh writes the list from a run of the built
# program; a function missing from it (new, renamed) only goes back to
# where the archives put it. The list needs LLD's --symbol-ordering-file;
# without LLD, or in the sanitizer builds, the program links as before.
include(CheckLinkerFlag)
set(LINGU_FUNCTION_ORDER "${CMAKE_CURRENT_LIST_DIR}/lingu-function-order.txt")
if(NOT LINGU_SANITIZE AND NOT LINGU_THREAD_SANITIZE AND NOT LINGU_FUZZERS)
  check_linker_flag(CXX "-fuse-ld=lld" LINGU_HAVE_LLD)
endif()

function(lingu_order_functions target)
  if(LINGU_HAVE_LLD AND EXISTS "${LINGU_FUNCTION_ORDER}")
    target_link_options(${target} PRIVATE -fuse-ld=lld
                        "LINKER:--symbol-ordering-file=${LINGU_FUNCTION_ORDER}"
                        "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${LINGU_FUNCTION_ORDER}")
  endif()
endfunction()
