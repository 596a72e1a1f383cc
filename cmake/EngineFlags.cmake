# The engine's results must match an independent model operation by operation, so every
# target that compiles engine code (the engine itself, its tests, its benchmark) gets the
# same floating-point mode: no contraction into fused multiply-adds, no fast-math.
function(zadazor_engine_compile_options target)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)

    if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
        target_compile_options(${target} PRIVATE
            -ffp-contract=off -fno-fast-math
            -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
    elseif(MSVC)
        target_compile_options(${target} PRIVATE /fp:precise /W4)
    endif()
endfunction()
