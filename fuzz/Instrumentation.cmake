# Compiler flags of the fuzz build: every library gets libFuzzer's coverage hooks and the address and
# undefined-behaviour checks, so that a fault anywhere under a reader stops the fuzzer. Clang only.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QUARBEL_FUZZ needs clang++ (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()
if(QUARBEL_BUILD_UI)
  message(FATAL_ERROR "QUARBEL_FUZZ builds the core libraries only (configure with -DQUARBEL_BUILD_UI=OFF)")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
