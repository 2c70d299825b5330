// Libraries opened at first use: a library the system lacks, or a function it lacks, is a clear
// failure the feature can report, never a crash at start-up or at the call.
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace vel {
namespace {

TEST(SharedLibrary, OpensAndResolvesAnInstalledLibrary)
{
    TSharedLibrary library("libz.so.1");
    decltype(&::zlibVersion) version = nullptr;
    ASSERT_TRUE(library.Resolve("zlibVersion", version)) << library.Error();
    EXPECT_STREQ(version(), zlibVersion());
}

TEST(SharedLibrary, MissingLibraryOrFunctionIsReported)
{
    TSharedLibrary missing("libvelmoria-no-such-library.so.7");
    decltype(&::zlibVersion) version = nullptr;
    EXPECT_FALSE(missing.Resolve("zlibVersion", version));
    EXPECT_EQ(version, nullptr);
    EXPECT_NE(missing.Error().find("libvelmoria-no-such-library.so.7"), std::string::npos) << missing.Error();

    TSharedLibrary zlib("libz.so.1");
    EXPECT_FALSE(zlib.Resolve("velmoria_no_such_function", version));
    EXPECT_NE(zlib.Error().find("velmoria_no_such_function"), std::string::npos) << zlib.Error();
}

} // namespace
} // namespace vel
