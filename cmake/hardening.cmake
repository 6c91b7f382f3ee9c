# The hardening flags of a Debian build, for the project's own targets on Linux: stack protector,
# fortified libc calls, PIE and full RELRO with immediate binding. Each is added only where the
# toolchain takes it; other systems' packagers bring their own conventions.
option(KALKULACKA_HARDEN "Build with Debian's hardening flags (Linux only)" ON)

if(KALKULACKA_HARDEN AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
    include(CheckCXXCompilerFlag)
    include(CheckLinkerFlag)
    check_cxx_compiler_flag(-fstack-protector-strong KALKULACKA_HAS_STACK_PROTECTOR)
    check_cxx_compiler_flag(-fPIE KALKULACKA_HAS_PIE)
    check_linker_flag(CXX -pie KALKULACKA_HAS_PIE_LINK)
    check_linker_flag(CXX LINKER:-z,relro,-z,now KALKULACKA_HAS_RELRO)
    if(KALKULACKA_HAS_STACK_PROTECTOR)
        target_compile_options(kalkulacka_options INTERFACE -fstack-protector-strong)
    endif()
    if(KALKULACKA_HAS_PIE AND KALKULACKA_HAS_PIE_LINK)
        target_compile_options(kalkulacka_options INTERFACE -fPIE)
        target_link_options(kalkulacka_options INTERFACE -pie)
    endif()
    if(KALKULACKA_HAS_RELRO)
        target_link_options(kalkulacka_options INTERFACE LINKER:-z,relro,-z,now)
    endif()
    # Fortify needs the optimiser, and the sanitizers check the same calls their own way.
    if(NOT KALKULACKA_SANITIZE)
        target_compile_options(kalkulacka_options INTERFACE
            "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    endif()
endif()
