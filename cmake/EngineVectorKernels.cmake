# The engine's AVX2 and AVX-512 kernels live in their own files, compiled for that
# instruction set only; the rest of the engine stays baseline x86-64 and picks a kernel at
# run time from what the CPU supports. Other processors build the plain and SSE2 forms.
function(zadazor_engine_vector_kernels target)
    cmake_parse_arguments(PARSE_ARGV 1 KERNELS "" "" "AVX2;AVX512")

    if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
        return()
    endif()

    target_sources(${target} PRIVATE ${KERNELS_AVX2} ${KERNELS_AVX512})
    target_compile_definitions(${target} PRIVATE ZADAZOR_AVX_KERNELS=1)

    if(MSVC)
        set_property(SOURCE ${KERNELS_AVX2} APPEND PROPERTY COMPILE_OPTIONS /arch:AVX2)
        set_property(SOURCE ${KERNELS_AVX512} APPEND PROPERTY COMPILE_OPTIONS /arch:AVX512)
        return()
    endif()

    # No -mfma: the kernels must give the plain loops' bits, so nothing may fuse.
    set_property(SOURCE ${KERNELS_AVX2} APPEND PROPERTY COMPILE_OPTIONS -mavx2)
    set_property(SOURCE ${KERNELS_AVX512} APPEND PROPERTY COMPILE_OPTIONS -mavx512f)

    if(MINGW)
        # GCC for Windows cannot align the stack to 32 or 64 bytes, yet spills wide vectors
        # with aligned moves, which fault at run time (GCC bug 54412, open). The assembler
        # rewrites those moves as unaligned ones, which cost the same on aligned data.
        set_property(SOURCE ${KERNELS_AVX2} ${KERNELS_AVX512} APPEND PROPERTY COMPILE_OPTIONS
            "-Wa,-muse-unaligned-vector-move")
    endif()
endfunction()
