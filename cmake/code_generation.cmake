# Code generation for the optimised builds. Every object is position-
# independent (it goes into the shared library), and the engines' calls are
# exported with default visibility: by default the compiler then has to assume
# that any of them may be replaced at load time by another object's function
# of the same name, so a call from one engine function to another is never
# inlined and goes through the procedure linkage table. Nothing replaces them,
# so the compiler is told so; calls into the C and C++ runtimes load their
# address from the global offset table instead of jumping through a stub.
# Every function also gets a section of its own, so that a program's link
# can place functions one by one (see function_order.cmake).
# The sanitizer builds keep the default code generation.
if(NOT LINGU_SANITIZE AND NOT LINGU_THREAD_SANITIZE AND NOT LINGU_FUZZERS)
  add_compile_options(-fno-semantic-interposition -fno-plt -ffunction-sections)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/function_order.cmake)
