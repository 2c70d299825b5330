#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace vel {

TSharedLibrary::TSharedLibrary(std::string soname)
    : soname_(std::move(soname))
{
}

bool TSharedLibrary::Open()
{
    if (!tried_) {
        tried_ = true;
        // RTLD_LAZY binds each function at its first call, as linked libraries are bound; RTLD_LOCAL
        // keeps the library's names out of the lookups of libraries opened later.
        handle_ = ::dlopen(soname_.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle_) {
            const char* reason = ::dlerror();
            error_ = reason ? reason : soname_ + ": cannot be opened";
        }
    }
    return handle_ != nullptr;
}

void* TSharedLibrary::Symbol(const char* name)
{
    if (!Open())
        return nullptr;
    ::dlerror();
    void* symbol = ::dlsym(handle_, name);
    if (!symbol) {
        const char* reason = ::dlerror();
        error_ = reason ? reason : soname_ + ": " + name + " is missing";
    }
    return symbol;
}

} // namespace vel
