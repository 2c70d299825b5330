// Sanitizer defaults built into every fuzz program, so a plain run of one behaves like fuzz/run-all.sh.
//
// Leaks are looked for after every input (libFuzzer counts allocations per input and asks the leak
// checker when they do not balance). The check at exit is left out: it only sees what set-up made for
// the whole run, and the system's fontconfig loses a few hundred bytes for good while it reads its
// configuration, which would stop every run at its end.
extern "C" const char* __lsan_default_options()
{
    return "leak_check_at_exit=0";
}

// Undefined behaviour stops the program with its stack, like a memory error.
extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
