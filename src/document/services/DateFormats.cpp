/*
 * Holds one shared service pointer, null until set, without taking ownership of it.
 */
#include "document/services/DateFormats.h"

namespace vel {

namespace {
IDateFormatService* gService = nullptr;
}

IDateFormatService* DateFormatService()
{
    return gService;
}

void SetDateFormatService(IDateFormatService* service)
{
    gService = service;
}

} // namespace vel
