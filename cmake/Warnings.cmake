# Warnings stay on each target; CI turns them into errors.
function(ferrox_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<BOOL:${FERROX_WERROR}>:-Werror>)
endfunction()
