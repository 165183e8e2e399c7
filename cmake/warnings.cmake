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

if(LINGU_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
