# Warnings for our own targets only; third-party headers come in as SYSTEM.
function(amb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wno-unused-parameter
    # Designated initialisers of option structs leave the rest at their defaults on purpose.
    -Wno-missing-field-initializers)
  if(AMB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
