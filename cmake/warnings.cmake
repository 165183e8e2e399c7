# Warnings are errors in every build: the tree stays warning-free.
add_compile_options(-Wall -Wextra -Werror)

if(LINGU_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The fuzz build (clang): every object carries libFuzzer's coverage
# instrumentation, so the fuzzers see the library's edges and not only the
# harness's, under AddressSanitizer and UndefinedBehaviorSanitizer.
if(LINGU_FUZZERS)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer, for the tests of code that threads share (./test thread).
option(LINGU_THREAD_SANITIZE "Build with ThreadSanitizer" OFF)
if(LINGU_THREAD_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
