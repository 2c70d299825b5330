// Sanitizer defaults built into every fuzz program, so a plain run of one behaves like fuzz/run-all.sh:
// undefined behaviour stops the program with its stack, like a memory error does.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// The system's fontconfig keeps the patterns and font sets it builds for a new family or language in
// caches that live as long as the process and that LeakSanitizer cannot see from our side (the SVG
// library asks it through its own font map). Leaks of our own code are still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
