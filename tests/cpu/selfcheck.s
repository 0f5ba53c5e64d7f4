; placeholder
        jmp main
success: jmp success
main:   jmp success
