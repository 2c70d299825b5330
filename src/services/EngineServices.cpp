/*
 * Holds the one installed set of service pointers and hands out its members by interface type. The
 * service list macro generates both the completeness check and the accessors, so the two cannot
 * drift apart.
 */
#include "services/EngineServices.h"

namespace vel {

namespace {

TEngineServices& Installed()
{
    static TEngineServices services;
    return services;
}

// Works on void* so that one function serves each accessor; the accessor casts back to the same
// type the pointer came from, which needs no full definition of the interface.
void* Require(void* service, const char* name)
{
    if (!service)
        throw TMissingEngineService(name);
    return service;
}

} // namespace

std::vector<std::string> TEngineServices::Missing() const
{
    std::vector<std::string> missing;
#define VEL_ENGINE_SERVICE_CHECK(Type, Name)                                                                 \
    if (!Name)                                                                                               \
        missing.emplace_back(#Name);
    VEL_ENGINE_SERVICES(VEL_ENGINE_SERVICE_CHECK)
#undef VEL_ENGINE_SERVICE_CHECK
    return missing;
}

TMissingEngineService::TMissingEngineService(const std::string& name)
    : std::logic_error("The engine service " + name + " is not installed.")
{
}

void InstallEngineServices(const TEngineServices& services)
{
    // Checked before the assignment, so a refused set changes nothing.
    const std::vector<std::string> missing = services.Missing();
    if (!missing.empty()) {
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        throw std::logic_error("The engine cannot start without these services: " + names + ".");
    }
    Installed() = services;
}

const TEngineServices& InstalledEngineServices()
{
    // This refers to the live set, so a later installation shows through it.
    return Installed();
}

#define VEL_ENGINE_SERVICE_ACCESSOR(Type, Name)                                                              \
    template <> Type& EngineService<Type>()                                                                  \
    {                                                                                                        \
        return *static_cast<Type*>(Require(Installed().Name, #Name));                                        \
    }
VEL_ENGINE_SERVICES(VEL_ENGINE_SERVICE_ACCESSOR)
#undef VEL_ENGINE_SERVICE_ACCESSOR

TEngineServicesScope::TEngineServicesScope(const TEngineServices& services)
    : saved_(Installed())
{
    Installed() = services;
}

TEngineServicesScope::~TEngineServicesScope()
{
    // Nested scopes must end in reverse order, or an outer set is put back too early.
    Installed() = saved_;
}

} // namespace vel
