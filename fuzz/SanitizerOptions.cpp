// Sanitizer defaults built into every fuzz program, so a plain run of one behaves like fuzz/run-all.sh:
// undefined behaviour stops the program with its stack, like a memory error does.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
