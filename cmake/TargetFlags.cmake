# Flags every target of ours gets: warnings (errors in CI) and, in a
# sanitizer build, address and undefined-behaviour checks that stop at the
# first finding.
option(FERROX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(FERROX_FUZZ "Build the libFuzzer targets only (clang)" OFF)

function(ferrox_target_flags target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<BOOL:${FERROX_WERROR}>:-Werror>)
  if(FERROX_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
      -fno-sanitize-recover=all)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  elseif(FERROX_SANITIZE)
    set(sanitize -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(${target} PRIVATE ${sanitize})
    target_link_options(${target} PRIVATE ${sanitize})
  endif()
endfunction()
