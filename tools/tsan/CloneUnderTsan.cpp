// Linked into every program of a ThreadSanitizer build (VEL_TSAN) only.
//
// Qt starts processes with clone(CLONE_VM | CLONE_VFORK): the child shares the parent's memory and
// its thread's state until it runs the new program. The sanitizer's clone interceptor treats every
// clone as a fork and, in the child, marks that memory as a process forked from many threads: in the
// parent, which is the same memory, every later check of that thread is switched off and the next
// thread started kills the process ("starting new threads after multi-threaded fork"). A test
// program that started any helper process would check nothing from then on.
//
// This clone hands such a clone straight to the C library's own: the child only runs the new
// program. Any other clone (a real fork) still goes through the sanitizer.
#include <cstdarg>
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

namespace {

using TClone = int (*)(int (*)(void*), void*, int, void*, ...);

TClone LibcClone()
{
    static const TClone clone = [] {
        void* libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return libc ? reinterpret_cast<TClone>(dlsym(libc, "clone")) : nullptr;
    }();
    return clone;
}

TClone SanitizerClone()
{
    static const TClone clone = reinterpret_cast<TClone>(dlsym(RTLD_NEXT, "clone"));
    return clone;
}

} // namespace

extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    pid_t* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    const TClone next = (flags & CLONE_VM) && LibcClone() ? LibcClone() : SanitizerClone();
    return next(fn, stack, flags, arg, parentTid, tls, childTid);
}
