# Warnings for our own targets only; third-party headers come in as SYSTEM.
function(amb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wno-unused-parameter
    # Designated initialisers of option structs leave the rest at their defaults on purpose.
    -Wno-missing-field-initializers)
  if(AMB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # GCC 12's optimiser reports std::string's own copies inside libstdc++ as out of bounds, a
    # known false alarm of that release; in optimised builds those stay warnings.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Wno-error=array-bounds
                                               -Wno-error=stringop-overflow>)
    endif()
  endif()
endfunction()
